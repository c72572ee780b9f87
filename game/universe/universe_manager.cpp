/*
 * Keeps the current planet, its manifest and the published universe in step with the service's
 * answers. Requests leave through _call with a tag, and _on_universe_response uses that tag to
 * route the answer to a handler, which updates the state, emits signals and writes the cache.
 * start has to load the caches before it connects to the network client, so that answers land on
 * top of the cached state. Story mode empties the state in memory and leaves the universe cache
 * file unwritten until it is switched off.
 */
#include "game/universe/universe_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/text.h"
#include "engine/math/variant_math.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/network_manager.h"
#include "game/universe/reply_values.h"

namespace tv {

namespace {

// Set by the constructor and cleared by the destructor of the same object, so get() does not
// return a destroyed manager.
UniverseManager* g_instance = nullptr;

// The planet id follows the tag: the request for planet 7 travels as "uni_manifest_7", and the
// answer handler reads the 7 back.
const std::string MANIFEST_TAG = "uni_manifest_";

// Only a manifest with regions is of any use; anything else stands for no manifest.
bool usable_manifest(const eng::Variant& m) { return m.is_object() && !eng::get_list(m, "regions").empty(); }

// Drops cached entries without regions, so that set_planet finds nothing for those planets and
// asks the service again.
eng::Variant usable_manifests(const eng::Variant& cached) {
    eng::Variant kept = eng::Variant::object();
    const eng::Variant& all = eng::as_dict(cached);
    for (auto it = all.begin(); it != all.end(); ++it)
        if (usable_manifest(*it)) kept[it.key()] = *it;
    return kept;
}

}  // namespace

UniverseManager::UniverseManager() : eng::Node("UniverseManager") { g_instance = this; }

UniverseManager::~UniverseManager() {
    if (g_instance == this) g_instance = nullptr;
}

UniverseManager* UniverseManager::get() { return g_instance; }

// --- start-up ---

void UniverseManager::start(const std::vector<std::string>& user_args) {
    // Both arguments switch to the test files and delete them first, so such a run starts with
    // empty caches and leaves the regular ones alone.
    if (GameManager::args_have(user_args, "--tv-test") || GameManager::args_have(user_args, "--tv-fresh")) {
        cache_path = TEST_CACHE_FILE;
        eng::fs::remove_file(eng::fs::user_path(cache_path));
        galaxy.path = GalaxyCache::TEST_PATH;
        eng::fs::remove_file(eng::fs::user_path(galaxy.path));
    }
    // Remembered because _forget_everything replaces the whole galaxy object, path included.
    _galaxy_path = galaxy.path;
    galaxy.load_file();
    _load_cache();
    _link_game_manager();
    if (auto* nm = NetworkManager::get()) {
        nm->universe_response.connect(
            this, [this](const std::string& tag, int code, const eng::Variant& reply) { _on_universe_response(tag, code, reply); });
        nm->logged_in.connect(this, [this](const eng::Variant&) { refresh(); });
        // Covers a client that signed in before the signal was connected; a later sign-in
        // refreshes through the signal. "--tv-no-net" holds back only this immediate refresh.
        if (nm->is_logged_in() && !GameManager::args_have(user_args, "--tv-no-net")) refresh();
    }
}

void UniverseManager::_link_game_manager() {
    if (!GameManager::get()) return;
    UpwardHooks& hooks = UpwardHooks::get();
    // The hooks look the instance up at every call instead of capturing this, so they still answer
    // 0 or false once the manager is gone.
    hooks.displayed_planet = [] { return get() ? get()->displayed_planet : 0; };
    hooks.planet_id = [] { return get() ? get()->planet_id : 0; };
    hooks.has_manifest = [] { return get() && get()->has_manifest(); };
    hooks.universe_story_mode = [](bool on) {
        if (get()) get()->set_story_mode(on);
    };
}

// --- planets and manifests ---

bool UniverseManager::has_manifest() const { return planet_id > 0 && !manifest.empty(); }

int UniverseManager::world_seed() const {
    // The local world, or a planet whose manifest has not arrived, uses DEFAULT_SEED. So does a
    // manifest whose seed is missing, fractional or outside the int range.
    if (!has_manifest()) return DEFAULT_SEED;
    return int(whole_member(manifest, "seed").value_or(DEFAULT_SEED));
}

eng::Variant UniverseManager::all_planets() const {
    eng::Variant planets = eng::Variant::array();
    for (const eng::Variant& system : eng::get_list(universe, "systems")) {
        for (const eng::Variant& planet : eng::get_list(system, "planets")) {
            if (!planet.is_object()) continue;
            // Works on a copy, so the added system fields do not end up in universe and its cache
            // file.
            eng::Variant copy = planet;
            copy["system_name"] = eng::get_string(system, "name");
            copy["sx"] = eng::get_number(system, "x", 50.0);
            copy["sy"] = eng::get_number(system, "y", 50.0);
            planets.push_back(std::move(copy));
        }
    }
    return planets;
}

eng::Variant UniverseManager::planet_info(int id) const {
    if (id <= 0) return eng::Variant::object();  // the local world is no planet of the universe
    // The list is a temporary, hence the return by value. A planet with an unreadable id gives an
    // empty optional, which equals no id.
    for (const eng::Variant& planet : all_planets())
        if (whole_member(planet, "id") == id) return planet;
    return eng::Variant::object();
}

int UniverseManager::system_of(int id) const {
    return int(whole_member(planet_info(id), "star_system_id").value_or(0));
}

std::string UniverseManager::planet_name(int id) const {
    if (id <= 0) return "Monde local";
    const eng::Variant planet = planet_info(id);
    if (planet.contains("name") && planet["name"].is_string()) return planet["name"];
    return eng::format("Planète %d", id);
}

eng::Vec3 UniverseManager::none_pos() {
    // Infinity marks "no position", because a zero vector would be a real place in the galaxy.
    float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}

// One unusable coordinate, NaN included, is enough to make the whole position count as unknown.
bool UniverseManager::is_none(const eng::Vec3& pos) {
    return !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z);
}

