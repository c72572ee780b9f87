/*
 * Holds the running game's shared state and moves it between three situations: solo play, a shared
 * world and story mode. Start-up settles the dedicated and touch modes from the arguments, the
 * platform and a stored option. Services above this one are reached through UpwardHooks, and the
 * calls here test each hook before using it. Buildings live in one list, and the solo list is set
 * aside while a shared world is open, so saving and loading must pick the right one. Changing
 * story mode resets this state and then reloads from the save that applies.
 */
#include "game/core/game_manager.h"

#include <SDL2/SDL_platform.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/config_file.h"
#include "engine/core/deferred.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/math/variant_math.h"
#include "engine/ui/ui.h"
#include "game/core/input_actions.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"

namespace tv {

namespace {

GameManager* g_instance = nullptr;

// A steady clock does not jump when the system time is changed, so ticks taken from it do not go
// backwards.
const auto g_program_start = std::chrono::steady_clock::now();
// The last tick handed out for a building id, so that two buildings made within one
// microsecond still get distinct ids.
int64_t g_last_building_tick = -1;

// Mobile builds count as touch without asking; elsewhere SDL must report at least one touch
// device.
bool platform_has_touch() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    return true;
#else
    return SDL_GetNumTouchDevices() > 0;
#endif
}

bool has_entry_id(const eng::Variant& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const eng::Variant& e) { return eng::get_string(e, "id") == id; });
}

// Only dictionaries are building entries; anything else in a damaged save is dropped.
eng::Variant building_list(const eng::Variant& saved) {
    eng::Variant list = eng::Variant::array();
    for (const eng::Variant& entry : eng::as_list(saved))
        if (entry.is_object()) list.push_back(entry);
    return list;
}

// Keeps only finite numbers, so a damaged save cannot bring text or infinities into the map.
eng::Variant depletion_map(const eng::Variant& saved) {
    eng::Variant map = eng::Variant::object();
    const eng::Variant& dict = eng::as_dict(saved);
    for (auto it = dict.begin(); it != dict.end(); ++it)
        if (it->is_number() && std::isfinite(it->get<double>())) map[it.key()] = *it;
    return map;
}

}  // namespace

GameManager::GameManager() : eng::Node("GameManager") { g_instance = this; }

// Clears the global pointer only if it still names this object, so destroying an older manager
// leaves a newer one reachable.
GameManager::~GameManager() {
    if (g_instance == this) g_instance = nullptr;
}

GameManager* GameManager::get() { return g_instance; }

// --- start-up ---

void GameManager::start(std::vector<std::string> args) {
    user_args = std::move(args);
    // The predicate looks the manager up at each call instead of capturing this, so it answers
    // false once the manager is gone.
    eng::Input::get().set_typing_predicate([] {
        auto* gm = GameManager::get();
        return gm && gm->is_typing();
    });
    dedicated = has_user_arg("--dedicated");
    // A dedicated server leaves here, before the stored touch option is read or the interface
    // scaled.
    if (dedicated) {
        force_touch = false;
        is_touch = false;
        define_input_actions();
        // After the start-up step that called us, once the tree has its first scene.
        eng::SceneTree* t = tree();
        // The hook is copied at this moment: make_dedicated_root must be set before start runs, as
        // a later assignment is not seen.
        auto replace = [t, make = UpwardHooks::get().make_dedicated_root] {
            if (t && make) t->change_scene(make());
        };
        if (t) t->call_deferred(replace);
        else eng::call_deferred(replace);
        return;
    }
    force_touch = stored_force_touch();
    const UpwardHooks& hooks = UpwardHooks::get();
    bool platform_touch = hooks.platform_has_touch ? hooks.platform_has_touch() : platform_has_touch();
    is_touch = platform_touch || has_user_arg("--tv-touch") || force_touch;
    // With "--tv-test" the interface keeps its size, though is_touch stays true.
    if (is_touch && !has_user_arg("--tv-test") && hooks.scale_interface_for_touch) hooks.scale_interface_for_touch();
    define_input_actions();
}

