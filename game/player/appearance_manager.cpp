/*
 * Keeps the local player's look saved and in step with the web service. A change is first checked
 * against the unlock rules, then _record_change marks it dirty, writes the file, signals and
 * syncs. sync_now sends or asks depending on dirty, and _on_response brings the answer back into
 * the same members. Look values arriving from the file, the service or a look text go through
 * sanitize, which measures them against the option table. start has to run first: it publishes the
 * instance, reads the file and defers the link to the network client.
 */
#include "game/player/appearance_manager.h"

#include <algorithm>
#include <map>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"
#include "game/core/user_files.h"
#include "game/player/json_store.h"

namespace tv {

namespace {

// Set by start and cleared by the destructor, so get() returns null before the service starts and
// after it is gone.
AppearanceManager* g_instance = nullptr;

// The network client hands every reply to the same signal, so these tags are how _on_response
// tells its own answers from those of other services.
const std::string PUT_TAG = "uni_appearance_put";
const std::string GET_TAG = "uni_appearance_get";
const std::string PATH = "me/appearance";

// The two rule shapes an option can carry. is_unlocked and hint look for "discoveries" first and
// read anything else as a rarity rule, so a third shape would need a branch in both.
eng::Variant needs(int discoveries) { return {{"discoveries", discoveries}}; }
eng::Variant rarity(const char* key) { return {{"rarity", key}}; }

// Turns a rarity key into its position in RARITIES, so rarities compare as numbers: "rare" gives 2
// and "epic" 3. An empty key counts as the lowest rank, 0, while an unknown key gives -1, the same
// value as having discovered nothing.
int rank_of(const std::string& rarity_key) {
    if (rarity_key.empty()) return 0;
    const auto& all = AppearanceManager::RARITIES;
    auto it = std::find(all.begin(), all.end(), rarity_key);
    return it == all.end() ? -1 : int(it - all.begin());
}

// Matches slot and id together because an id can occur in several slots: "#34d3a6" needs five
// discoveries as a suit but is free as a visor or light. The pointer stays valid, since it refers
// to the static table, which is never changed.
const AppearanceManager::Option* find_option(const std::string& slot, const std::string& id) {
    for (const auto& o : AppearanceManager::OPTIONS())
        if (o.slot == slot && o.id == id) return &o;
    return nullptr;
}

// The service sends null for "no companion"; this maps null and any other non-text value to the
// empty code used here.
std::string text_or_empty(const eng::Variant& v) { return v.is_string() ? v.get<std::string>() : ""; }

}  // namespace

const std::vector<AppearanceManager::Option>& AppearanceManager::OPTIONS() {
    // Built on the first call and shared afterwards. Saved files and look texts store these ids,
    // so renaming or removing one makes sanitize replace it with the slot's default wherever it
    // was worn.
    static const std::vector<Option> options = {
        {"suit", "#d1dbe6", nullptr, ""},          {"suit", "#8aa0b5", nullptr, ""},
        {"suit", "#e8e2d0", nullptr, ""},          {"suit", "#202a36", needs(3), ""},
        {"suit", "#34d3a6", needs(5), ""},         {"suit", "#e0a43a", needs(10), ""},
        {"suit", "#b06cf0", rarity("rare"), ""},   {"visor", "#1a99b3", nullptr, ""},
        {"visor", "#2dd4e0", nullptr, ""},         {"visor", "#34d3a6", nullptr, ""},
        {"visor", "#f0b840", needs(8), ""},        {"visor", "#ff6b8a", rarity("epic"), ""},
        {"light", "#2dd4e0", nullptr, ""},         {"light", "#34d3a6", nullptr, ""},
        {"light", "#ffffff", nullptr, ""},         {"light", "#f0b840", needs(6), ""},
        {"light", "#c084fc", rarity("rare"), ""},  {"helmet", "round", nullptr, "Rond"},
        {"helmet", "dome", nullptr, "Dôme"},       {"helmet", "angular", needs(4), "Angulaire"},
        {"helmet", "crest", rarity("rare"), "Crête"}, {"bag", "none", nullptr, "Aucun"},
        {"bag", "pack", nullptr, "Sac à dos"},     {"bag", "tank", needs(6), "Réservoirs"},
        {"bag", "lantern", rarity("uncommon"), "Lanterne"}, {"accessory", "none", nullptr, "Aucun"},
        {"accessory", "antenna", nullptr, "Antenne"}, {"accessory", "shoulder_pad", needs(3), "Épaulière"},
        {"accessory", "halo", rarity("epic"), "Halo"},
    };
    return options;
}

const eng::Variant& AppearanceManager::DEFAULTS() {
    // Each default must also be a rule-free entry of OPTIONS: sanitize starts from these values
    // without checking them, and a new player wears them before any discovery.
    static const eng::Variant defaults = {{"suit", "#d1dbe6"}, {"visor", "#1a99b3"}, {"light", "#2dd4e0"},
                                          {"helmet", "round"},  {"bag", "none"},     {"accessory", "none"}};
    return defaults;
}

const std::string& AppearanceManager::slot_label(const std::string& slot) {
    static const std::map<std::string, std::string> labels = {
        {"suit", "Combinaison"}, {"visor", "Visière"}, {"light", "Lumières"},
        {"helmet", "Casque"},    {"bag", "Sac"},       {"accessory", "Accessoire"}};
    // An unknown slot needs a lasting empty string, because the function returns a reference.
    static const std::string none;
    auto it = labels.find(slot);
    return it == labels.end() ? none : it->second;
}

AppearanceManager::~AppearanceManager() {
    // Clears the pointer only when it still refers to this object, so destroying an older instance
    // does not unregister a newer one.
    if (g_instance == this) g_instance = nullptr;
}

AppearanceManager* AppearanceManager::get() { return g_instance; }

void AppearanceManager::start(const std::vector<std::string>& user_args) {
    g_instance = this;
    // Either flag selects the test file, which keeps such runs away from the player's real look.
    // The path must be set before _load reads it.
    store_path = GameManager::args_have(user_args, "--tv-test") || GameManager::args_have(user_args, "--tv-fresh") ? TEST_FILE_NAME : FILE_NAME;
    _load();
    // The web service client starts after this service.
    if (auto* t = eng::SceneTree::current()) {
        // The deferred call may run after this node is gone, so it holds a Ref and checks it
        // rather than capturing the bare pointer.
        eng::Ref<AppearanceManager> self = this;
        t->call_deferred([self] {
            if (auto* s = self.get()) s->_connect_client();
        });
    }
}

void AppearanceManager::_connect_client() {
    auto* nm = NetworkManager::get();
    // Guards against subscribing twice, which would handle each reply twice. The flag is set only
    // once a client exists, so a call made too early can be repeated.
    if (!nm || _client_connected) return;
    _client_connected = true;
    nm->universe_response.connect(
        this, [this](const std::string& tag, int status, const eng::Variant& reply) { _on_response(tag, status, reply); });
    nm->logged_in.connect(this, [this](const eng::Variant&) { sync_now(); });
    nm->status_changed.connect(this, [this](int) {
        // The status number is ignored and the client is asked directly, so a change to any other
        // state sends nothing.
        if (auto* client = NetworkManager::get(); client && client->is_online()) sync_now();
    });
}

// --- rules ---

eng::Variant AppearanceManager::progress() const {
    // Rank starts at -1, below "common" at 0, so a player without discoveries meets no rarity
    // rule. The best rank is kept, not the latest.
    int count = 0, rank = -1;
    if (auto* dm = DiscoveryManager::get()) {
        for (auto it = dm->discoveries.begin(); it != dm->discoveries.end(); ++it) {
            ++count;
            rank = std::max(rank, rank_of(eng::get_string(dm->get_entry(it.key()), "rarity")));
        }
    }
    return {{"discoveries", count}, {"rank", rank}};
}

eng::Variant AppearanceManager::rule_of(const std::string& slot, const std::string& id) const {
    const Option* o = find_option(slot, id);
    return o ? o->rule : eng::Variant();
}

// Unknown options count as locked and options without a rule as free. A caller testing many
// options can pass one progress() result as given; anything but an object, such as the default
// null, makes it measure again. With needs(4), three discoveries leave the option locked and four
// open it. A "rare" rule needs rank 2, so an "epic" discovery at rank 3 opens it too.
bool AppearanceManager::is_unlocked(const std::string& slot, const std::string& id, const eng::Variant& given) const {
    const Option* o = find_option(slot, id);
    if (!o) return false;
    if (o->rule.is_null()) return true;
    const eng::Variant measured = given.is_object() ? given : progress();
    if (o->rule.contains("discoveries"))
        return eng::get_int(measured, "discoveries") >= eng::get_int(o->rule, "discoveries");
    return eng::get_int(measured, "rank", -1) >= rank_of(eng::get_string(o->rule, "rarity"));
}

std::string AppearanceManager::hint(const std::string& slot, const std::string& id) const {
    const eng::Variant rule = rule_of(slot, id);
    // Free and unknown options both have a null rule and so give no hint. set_option refuses
    // unknown options beforehand, which keeps an empty hint from being read there as success.
    if (!rule.is_object()) return "";
    if (rule.contains("discoveries"))
        return eng::format("Débloqué après %d découvertes (vous en avez %d).", eng::get_int(rule, "discoveries"),
                           eng::get_int(progress(), "discoveries"));
    return eng::format("Débloqué en découvrant une fiche de rareté « %s » ou mieux.", eng::get_string(rule, "rarity"));
}

eng::Variant AppearanceManager::companions() const {
    eng::Variant list = eng::Variant::array();
    auto* dm = DiscoveryManager::get();
    if (!dm) return list;
    for (const std::string& code : dm->all_codes()) {
        eng::Variant entry = dm->get_entry(code);
        // Only fauna entries can become companions. Undiscovered ones stay in the list with a
        // hint, so the screen can show what is still to be found.
        if (eng::get_string(entry, "category") != "fauna") continue;
        const std::string name = eng::get_string(entry, "name", code);
        const bool open = companion_unlocked(code);
        list.push_back({{"code", code},
                        {"name", name},
                        {"unlocked", open},
                        {"hint", open ? "" : eng::format("Découvrez « %s » avec le scanner pour le débloquer.", name)}});
    }
    return list;
}

bool AppearanceManager::companion_unlocked(const std::string& code) const {
    // The empty code means "no companion" and is allowed even when there is no discovery service
    // to ask.
    if (code.empty()) return true;
    auto* dm = DiscoveryManager::get();
    return dm && dm->discoveries.contains(code);
}

// --- changes ---

std::string AppearanceManager::set_option(const std::string& slot, const std::string& id) {
    if (!find_option(slot, id)) return "Option inconnue.";
    if (!is_unlocked(slot, id)) return hint(slot, id);
    look[slot] = id;
    _record_change();
    return "";
}

std::string AppearanceManager::set_companion(const std::string& code) {
    if (!companion_unlocked(code)) return "Fiche non découverte.";
    companion = code;
    _record_change();
    return "";
}

void AppearanceManager::set_ship(int n) {
    // Clamping comes before the comparison, so a request beyond the end while the last ship is
    // chosen changes nothing: 99 becomes 35, equals the current 35 and returns without a write or
    // signal.
    n = std::clamp(n, 1, SHIP_COUNT);
    if (n == ship) return;
    // Neither dirty nor sync_now is involved, because the ship is not part of body().
    ship = n;
    _save();
    changed.emit();
}

void AppearanceManager::_record_change() {
    // Marked before saving, so the file records the change as unsent and it is still sent after a
    // restart that comes before the service's answer.
    dirty = true;
    _save();
    changed.emit();
    sync_now();
}

// --- look values ---

eng::Variant AppearanceManager::sanitize(const eng::Variant& value) {
    // Walks the known slots rather than the input's keys, so extra keys disappear and the result
    // always has all six slots. An id from another slot is dropped too: {"helmet": "halo"} yields
    // "round". Unlock rules play no part, so another player's look is not judged by local
    // discoveries.
    eng::Variant out = DEFAULTS();
    if (!value.is_object()) return out;
    for (const std::string& slot : SLOTS) {
        const std::string id = eng::get_string(value, slot);
        if (!id.empty() && find_option(slot, id)) out[slot] = id;
    }
    return out;
}

std::string AppearanceManager::pack(const eng::Variant& look_value, const std::string& companion_code) {
    // The short keys must match those unpack reads, as this text travels between players.
    return eng::to_json(eng::Variant{{"a", look_value}, {"c", companion_code}});
}

std::pair<eng::Variant, std::string> AppearanceManager::unpack(const std::string& text) {
    const eng::Variant parsed = text.empty() ? eng::Variant() : eng::parse_json(text);
    if (!parsed.is_object()) return {DEFAULTS(), ""};
    return {sanitize(parsed.contains("a") ? parsed["a"] : eng::Variant()), eng::get_string(parsed, "c")};
}

eng::Variant AppearanceManager::body() const {
    // "No companion" goes out as null rather than as empty text; text_or_empty does the reverse on
    // the way back.
    return {{"appearance", look}, {"companion", companion.empty() ? eng::Variant() : eng::Variant(companion)}};
}

// --- service ---

void AppearanceManager::sync_now() {
    auto* nm = NetworkManager::get();
    if (!nm || !nm->is_logged_in() || !nm->is_online()) return;
    // A pending change is sent instead of fetching, so the service's older copy cannot replace it.
    if (dirty)
        nm->universe_call("PUT", PATH, body(), PUT_TAG);
    else
        nm->universe_call("GET", PATH, eng::Variant(), GET_TAG);
}

void AppearanceManager::_on_response(const std::string& tag, int status, const eng::Variant& reply) {
    if (tag != PUT_TAG && tag != GET_TAG) return;
    if (status == 200) {
        if (tag == GET_TAG && dirty) return;  // a pending local change wins over the service's copy
        const eng::Variant& data = eng::get_dict(reply, "data");
        // A PUT answer is adopted just like a GET answer, so the service's version of the look is
        // what ends up worn and saved.
        look = sanitize(data.contains("appearance") ? data["appearance"] : eng::Variant());
        companion = data.contains("companion") ? text_or_empty(data["companion"]) : "";
        dirty = false;
        _save();
        changed.emit();
    } else if (status == 422 && tag == PUT_TAG) {
        // The service refused the content of this look, and sending it again would be refused
        // again. Dropping the mark makes sync_now take its GET branch and fetch the service's copy
        // instead. Other failures leave dirty set, so the next login or return online retries.
        dirty = false;
        sync_now();
    }
}

// --- file ---

bool AppearanceManager::_save() {
    return write_store(store_path, {{"look", look}, {"companion", companion}, {"ship", ship}, {"dirty", dirty}});
}

void AppearanceManager::_load() {
    static const StoreFile file{
        [](const eng::Variant& v) {
            return holds_shape(v, {{"look", Holds::Dict, true}, {"companion", Holds::Text}, {"ship", Holds::Number},
                                   {"dirty", Holds::Flag}});
        },
        DAMAGED_TOAST};
    eng::Variant data;
    // A missing or rejected file leaves the members at their starting values.
    if (read_store(store_path, file, data) != StoreRead::Good) return;
    look = sanitize(data.contains("look") ? data["look"] : eng::Variant());
    companion = eng::get_string(data, "companion");
    // Clamped while still 64 bits wide, so a huge number in the file cannot wrap when narrowed to
    // int.
    ship = int(std::clamp<int64_t>(eng::get_int(data, "ship", DEFAULT_SHIP), 1, SHIP_COUNT));
    dirty = eng::get_bool(data, "dirty");
}

}  // namespace tv
