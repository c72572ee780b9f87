/*
 * Thin access functions to the game state, the save and the service hooks, each with a neutral
 * result when the service or hook behind it is absent.
 */
#include "game/discovery/exploration_links.h"

#include "game/core/game_manager.h"
#include "game/core/save_manager.h"

namespace tv {

// The static is built on the first call and shared by all callers, so a hook assigned through this
// reference is the one service_entry uses later.
ExplorationLinks& links() {
    static ExplorationLinks l;
    return l;
}

void toast(const std::string& text, const std::string& kind) {
    if (auto* gm = GameManager::get()) gm->toast(text, kind);
}

void request_save() {
    if (auto* sm = SaveManager::get()) sm->request_save();
}

bool save_loading() {
    auto* sm = SaveManager::get();
    return sm && sm->loading;
}

std::vector<std::string> building_types() {
    std::vector<std::string> types;
    if (auto* gm = GameManager::get())
        for (const eng::Variant& b : eng::as_list(gm->buildings)) types.push_back(eng::get_string(b, "type"));
    return types;
}

bool has_building(const std::string& type) {
    auto* gm = GameManager::get();
    return gm && gm->has_building(type);
}

int64_t current_planet_id() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.planet_id ? gm->neighbours.planet_id() : 0;
}

bool has_option(const std::string& option) {
    auto* gm = GameManager::get();
    return gm && gm->has_user_arg(option);
}

eng::Variant service_entry(const std::string& code) {
    if (!links().service_entry) return eng::Variant::object();
    eng::Variant e = links().service_entry(code);
    // A result that is not an object becomes an empty one, so callers can look up keys without
    // testing the type.
    return e.is_object() ? e : eng::Variant::object();
}

}  // namespace tv