bool GameManager::has_user_arg(const std::string& arg) const { return args_have(user_args, arg); }

bool GameManager::args_have(const std::vector<std::string>& args, const std::string& arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

bool GameManager::started_with(const std::string& arg) {
    auto* gm = get();
    return gm && gm->has_user_arg(arg);
}

// Only a real boolean counts: a stored 1 or "true" as text reads as false.
bool GameManager::stored_force_touch() {
    eng::ConfigFile cfg;
    if (!cfg.load(eng::fs::user_path(TOUCH_CFG))) return false;
    eng::Variant v = cfg.get_value("touch", "force", false);
    return v.is_boolean() && v.get<bool>();
}

// is_touch does not change here. start computes it, so the new option takes effect at the next
// start-up.
void GameManager::set_force_touch(bool on) {
    force_touch = on;
    eng::ConfigFile cfg;
    cfg.set_value("touch", "force", on);
    cfg.save(eng::fs::user_path(TOUCH_CFG));  // a failed write only loses the option
}

// --- notifications and typing ---

void GameManager::toast(const std::string& text, const std::string& kind) { notify.emit(text, kind); }

void GameManager::toast_held(const std::string& text, const std::string& kind) {
    if (notify.connection_count() > 0)
        toast(text, kind);
    else
        _held_toasts.emplace_back(text, kind);
}

// The list is moved out before anything is emitted, so a listener that holds another toast does
// not alter the list being walked.
void GameManager::release_held_toasts() {
    auto held = std::move(_held_toasts);
    _held_toasts.clear();
    for (const auto& [text, kind] : held) toast(text, kind);
}

bool GameManager::is_typing() const { return tree() && eng::ui::focus_is_text_field(*tree()); }

// --- the universe client, above this service ---

int GameManager::_displayed_planet() const {
    // Planet 0 is the answer while no hook is connected.
    const UpwardHooks& hooks = UpwardHooks::get();
    return hooks.displayed_planet ? hooks.displayed_planet() : 0;
}

int GameManager::_planet_id() const {
    const UpwardHooks& hooks = UpwardHooks::get();
    return hooks.planet_id ? hooks.planet_id() : 0;
}

bool GameManager::_has_manifest() const {
    const UpwardHooks& hooks = UpwardHooks::get();
    return hooks.has_manifest && hooks.has_manifest();
}

// --- buildings ---

bool GameManager::has_building(const std::string& type) const {
    return std::any_of(buildings.begin(), buildings.end(),
                       [&](const eng::Variant& e) { return eng::get_string(e, "type") == type; });
}

std::vector<std::string> GameManager::building_types() const {
    std::vector<std::string> types;
    for (const eng::Variant& b : eng::as_list(buildings)) types.push_back(eng::get_string(b, "type"));
    return types;
}

std::string GameManager::make_building_id(const std::string& type) const {
    auto elapsed = std::chrono::steady_clock::now() - g_program_start;
    int64_t tick = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    // If the last building took tick 500 and the clock still reads 500, this gives 501.
    tick = std::max(tick, g_last_building_tick + 1);
    std::string id = type + "_" + std::to_string(tick);
    // Ids kept from an earlier run count from that run's start; skip any one still in use.
    while (has_entry_id(buildings, id) || has_entry_id(_solo_buildings, id))
        id = type + "_" + std::to_string(++tick);
    // Stored after the search, so ticks skipped because of kept ids are not tried again.
    g_last_building_tick = tick;
    return id;
}

eng::Variant GameManager::add_building(const std::string& type, const eng::Vec3& pos, float rot) {
    eng::Variant entry = eng::Variant::object();
    entry["id"] = make_building_id(type);
    entry["type"] = type;
    entry["pos"] = eng::vec3_to_variant(pos);
    entry["rot"] = rot;
    // The building belongs to the planet on display, which can differ from _planet_id.
    entry["planet"] = _displayed_planet();
    buildings.push_back(entry);
    buildings_changed.emit();
    return entry;
}

// --- shared world ---

void GameManager::enter_shared_world() {
    // A second call would move the shared list over the solo buildings and lose them.
    if (shared_world) return;
    _solo_buildings = std::move(buildings);
    buildings = eng::Variant::array();
    shared_world = true;
}

void GameManager::leave_shared_world() {
    if (!shared_world) return;
    // The shared list is dropped here and the solo one returns; listeners are told only once
    // shared_world is false again.
    buildings = std::move(_solo_buildings);
    _solo_buildings = eng::Variant::array();
    shared_world = false;
    buildings_changed.emit();
}

// --- save section ---

eng::Variant GameManager::to_dict() const {
    const PlayerState& ps = *local_player_state;
    eng::Variant player = eng::Variant::object();
    player["pos"] = eng::vec3_to_variant(ps.position);
    player["yaw"] = ps.yaw;
    player["planet"] = world ? _displayed_planet() : _planet_id();
    eng::Variant section = eng::Variant::object();
    section["player"] = player;
    // In a shared world the set-aside solo list is saved, so the session's buildings stay out of
    // this section.
    section["buildings"] = shared_world ? _solo_buildings : buildings;
    section["depleted"] = depleted;
    return section;
}

void GameManager::from_dict(const eng::Variant& section) {
    const eng::Variant& player = eng::get_dict(section, "player");
    // The saved position is used only if it was taken on the planet expected now, which is 0
    // without a manifest. A save made on planet 2 then leaves position, yaw and restored as they
    // were.
    int next_planet = _has_manifest() ? _planet_id() : 0;
    eng::Vec3 pos;
    if (eng::variant_to_vec3(player.value("pos", eng::Variant()), pos) && eng::get_int(player, "planet", 0) == next_planet) {
        local_player_state->position = pos;
        local_player_state->yaw = float(eng::get_number(player, "yaw", 0.0));
        local_player_state->restored = true;
    }
    // While a shared world is open, the loaded buildings go to the set-aside solo list and the
    // visible list is untouched.
    eng::Variant saved = building_list(eng::get_list(section, "buildings"));
    (shared_world ? _solo_buildings : buildings) = std::move(saved);
    depleted = depletion_map(eng::get_dict(section, "depleted"));
    buildings_changed.emit();
}

// Position and yaw keep their values, but clearing restored marks them as not coming from a save.
// The solo list set aside is not cleared, and no signal is emitted.
void GameManager::reset() {
    buildings = eng::Variant::array();
    depleted = eng::Variant::object();
    local_player_state->restored = false;
}

// --- story mode ---

void GameManager::set_story_mode(bool on, bool new_game) {
    // Asking for the current mode does nothing, except that story mode with new_game restarts the
    // story. new_game has no effect when on is false.
    if (on == story_mode && !(on && new_game)) return;
    const UpwardHooks& hooks = UpwardHooks::get();
    // The session is left first, while story_mode still holds the old value and the save has not
    // been switched.
    if (hooks.leave_session) hooks.leave_session();
    SaveManager* save = SaveManager::get();
    // A restart within story mode skips this block, since the hooks and the save are already set
    // for it.
    if (on != story_mode) {
        if (hooks.network_story_mode) hooks.network_story_mode(on);
        if (hooks.universe_story_mode) hooks.universe_story_mode(on);
        if (save) save->use_story_save(on);
    }
    story_mode = on;
    // Each pass through here makes a new director, so no story progress in memory carries over
    // from the previous one.
    story = on ? std::make_unique<StoryDirector>() : nullptr;
    // The order matters: use_story_save has already run, and erasing comes before has_save below,
    // so a new game finds no old story to load.
    if (on && new_game && save) save->erase_story_save();
    // State is emptied before loading, so without a save nothing from the other mode remains in
    // the lists.
    reset();
    if (save) save->reset_sections();
    if (save && save->has_save()) save->load_game();
    // The story starts last, once any saved state has been loaded.
    if (on) story->start();
}

}  // namespace tv
