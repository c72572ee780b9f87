/*
 * Each function fetches its manager singleton again on every call and keeps nothing between calls,
 * so a manager that appears later is picked up by the next call.
 */
#include "game/world/world_links.h"

#include "game/core/game_manager.h"
#include "game/networking/network_manager.h"

namespace tv {

int displayed_planet() {
    // The hook is tested before it is called, so 0 covers three cases alike: no manager, an unset
    // hook, and a hook that itself answers 0.
    auto* gm = GameManager::get();
    return gm && gm->neighbours.displayed_planet ? gm->neighbours.displayed_planet() : 0;
}

int current_planet() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.planet_id ? gm->neighbours.planet_id() : 0;
}

bool universe_has_manifest() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.has_manifest && gm->neighbours.has_manifest();
}

bool story_mode_on() {
    auto* gm = GameManager::get();
    return gm && gm->story_mode;
}

bool service_logged_in() {
    auto* nm = NetworkManager::get();
    return nm && nm->is_logged_in();
}

void service_call(const std::string& method, const std::string& path, const eng::Variant& body,
                  const std::string& tag) {
    if (auto* nm = NetworkManager::get()) nm->universe_call(method, path, body, tag);
}

// The signal is a member of the manager, so the pointer must not outlive it; test it for null
// before connecting.
eng::Signal<std::string, int, eng::Variant>* universe_response_signal() {
    auto* nm = NetworkManager::get();
    return nm ? &nm->universe_response : nullptr;
}

}  // namespace tv