eng::Vec3 UniverseManager::galaxy_pos_of(int id) const {
    if (id <= 0) return none_pos();
    for (const eng::Variant& system : eng::get_list(universe, "systems")) {
        for (const eng::Variant& planet : eng::get_list(system, "planets")) {
            // An empty optional also differs from id, so planets without a readable id are passed
            // over.
            if (whole_member(planet, "id") != id) continue;
            eng::Vec3 pos = none_pos();
            if (system.contains("galaxy_position")) eng::variant_to_vec3(system["galaxy_position"], pos);
            return pos;
        }
    }
    return none_pos();
}

std::string UniverseManager::current_galaxy_key() const {
    auto system_id = whole_member(planet_info(planet_id), "star_system_id");
    // Without this return an empty system_id would equal the empty optional of a system that has
    // no readable id, and that system's key would be returned.
    if (!system_id) return "";
    for (const eng::Variant& system : eng::get_list(universe, "systems"))
        if (whole_member(system, "id") == system_id) return eng::get_string(system, "galaxy_key");
    return "";
}

// --- requests ---

bool UniverseManager::_signed_in() const {
    auto* nm = NetworkManager::get();
    return nm && nm->is_logged_in();
}

void UniverseManager::_call(const std::string& method, const std::string& path, const eng::Variant& body,
                            const std::string& tag, bool front) {
    auto* nm = NetworkManager::get();
    if (!nm) return;
    // In story mode only the client's own refusal is left to happen (it counts refused calls).
    if (story_mode && !nm->story_mode) return;
    nm->universe_call(method, path, body, tag, front);
}

void UniverseManager::refresh() { _call("GET", "universe", nullptr, "uni_universe"); }

void UniverseManager::fetch_manifest(int id) {
    // Planet ids start at 1: the local world (0) has no manifest to ask for.
    if (id <= 0) return;
    _call("GET", eng::format("planets/%d/manifest", id), nullptr, MANIFEST_TAG + std::to_string(id));
}

// --- answers ---

void UniverseManager::_on_universe_response(const std::string& tag, int code, const eng::Variant& reply) {
    // An answer with another code changes nothing, so the cached universe stays in use after a
    // failed refresh.
    if (tag == "uni_universe") {
        if (code == 200) _on_universe(reply_data(reply));
        return;
    }
    if (eng::text::starts_with(tag, MANIFEST_TAG)) {
        // The rest of the tag is parsed as JSON and must be a whole number; otherwise the answer
        // is dropped.
        auto id = whole_number(eng::parse_json(tag.substr(MANIFEST_TAG.size())));
        if (id && code == 200) _on_manifest(int(*id), reply_data(reply));
        return;
    }
    _on_travel_reply(tag, code, reply);
}

void UniverseManager::_on_universe(const eng::Variant& data) {
    // The order matters: set_planet reads universe for the planet's name and the journey through
    // in_transit(), so both are updated before it runs. The cache is written last to include the
    // new planet.
    universe = data;
    if (data.contains("journey") && data["journey"].is_object()) {
        _take_journey(data["journey"]);
    } else if (in_transit()) {
        // An answer without a journey ends the one under way; the other fields of the record stay.
        journey["in_transit"] = false;
    }
    if (auto id = current_planet_of(data)) set_planet(int(*id));
    universe_changed.emit();
    _write_cache();
}

