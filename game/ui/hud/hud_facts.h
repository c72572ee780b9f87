#pragma once
// Facts the HUD's parts read again and again: the device and story mode of the game state, and what
// the upward hooks say about the current interior and the session (false / none while unset).
#include <functional>
#include <string>

#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"

namespace tv::hud_facts {

inline bool touch_device() {
    auto* gm = GameManager::get();
    return gm && gm->is_touch;
}

inline bool story_mode() {
    auto* gm = GameManager::get();
    return gm && gm->story_mode;
}

inline bool call(const std::function<bool()>& fn) { return fn && fn(); }

inline eng::Node* current_interior() {
    const UpwardHooks& hooks = UpwardHooks::get();
    return hooks.current_interior ? hooks.current_interior() : nullptr;
}

// "lab", "ship", another word for another interior, "" for none.
inline std::string kind_of(eng::Node* interior) {
    const UpwardHooks& hooks = UpwardHooks::get();
    return interior && hooks.interior_kind ? hooks.interior_kind(interior) : "";
}

// A crew member of a shared ship who is not its host.
inline bool crew_not_host() { return call(UpwardHooks::get().shared_ship) && !call(UpwardHooks::get().is_host); }

}  // namespace tv::hud_facts
