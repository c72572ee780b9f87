// A dedicated server's shared world: the server judges every placement against its own rules and
// the planet's land claims, keeps the one building list, and announces placements and removals
// to every client. A client sets its solo buildings aside while it is connected, asks the server
// to build, applies what the server announces, and is refunded only for a request of its own
// that is still unanswered, so no server can hand out items.
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/variant_math.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/core/world_host.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/universe/universe_manager.h"

namespace tv {

using peer_args::Arg;
using eng::CallAccess;

namespace {

// checked_entry compares this limit and the next with size(), so there they count bytes: an
// accented letter in UTF-8 takes two.
constexpr size_t MAX_ID_CHARS = 96;
constexpr size_t MAX_TYPE_CHARS = 64;

bool finite(double v) { return std::isfinite(v); }

// A building entry from the server, rebuilt from its checked fields; nothing when any is wrong.
std::optional<eng::Variant> checked_entry(const eng::Variant& v) {
    if (!v.is_object()) return std::nullopt;
    auto text = [&](const char* key, size_t max) -> std::optional<std::string> {
        auto it = v.find(key);
        if (it == v.end() || !it->is_string()) return std::nullopt;
        const std::string s = peer_args::chat_text(it->get<std::string>());
        // A text that cleaning would alter is refused, not repaired: ids are later compared for
        // equality, and a changed id would no longer match the one the server uses for removal.
        if (s.empty() || s.size() > max || s != it->get<std::string>()) return std::nullopt;
        return s;
    };
    auto id = text("id", MAX_ID_CHARS);
    auto type = text("type", MAX_TYPE_CHARS);
    auto pos = peer_args::world_position(v.value("pos", eng::Variant()));
    auto rot = v.find("rot");
    auto planet = v.find("planet");
    auto by = v.find("by");
    // The type tests come before the reads that depend on them. `by` has to be present as a string
    // but may be empty, whereas an empty id or type refuses the entry.
    if (!id || !type || !pos || rot == v.end() || !rot->is_number() || !finite(rot->get<double>()) ||
        planet == v.end() || !planet->is_number_integer() || by == v.end() || !by->is_string() ||
        by->get_ref<const std::string&>().size() > peer_args::MAX_TEXT_BYTES)
        return std::nullopt;
    // The placer's name is cleaned where id and type would be refused. An empty result stays empty
    // and does not go through player_name. Keys other than the six below are not carried over.
    const std::string placer = peer_args::chat_text(by->get<std::string>());
    return eng::Variant{{"id", *id},
                        {"type", *type},
                        {"pos", eng::vec3_to_variant(*pos)},
                        {"rot", rot->get<double>()},
                        {"planet", planet->get<int64_t>()},
                        {"by", placer.empty() ? "" : peer_args::player_name(placer)}};
}

// Every 3D node of the tree under `node` that stands for the building `id`.
void free_building_nodes(eng::Node* node, const std::string& id) {
    // A matching node is not searched further, as its subtree goes with it. The walk continues
    // with its siblings, so several nodes carrying the same id are all released.
    for (eng::Node* child : node->children()) {
        if (child->has_meta("entry_id") && child->get_meta("entry_id") == eng::Variant(id)) {
            child->queue_free();
            continue;
        }
        free_building_nodes(child, id);
    }
}

void spawn_in_scene(const eng::Variant& entry) {
    // Without a world host nothing is spawned, and the entry stays in the building list alone.
    if (WorldHost* world = world_host()) world->spawn_building(entry);
}

}  // namespace

// Registers both directions of the shared world: the _srv_ calls carry a client's requests to the
// host, the _cli_ calls are accepted from the host only. The declared argument kinds are what lets
// the handlers read a[0] and the rest by type.
void MultiplayerManager::_add_world_calls() {
    add_call("_srv_build", CallAccess::ToHost, {Arg::Text, Arg::Vec3, Arg::Real},
             [this](int s, const eng::Variant& a) { _srv_build(s, a); });
    add_call("_srv_remove", CallAccess::ToHost, {Arg::Text}, [this](int s, const eng::Variant& a) { _srv_remove(s, a); });
    add_call("_cli_world", CallAccess::HostOnly, {Arg::Int}, [this](int, const eng::Variant& a) {
        const int64_t planet = a[0].get<int64_t>();
        // Tested while still 64 bits wide, because the cast to int below could turn a huge number
        // into a plausible planet.
        if (planet < 0 || planet > peer_args::MAX_PEER_ID) return drop(1, "world planet out of bounds");
        _cli_world(int(planet));
    });
    add_call("_cli_buildings", CallAccess::HostOnly, {Arg::List},
             [this](int, const eng::Variant& a) { _cli_buildings(a[0]); });
    add_call("_cli_build", CallAccess::HostOnly, {Arg::Dict}, [this](int, const eng::Variant& a) { _cli_build(a[0]); });
    add_call("_cli_remove", CallAccess::HostOnly, {Arg::Text},
             [this](int, const eng::Variant& a) { _cli_remove(a[0].get<std::string>()); });
    add_call("_cli_build_refused", CallAccess::HostOnly, {Arg::Text, Arg::Text}, [this](int, const eng::Variant& a) {
        _cli_build_refused(a[0].get<std::string>(), a[1].get<std::string>());
    });
}

// --- the server's rules ---

std::string MultiplayerManager::validate_build(const std::string& type, const eng::Vec3& pos, float rot,
                                               const std::string& who) const {
    // Returns an empty text when the placement is allowed, otherwise the reason shown to the
    // player. It changes nothing, and the first rule that fails decides the answer.
    const auto* inv = InventoryManager::get();
    const BuildingData* building = inv ? inv->building_by_id(type) : nullptr;
    if (!building) return "Pièce inconnue";
    // x and z have to stay within MAX_BUILD_COORD; y only has to be finite.
    if (!finite(pos.x) || !finite(pos.y) || !finite(pos.z) || !finite(rot) || std::abs(pos.x) > MAX_BUILD_COORD ||
        std::abs(pos.z) > MAX_BUILD_COORD)
        return "Position invalide";
    const GameManager* gm = GameManager::get();
    const eng::Variant& list = gm ? eng::as_list(gm->buildings) : eng::as_list(eng::Variant());
    if (int(list.size()) >= MAX_WORLD_BUILDINGS) return "Monde plein";
    if (server_claims_loaded) {
        // Players without an account id own nothing, so they never share a claim.
        auto known = user_ids.find(who);
        const int64_t account = known != user_ids.end() && known->second > 0 ? known->second : -2;
        const UpwardHooks& h = UpwardHooks::get();
        bool inside = false;
        std::string last_name;
        for (const eng::Variant& claim : eng::as_list(server_claims)) {
            if (eng::get_int(claim, "user_id", -1) != account) continue;
            // A player may hold several claims, so the loop goes through them all and one that
            // contains the point is enough. The refusal names the last one: with claims A and then
            // B, it says B.
            last_name = eng::get_string(claim, "name");
            inside = inside || (h.claim_contains && h.claim_contains(claim, pos.x, pos.z));
        }
        if (!inside)
            return "Construction réservée à votre zone : " + (last_name.empty() ? std::string("aucune base") : last_name);
    }
    // The reach comes from the footprint of the new piece alone; the size of the buildings already
    // there does not enter.
    const double reach = CLOSE_FACTOR * building->footprint_radius;
    for (const eng::Variant& other : list) {
        eng::Vec3 at;
        if (!eng::variant_to_vec3(other.value("pos", eng::Variant()), at)) continue;
        // Pieces at least CLOSE_HEIGHT apart vertically are not compared, which leaves room for
        // building above or below. Under that, only the horizontal distance counts, and a distance
        // exactly equal to the reach is allowed.
        if (std::abs(at.y - pos.y) >= CLOSE_HEIGHT) continue;
        if (std::hypot(double(at.x - pos.x), double(at.z - pos.z)) < reach) return "Trop proche d'un autre bâtiment";
    }
    return "";
}

// Validates, then lists, persists and announces one and the same entry, so the three agree. The id
// is made here by the server, not taken from the request. The result holds ok and reason, plus the
// entry on success.
eng::Variant MultiplayerManager::server_place(const std::string& type, const eng::Vec3& pos, float rot,
                                              const std::string& who) {
    const std::string reason = validate_build(type, pos, rot, who);
    auto* gm = GameManager::get();
    // The reason is empty here only when the rules passed but there is no game manager to hold the
    // list, hence the fallback text.
    if (!reason.empty() || !gm) return {{"ok", false}, {"reason", reason.empty() ? "Pièce inconnue" : reason}};
    eng::Variant entry = {{"id", gm->make_building_id(type)},
                          {"type", type},
                          {"pos", eng::vec3_to_variant(pos)},
                          {"rot", rot},
                          {"planet", world_planet},
                          {"by", who}};
    gm->buildings.push_back(entry);
    persist_building("add", entry);
    // Peer 0 addresses all clients, including the one that asked: its own building also reaches it
    // through _cli_build.
    if (_mp) send(0, "_cli_build", eng::Variant::array({entry}));
    return {{"ok", true}, {"reason", ""}, {"entry", entry}};
}

// Without force both the id and the placer's name must match; with force the id is enough. It
// returns true after removing the first match and false when there is none.
bool MultiplayerManager::server_remove(const std::string& id, const std::string& who, bool force) {
    auto* gm = GameManager::get();
    if (!gm || !gm->buildings.is_array()) return false;
    for (auto it = gm->buildings.begin(); it != gm->buildings.end(); ++it) {
        if (eng::get_string(*it, "id") != id || (!force && eng::get_string(*it, "by") != who)) continue;
        // Copied before the erase, which invalidates the iterator, because persist_building still
        // needs the whole entry.
        const eng::Variant entry = *it;
        gm->buildings.erase(it);
        _building_owners.erase(id);
        persist_building("remove", entry);
        if (_mp) send(0, "_cli_remove", eng::Variant::array({id}));
        return true;
    }
    return false;
}

// Does nothing here. server_place and server_remove call it with "add" or "remove" once the list
// has already changed.
void MultiplayerManager::persist_building(const std::string&, const eng::Variant&) {}

// A roster name can be shared (every guest of a probe server is "Invité", a player without a
// name is "?"), an account id or a link cannot. A guest's buildings stay its own for as long as
// its link lasts.
std::string MultiplayerManager::_builder_key(int sender) const {
    // The prefixes keep the two number ranges apart: account 7 gives "account:7" and peer 7 gives
    // "link:7". An account key stays the same when the player returns under another peer id.
    auto account = _peer_accounts.find(sender);
    if (account != _peer_accounts.end() && account->second > 0) return "account:" + std::to_string(account->second);
    return "link:" + std::to_string(sender);
}

// Handles a client's request: a placement that passes is recorded under its builder's key, a
// refused one is answered to the sender alone. The success answer is the announcement server_place
// has already sent.
void MultiplayerManager::_srv_build(int sender, const eng::Variant& args) {
    if (!shared_world) return drop(sender, "_srv_build outside a shared world");
    const std::string type = args[0].get<std::string>();
    // The claim rule reads the account of a name: it must be this player's own, even when another
    // account shares the name (none: no claim is theirs).
    auto account = _peer_accounts.find(sender);
    // Must come before server_place, whose claim rule looks the account up by name. Zero stands
    // for no account.
    user_ids[players[sender]] = account != _peer_accounts.end() ? account->second : 0;
    const eng::Variant placed =
        server_place(type, peer_args::vec3(args[1]), float(peer_args::real(args[2])), players[sender]);
    if (placed.value("ok", false)) {
        // _srv_remove looks here for the owner, so a building without a record cannot be removed
        // by a client's request.
        _building_owners[eng::get_string(eng::get_dict(placed, "entry"), "id")] = _builder_key(sender);
        return;
    }
    // The type goes back with the reason because the client finds its pending request by type.
    send(sender, "_cli_build_refused",
         eng::Variant::array({peer_args::clip(type, MAX_TYPE_CHARS), eng::get_string(placed, "reason")}));
}

void MultiplayerManager::_srv_remove(int sender, const eng::Variant& args) {
    const std::string id = args[0].get<std::string>();
    auto owner = _building_owners.find(id);
    if (!shared_world || owner == _building_owners.end() || owner->second != _builder_key(sender)) return;
    // Ownership was just decided by key, so the name comparison is skipped with force; the empty
    // name is not used.
    server_remove(id, "", true);
}

// Sends the whole list to one peer, as an empty array when there is no game manager.
void MultiplayerManager::_send_buildings(int pid) {
    const GameManager* gm = GameManager::get();
    send(pid, "_cli_buildings", eng::Variant::array({gm ? eng::as_list(gm->buildings) : eng::Variant::array()}));
}

// --- the client's side ---

bool MultiplayerManager::request_build(const std::string& type, const eng::Vec3& pos, float rot) {
    if (!active || is_host || !shared_world) return false;
    if (!send(1, "_srv_build", eng::Variant::array({type, eng::vec3_to_variant(pos), rot}))) return false;
    // Noted only after the send succeeded, since a noted request is what entitles this client to a
    // refund in _cli_build_refused.
    _build_requests.insert(type);
    return true;
}

// True only says that the request was sent. The building stays in the list and the scene until
// _cli_remove arrives, and a request the server ignores brings no answer.
bool MultiplayerManager::request_remove(const std::string& id) {
    return active && !is_host && shared_world && send(1, "_srv_remove", eng::Variant::array({id}));
}

void MultiplayerManager::_cli_world(int planet) {
    shared_world = true;
    world_planet = planet;
    auto* um = UniverseManager::get();
    // A negative value means no planet is remembered. It has to be stored before set_planet below,
    // and only once: a client on planet 3 sent to 5 and then to 7 still returns to 3.
    if (_solo_planet < 0) _solo_planet = um ? um->planet_id : 0;
    if (auto* gm = GameManager::get()) gm->enter_shared_world();
    if (um && planet > 0 && planet != um->planet_id) um->set_planet(planet);
}

// Undoes _cli_world: leaves the shared list, goes back to the remembered planet and forgets it, so
// the next session stores a fresh one. If no world was entered, the planet is left alone. Requests
// still pending are dropped without a refund.
void MultiplayerManager::_leave_world() {
    if (auto* gm = GameManager::get()) gm->leave_shared_world();
    auto* um = UniverseManager::get();
    if (um && _solo_planet >= 0 && _solo_planet != um->planet_id) um->set_planet(_solo_planet);
    _solo_planet = -1;
    _build_requests.clear();
}

// Replaces the whole list or nothing: entries are checked into a separate array, so one malformed
// entry leaves the current buildings untouched.
void MultiplayerManager::_cli_buildings(const eng::Variant& list) {
    auto* gm = GameManager::get();
    if (!shared_world || !gm) return;
    if (list.size() > size_t(MAX_WORLD_BUILDINGS)) return drop(1, "building list over its cap");
    eng::Variant checked = eng::Variant::array();
    for (const eng::Variant& entry : list) {
        auto clean = checked_entry(entry);
        if (!clean) return drop(1, "malformed building list");
        checked.push_back(std::move(*clean));
    }
    // The list is complete and announced before the first building is spawned.
    gm->buildings = std::move(checked);
    gm->buildings_changed.emit();
    for (const eng::Variant& entry : gm->buildings) spawn_in_scene(entry);
}

void MultiplayerManager::_cli_build(const eng::Variant& raw) {
    auto* gm = GameManager::get();
    if (!shared_world || !gm) return;
    auto entry = checked_entry(raw);
    if (!entry) return drop(1, "malformed building");
    const std::string id = eng::get_string(*entry, "id");
    for (const eng::Variant& listed : eng::as_list(gm->buildings))
        if (eng::get_string(listed, "id") == id) return;
    if (int(gm->buildings.size()) >= MAX_WORLD_BUILDINGS) return drop(1, "building list over its cap");
    // The announcement carries no request number, so a request counts as answered when the
    // placer's name and the type both match. Erasing through the iterator settles one entry; after
    // that, a refusal can no longer refund it.
    if (eng::get_string(*entry, "by") == my_name()) {
        auto pending = _build_requests.find(eng::get_string(*entry, "type"));
        if (pending != _build_requests.end()) _build_requests.erase(pending);
    }
    gm->buildings.push_back(*entry);
    gm->buildings_changed.emit();
    spawn_in_scene(*entry);
}

// The scene is searched even when the list did not hold the id, so a leftover node goes too.
// buildings_changed is emitted in both cases.
void MultiplayerManager::_cli_remove(const std::string& id) {
    auto* gm = GameManager::get();
    if (!shared_world || !gm || !gm->buildings.is_array()) return;
    for (auto it = gm->buildings.begin(); it != gm->buildings.end(); ++it)
        if (eng::get_string(*it, "id") == id) {
            gm->buildings.erase(it);
            break;
        }
    if (eng::Node* world = gm->world.get()) free_building_nodes(world, id);
    gm->buildings_changed.emit();
}

// Shows the reason first, then refunds only if a request of that type is still pending.
void MultiplayerManager::_cli_build_refused(const std::string& type, const std::string& reason) {
    auto* gm = GameManager::get();
    if (!shared_world || !gm) return;
    gm->toast("Construction refusée par le serveur : " + peer_args::chat_text(reason), "warning");
    auto pending = _build_requests.find(type);
    if (pending == _build_requests.end()) return drop(1, "refusal of a request this client never sent");
    // Taken off before the refund, so one pending entry pays out once and a repeated refusal finds
    // it gone.
    _build_requests.erase(pending);
    auto* inv = InventoryManager::get();
    const BuildingData* building = inv ? inv->building_by_id(type) : nullptr;
    if (!building) return;
    // Gives back the full cost from this client's own building data; the server's message
    // contributes only the type and the reason.
    for (const auto& [item, n] : building->cost) inv->add(item, n);
}

}  // namespace tv