void UniverseManager::_on_manifest(int id, const eng::Variant& data) {
    if (id <= 0 || !usable_manifest(data)) return;
    // Manifests are kept for any planet, but only the current one's replaces manifest and is
    // announced. A late answer for a planet already left thus cannot displace the current
    // manifest.
    _manifests[std::to_string(id)] = data;
    if (id == planet_id) {
        manifest = data;
        manifest_ready.emit(id);
    }
    _write_cache();
}

// --- changes ---

void UniverseManager::set_planet(int id) {
    bool changed = id != planet_id;
    planet_id = id;
    // A known manifest is used at once and announced if the planet changed. A missing one is
    // requested, and manifest_ready then comes from _on_manifest. The cache is not written here;
    // the answer handlers do that after the call.
    manifest = eng::get_dict(_manifests, std::to_string(id));
    if (manifest.empty()) fetch_manifest(id);
    else if (changed) manifest_ready.emit(id);
    auto* gm = GameManager::get();
    // The notice appears only while a world is loaded that shows another planet, and not in the
    // middle of a journey.
    if (changed && gm && gm->world.get() && displayed_planet != id && !in_transit())
        gm->toast(eng::format("Planète %s : le monde sera généré au prochain atterrissage ou chargement.", planet_name(id)),
                  "info");
}

void UniverseManager::land() {
    // The player state and boarding flag are set first, then the game is saved, and the scene is
    // reloaded last, so the reload starts after all of these are in place.
    if (auto* gm = GameManager::get()) {
        gm->local_player_state->restored = false;
        const UpwardHooks& hooks = UpwardHooks::get();
        gm->board_on_arrival = hooks.ship_third_default ? hooks.ship_third_default() : true;
    }
    if (auto* save = SaveManager::get()) save->save_game();
    if (const UpwardHooks& hooks = UpwardHooks::get(); hooks.reload_planet_scene) hooks.reload_planet_scene();
}

void UniverseManager::set_story_mode(bool on) {
    // Repeating the current mode must do nothing, or the state in memory would be thrown away.
    if (on == story_mode) return;
    // Set before the rest because _write_cache checks it: on leaving story mode, a damaged cache
    // found by _load_cache can then be rewritten.
    story_mode = on;
    _forget_everything();
    if (on) return;
    galaxy.load_file();
    _load_cache();
}

void UniverseManager::_forget_everything() {
    planet_id = 0;
    manifest = eng::Variant::object();
    universe = eng::Variant::object();
    journey = eng::Variant::object();
    anomalies = eng::Variant::object();
    _manifests = eng::Variant::object();
    displayed_planet = -1;
    region_key.clear();
    galaxy = GalaxyCache();
    // The new GalaxyCache has the default path; without this line a test run would go on with the
    // regular galaxy file.
    galaxy.path = _galaxy_path;
}

// --- the universe cache ---

void UniverseManager::_load_cache() {
    eng::Variant data;
    CacheRead read = read_cache_file(cache_path, "Cache de l'univers", data);
    if (read == CacheRead::Damaged) _write_cache();
    if (read != CacheRead::Loaded) return;
    _manifests = usable_manifests(eng::get_dict(data, "manifests"));
    universe = eng::get_dict(data, "universe");
    journey = eng::get_dict(data, "journey");
    anomalies = eng::get_dict(data, "anomalies");
    // planet_id and the filtered manifests are both needed before the current manifest can be
    // looked up. An unreadable id falls back to 0, the local world.
    planet_id = int(whole_member(data, "planet_id").value_or(0));
    manifest = eng::get_dict(_manifests, std::to_string(planet_id));
}

void UniverseManager::_write_cache() const {
    if (story_mode) return;
    // manifest is not stored, since _load_cache finds it again from planet_id and the manifests.
    eng::Variant data = {{"planet_id", planet_id},
                         {"manifests", _manifests},
                         {"universe", universe},
                         {"journey", journey},
                         {"anomalies", anomalies}};
    eng::fs::write_atomic(eng::fs::user_path(cache_path), eng::to_json(data));  // a failed write is skipped
}

// Uses the system clock, not a steady one, because the arrival time made from it is saved in the
// cache and must still mean the same after a restart.
double UniverseManager::_now() const {
    if (unix_now) return unix_now();
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

}  // namespace tv
