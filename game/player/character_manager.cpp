/*
 * Manages the player's characters and their land claims, on this device and with the web service.
 * Creation goes to the service when it can be reached and otherwise makes a local record with a
 * negative id, which _queue_sync offers to the service and _on_created later swaps for the
 * service's record. Replies arrive in _on_response, sorted by tag. The active claim drives the
 * building limits, the spawn place and the way home; go_home and enter_world_from_menu set
 * spawn_at_tower, which apply_spawn consumes once the planet scene exists. start must run before
 * the rest.
 */
#include "game/player/character_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "engine/scene/node3d.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "game/core/user_files.h"
#include "game/player/json_store.h"
#include "game/core/player_state.h"
#include "game/universe/universe_manager.h"
#include "game/core/world_host.h"

namespace tv {

namespace {

CharacterManager* g_instance = nullptr;

const std::string LIST_TAG = "uni_char_list";
const std::string CREATE_TAG = "uni_char_create";
// A tag ending in "|" is completed with an id, so the reply says what it belongs to:
// "uni_char_sync|-2" answers for local character -2, and the claims tag carries the planet.
const std::string SYNC_TAG = "uni_char_sync|";
const std::string CLAIMS_TAG = "uni_claims_planet|";
const std::string TOWER_TAG = "uni_claim_tower";
const std::string CHARACTERS_PATH = "me/characters";
const std::string UNREACHABLE_BASE =
    "Planète de la base injoignable pour l'instant (connexion à l'Vevazudevaru requise).";
const std::string BASE_IN_SESSION = "Votre base est sur %s : quittez la session (menu Échap) pour y retourner.";

// Signed in does not mean online. Queued requests need only the sign-in, so callers that need an
// immediate answer check is_online as well.
NetworkManager* signed_in_client() {
    auto* nm = NetworkManager::get();
    return nm && nm->is_logged_in() ? nm : nullptr;
}

// A record that can be stored as a character: an object with a whole-number id.
bool is_character(const eng::Variant& v) { return v.is_object() && v.contains("id") && v["id"].is_number_integer(); }

int64_t id_of(const eng::Variant& v) { return eng::get_int(v, "id"); }

std::shared_ptr<PlayerState> local_state() {
    auto* gm = GameManager::get();
    return gm ? gm->local_player_state : nullptr;
}

eng::Variant vec_record(const eng::Vec3& p) { return {{"x", p.x}, {"y", p.y}, {"z", p.z}}; }

}  // namespace

CharacterManager::~CharacterManager() {
    if (g_instance == this) g_instance = nullptr;
}

CharacterManager* CharacterManager::get() { return g_instance; }

void CharacterManager::start(const std::vector<std::string>& user_args) {
    g_instance = this;
    path = GameManager::args_have(user_args, "--tv-test") ? TEST_FILE_NAME : FILE_NAME;
    _load();
    // Code that does not know this class reaches it through these hooks. Two of them look up
    // g_instance on every call, so they still give a sensible answer once the manager is
    // destroyed.
    UpwardHooks& hooks = UpwardHooks::get();
    hooks.claim_contains = &CharacterManager::claim_contains;
    hooks.has_active_character = [] { return g_instance && g_instance->has_active(); };
    hooks.go_home = [](eng::SceneTree&) -> eng::Task<std::string> {
        if (!g_instance) co_return "Aucune base : créez un personnage.";
        co_return co_await g_instance->go_home();
    };
    // The web service client starts after this service.
    if (auto* t = eng::SceneTree::current()) {
        eng::Ref<CharacterManager> self = this;
        t->call_deferred([self] {
            if (auto* s = self.get()) {
                s->_connect_client();
                // The sign-in may have happened before the signal was connected, in which case
                // logged_in will not announce it, so the list is requested here.
                if (signed_in_client()) s->fetch();
            }
        });
    }
}

void CharacterManager::_connect_client() {
    auto* nm = NetworkManager::get();
    if (!nm || _client_connected) return;
    _client_connected = true;
    nm->universe_response.connect(
        this, [this](const std::string& tag, int status, const eng::Variant& reply) { _on_response(tag, status, reply); });
    nm->logged_in.connect(this, [this](const eng::Variant&) { fetch(); });
}

// --- queries ---

eng::Variant CharacterManager::active() const {
    // Returns a copy, or an empty object when active_id matches no record. Changes to the result
    // do not reach the list; claim() is the way to edit in place.
    for (const auto& c : characters)
        if (is_character(c) && id_of(c) == active_id) return c;
    return eng::Variant::object();
}

// Returns a reference into characters, so writes are kept by the next _save. It must not be used
// after the list is replaced, appended to or erased from, nor across a wait during which a reply
// could do so. Without a claim it returns a scratch object, emptied on every call, so callers test
// empty() before writing.
eng::Variant& CharacterManager::claim() {
    for (auto& c : characters)
        if (is_character(c) && id_of(c) == active_id && c.contains("claim") && c["claim"].is_object())
            return c["claim"];
    _no_claim = eng::Variant::object();
    return _no_claim;
}

bool CharacterManager::has_active() { return !active().empty() && !claim().empty(); }

bool CharacterManager::needs_screen() const {
    auto* nm = NetworkManager::get();
    // Once a character has been chosen the screen is not needed again. Before that it is skipped
    // only when offline with a saved active character, who can simply continue.
    return !chosen && ((nm && nm->is_online()) || active().empty());
}

// Turns a claim in chunk units into a world-space square. The half size is rounded down, so an odd
// size centres on its chunk and an even one reaches one chunk further to the low side: around
// chunk 0, size 3 covers chunks -1 to 1 and size 4 covers -2 to 1. Clamping the size keeps a
// damaged record from giving an empty or enormous square.
CharacterManager::Rect CharacterManager::rect_of(const eng::Variant& claim) {
    const int n = int(std::clamp<int64_t>(eng::get_int(claim, "size", CLAIM_SIZE), 1, CLAIM_SIZE_LIMIT));
    const int h = n / 2;
    const int64_t cx = eng::get_int(claim, "chunk_x"), cz = eng::get_int(claim, "chunk_z");
    return {float(cx - h) * CHUNK, float(cz - h) * CHUNK, float(n) * CHUNK};
}

eng::Vec2 CharacterManager::center_of(const eng::Variant& claim) {
    Rect r = rect_of(claim);
    return {r.x + r.side * 0.5f, r.z + r.side * 0.5f};
}

eng::Vec3 CharacterManager::tower_position(const eng::Variant& claim, const WorldHost& world) {
    // The 2D centre keeps the world's z in its y component, hence c.y in the last place.
    eng::Vec2 c = center_of(claim);
    return {c.x, world.height_at(c.x, c.y), c.y};
}

int CharacterManager::_displayed_planet() const {
    auto* um = UniverseManager::get();
    // Without a universe service, or with a negative number from it, planet 0 is used.
    return um ? std::max(um->displayed_planet, 0) : 0;
}

// An empty text means building is allowed. A player without a claim is not restricted at all,
// while one with a claim may build only inside it and only on its planet. A negative planet stands
// for the displayed one.
std::string CharacterManager::build_block_reason(const eng::Vec3& position, int planet) {
    const eng::Variant& c = claim();
    if (c.empty()) return "";
    const int where = planet < 0 ? _displayed_planet() : planet;
    if (where != eng::get_int(c, "planet_id") || !rect_of(c).has_point(position.x, position.z)) {
        std::string name = eng::get_string(c, "name");
        return eng::format("Construction réservée à votre zone : %s", name.empty() ? "votre base" : name);
    }
    return "";
}

eng::Variant CharacterManager::claims_here() {
    const std::string key = std::to_string(_displayed_planet());
    eng::Variant list = eng::Variant::array();
    for (const auto& c : eng::get_list(planet_claims, key))
        if (c.is_object()) list.push_back(c);
    const eng::Variant& own = claim();
    if (own.empty() || eng::get_int(own, "planet_id") != _displayed_planet()) return list;
    // The service's list may predate the player's own claim or lack it, as for a local character.
    // It is added only when no listed claim has the same id, so it never shows twice.
    const bool listed = std::any_of(list.begin(), list.end(), [&](const eng::Variant& c) {
        return c.contains("id") && own.contains("id") && c["id"] == own["id"];
    });
    if (!listed) {
        // The owner is written to a copy, so the stored claim does not gain that field.
        eng::Variant mine = own;
        mine["owner"] = eng::get_string(active(), "name");
        list.push_back(mine);
    }
    return list;
}

// --- changes ---

void CharacterManager::select(int64_t id) {
    active_id = id;
    chosen = true;
    _save();
    changed.emit();
}

// Returns a refusal text, or "" when the request was accepted. Online, "" does not mean the
// character exists yet: the outcome comes later through the created signal. The name is trimmed
// first, so " Ana " and "Ana" count as duplicates.
std::string CharacterManager::create(const std::string& raw_name) {
    const std::string name = eng::text::trim(raw_name);
    const size_t length = eng::text::char_count(name);
    if (length < NAME_SHORTEST || length > NAME_LONGEST) return "Le nom doit faire 3 à 24 caractères.";
    if (int(characters.size()) >= MAX_CHARS) return eng::format("Maximum %d personnages.", MAX_CHARS);
    for (const auto& c : characters)
        if (eng::get_string(c, "name") == name) return "Nom déjà utilisé.";
    auto* nm = signed_in_client();
    if (nm && nm->is_online()) {
        // Remembers the name until an answer arrives. Both reply handlers and process use it to
        // tell whether this creation is still open.
        _pending_name = name;
        nm->universe_call("POST", CHARACTERS_PATH, {{"name", name}}, CREATE_TAG, true);
        return "";
    }
    _create_local(name);
    return "";
}

void CharacterManager::_create_local(const std::string& name) {
    // Local ids run downwards from -1, one below the lowest in use: with 12, -1 and -3 present the
    // next is -4. This keeps them apart from each other and from the positive ids that apply_spawn
    // expects of claims known to the service.
    int64_t lowest = 0;
    for (const auto& c : characters) lowest = std::min(lowest, id_of(c));
    const int64_t id = std::min<int64_t>(-1, lowest - 1);
    const int planet = _displayed_planet();
    auto* um = UniverseManager::get();
    eng::Variant record = {
        {"id", id},
        {"name", name},
        {"local", true},
        {"appearance", nullptr},
        {"claim",
         {{"id", id}, {"planet_id", planet}, {"chunk_x", 0}, {"chunk_z", 0}, {"size", CLAIM_SIZE},
          {"name", "Base de " + name}, {"tower", nullptr}}},
        {"planet", {{"id", planet}, {"name", um ? um->planet_name(planet) : ""}}},
    };
    // The record must be in the list before select, which saves the list and announces the new
    // active character.
    characters.push_back(record);
    _queue_sync(record);
    select(id);
    created.emit(true, "", true);
}

// A kept request: it survives restarts and lost connections until the service answers.
void CharacterManager::_queue_sync(const eng::Variant& character) {
    auto* nm = signed_in_client();
    if (!nm) return;
    // The local id in the tag lets _on_created find the record to replace. Without a sign-in
    // nothing is queued; the next character list offers the local ones again.
    nm->enqueue("POST", CHARACTERS_PATH, {{"name", eng::get_string(character, "name")}}, nm->token,
                SYNC_TAG + std::to_string(id_of(character)), true);
}

void CharacterManager::apply_spawn(const WorldHost& world) {
    eng::Variant& c = claim();
    if (c.empty() || eng::get_int(c, "planet_id") != _displayed_planet()) {
        // The request is dropped even when the claim is elsewhere, so it cannot take effect on a
        // later, unrelated arrival.
        spawn_at_tower = false;
        return;
    }
    const eng::Vec3 tower = tower_position(c, world);
    // A restored position is respected unless a move to the tower was asked for. Setting restored
    // afterwards marks the new place as the one to keep.
    if (auto state = local_state(); state && (spawn_at_tower || !state->restored)) {
        state->position = tower + HOME_OFFSET;
        state->restored = true;
    }
    spawn_at_tower = false;
    auto* nm = signed_in_client();
    // The tower is reported only once, when the claim has none recorded, and only for a claim with
    // a service id. The write goes through the reference into characters, so the _save below keeps
    // it.
    if (id_of(c) > 0 && nm && !c["tower"].is_object()) {
        c["tower"] = vec_record(tower);
        // Kept until the service answers, so a lost first attempt is sent again.
        nm->enqueue("PATCH", eng::format("claims/%d", id_of(c)), {{"tower", c["tower"]}}, nm->token, TOWER_TAG,
                    true);
        _save();
    }
}

// Returns "" on success or a text to show the player. On the home planet it only moves the body;
// otherwise it switches planet, waits for the manifest and rebuilds the scene.
eng::Task<std::string> CharacterManager::go_home() {
    eng::Variant& c = claim();
    if (c.empty()) co_return "Aucune base : créez un personnage.";
    // A claim made while no planet was displayed has no real home yet, so it is tied to the planet
    // shown now.
    if (eng::get_int(c, "planet_id") <= 0) {
        c["planet_id"] = _displayed_planet();
        _save();
    }
    // Copied out because the claim reference may be stale after the waits below, when a reply can
    // have replaced the list.
    const int home = int(eng::get_int(c, "planet_id"));
    auto* um = UniverseManager::get();
    WorldHost* world = world_host();
    if (world && home == _displayed_planet()) {
        const UpwardHooks& hooks = UpwardHooks::get();
        eng::Node3D* body = hooks.scene_player ? hooks.scene_player() : nullptr;
        if (body) body->set_global_position(tower_position(c, *world) + HOME_OFFSET);
        co_return "";
    }
    // A session stays on the planet it was opened on.
    if (auto* mm = MultiplayerManager::get(); mm && mm->active)
        co_return eng::format(BASE_IN_SESSION, um ? um->planet_name(home) : eng::format("Planète %d", home));
    if (!um) co_return UNREACHABLE_BASE;
    // Kept so that a failed trip puts the planet choice back where it was.
    const int remembered = um->planet_id;
    um->set_planet(home);
    if (!um->has_manifest()) {
        um->fetch_manifest(home);
        for (int i = 0; i < MANIFEST_POLLS && !um->has_manifest(); ++i) co_await eng::wait(MANIFEST_POLL, true);
    }
    if (!um->has_manifest()) {
        um->set_planet(remembered);
        co_return UNREACHABLE_BASE;
    }
    // Both marks must be set before the scene is reloaded, since apply_spawn reads them to place
    // the player at the tower.
    spawn_at_tower = true;
    if (auto state = local_state()) state->restored = false;
    if (auto* sm = SaveManager::get()) sm->save_game();
    if (const UpwardHooks& hooks = UpwardHooks::get(); hooks.reload_planet_scene) hooks.reload_planet_scene();
    co_return "";
}

eng::Task<void> CharacterManager::enter_world_from_menu(bool new_character, std::function<void()> enter_planet_scene) {
    // A copy rather than a reference, for the same reason: the function waits below. If the
    // manifest has not come after the last poll, the scene is entered all the same.
    const eng::Variant c = claim();
    auto* um = UniverseManager::get();
    if (new_character && !c.empty() && um) {
        spawn_at_tower = true;
        if (auto state = local_state()) state->restored = false;
        um->set_planet(int(eng::get_int(c, "planet_id")));
        for (int i = 0; i < MANIFEST_POLLS && !um->has_manifest(); ++i) co_await eng::wait(MANIFEST_POLL, true);
    }
    if (enter_planet_scene) enter_planet_scene();
}

void CharacterManager::fetch() {
    if (auto* nm = signed_in_client()) nm->universe_call("GET", CHARACTERS_PATH, eng::Variant(), LIST_TAG);
}

void CharacterManager::fetch_planet_claims(int planet_id) {
    if (planet_id <= 0) return;
    // The planet goes into the tag, so the answer is filed under the right planet even if the
    // player has moved on meanwhile.
    if (auto* nm = signed_in_client())
        nm->universe_call("GET", eng::format("planets/%d/claims", planet_id), eng::Variant(),
                          CLAIMS_TAG + std::to_string(planet_id));
}

void CharacterManager::reload_cache() {
    // Emptied first because _load leaves the members untouched when the file cannot be read, and
    // the old entries would otherwise remain.
    characters = eng::Variant::array();
    active_id = 0;
    planet_claims = eng::Variant::object();
    _load();
}

// A creation whose request went away without an answer (the client drops its plain requests on a
// lost connection or a server error) is made on this device instead, so the name is not lost.
void CharacterManager::process(double) {
    if (_pending_name.empty()) return;
    auto* nm = NetworkManager::get();
    if (nm && nm->is_queued(CREATE_TAG)) return;
    // Status 0 stands for "no answer" and leads _on_create_failed to make the character locally.
    _on_create_failed(CREATE_TAG, 0, eng::Variant::object());
}

// --- replies ---

void CharacterManager::_on_response(const std::string& tag, int status, const eng::Variant& reply) {
    const bool create = tag == CREATE_TAG;
    const bool sync = eng::text::starts_with(tag, SYNC_TAG);
    if (tag == LIST_TAG) {
        if (status != 200) return;
        eng::Variant list = eng::Variant::array();
        for (const auto& c : eng::get_list(reply, "data"))
            if (is_character(c)) list.push_back(c);
        // The service's list replaces its earlier records, but local characters are unknown to it
        // and must be carried over or they would be lost.
        for (const auto& c : characters)
            if (eng::get_bool(c, "local")) list.push_back(c);
        characters = list;
        // The active character may be missing from the new list; the first one then takes over, so
        // there is an active character whenever any exist.
        if (active().empty() && !characters.empty()) active_id = id_of(characters[0]);
        _save();
        changed.emit();
        if (auto* um = UniverseManager::get()) fetch_planet_claims(um->planet_id);
        for (const auto& c : characters)
            if (eng::get_bool(c, "local")) _queue_sync(c);
    } else if (create || sync) {
        const eng::Variant& record = eng::get_dict(reply, "data");
        // A 200 without a usable record counts as a failure, since storing it would put an entry
        // without an id in the list.
        if (status == 200 && is_character(record))
            _on_created(tag, record);
        else
            _on_create_failed(tag, status, reply);
    } else if (eng::text::starts_with(tag, CLAIMS_TAG) && status == 200) {
        // Replaces only this planet's claims; a failed request leaves the cached ones in place.
        planet_claims[tag.substr(CLAIMS_TAG.size())] = eng::get_list(reply, "data");
        _save();
        claims_changed.emit();
    }
}

void CharacterManager::_on_created(const std::string& tag, const eng::Variant& record) {
    const bool create = tag == CREATE_TAG;
    if (create && _pending_name.empty()) return;  // already made on this device
    if (!create) {
        const int64_t local_id = std::strtoll(tag.c_str() + SYNC_TAG.size(), nullptr, 10);
        auto it = std::find_if(characters.begin(), characters.end(), [&](const eng::Variant& c) {
            return eng::get_bool(c, "local") && id_of(c) == local_id;
        });
        if (it == characters.end()) return;  // an answer for a character that is no longer here
        characters.erase(it);
        // The active choice follows the character to its new id: if local -2 was active and the
        // service answers with 41, active_id becomes 41. Otherwise it would point at the record
        // just erased.
        if (active_id == local_id) active_id = id_of(record);
    }
    characters.push_back(record);
    if (create) {
        active_id = id_of(record);
        // Only a creation the player is waiting for counts as a choice; a background sync must not
        // dismiss the character screen.
        chosen = true;
        _pending_name.clear();
    }
    _save();
    changed.emit();
    created.emit(true, "", create);
}

void CharacterManager::_on_create_failed(const std::string& tag, int status, const eng::Variant& reply) {
    const bool create = tag == CREATE_TAG;
    if (create) {
        if (_pending_name.empty()) return;
        const std::string name = _pending_name;
        // Cleared before the local character is made, so that process does not find the name still
        // open and make it a second time.
        _pending_name.clear();
        // Unreachable, unknown route, busy, server fault, or an answer that holds no character.
        if (status == 0 || status == 404 || status == 429 || status >= 500 || status == 200) {
            _create_local(name);
            return;
        }
    } else if (status == 404 || status == 200) {
        return;  // the character stays local and is offered again after the next list
    }
    std::string message = eng::get_string(reply, "message");
    if (!create)
        if (auto* gm = GameManager::get())
            gm->toast(eng::format("Personnage hors ligne refusé par le serveur : %s",
                                  message.empty() ? std::to_string(status) : message),
                      "warning");
    // Uses the service's own message where there is one and otherwise a general text with the
    // status code.
    created.emit(false, message.empty() ? eng::format("Création impossible (code %d).", status) : message, false);
}

// --- file ---

bool CharacterManager::_save() {
    // The keys must match the shape checked in _load. The chosen mark is left out, so a choice
    // lasts only for the running game.
    return write_store(path, {{"characters", characters}, {"active", active_id}, {"claims", planet_claims}});
}

void CharacterManager::_load() {
    static const StoreFile file{
        [](const eng::Variant& v) {
            return holds_shape(v, {{"characters", Holds::List, true}, {"active", Holds::Number}, {"claims", Holds::Dict}});
        },
        DAMAGED_TOAST};
    eng::Variant data;
    if (read_store(path, file, data) != StoreRead::Good) return;
    characters = eng::Variant::array();
    // Entries without a whole-number id are skipped one by one, so one bad record does not cost
    // the player the others.
    for (const auto& c : eng::get_list(data, "characters"))
        if (is_character(c)) characters.push_back(c);
    active_id = eng::get_int(data, "active");
    planet_claims = eng::get_dict(data, "claims");
}

}  // namespace tv
