#pragma once
// UpwardHooks: the one table of the calls that go up the folder order (docs/ARCHITECTURE.md).
// A service reaches a service of a lower folder as X::get(); when it must ask a higher one, it
// calls that service's hook here, and the higher side fills the hook in when it starts (or, for
// the planet scene, when the scene is built). Each hook says who fills it and what an unset hook
// stands for; callers check before calling. Tests set hooks to stand in for higher services.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"

namespace tv {

struct UpwardHooks {
    // The one table of the running program.
    static UpwardHooks& get();

    // --- the universe client (UniverseManager); unset: the local world, planet 0 ---
    std::function<int()> displayed_planet;          // UniverseManager.displayed_planet
    std::function<int()> planet_id;                 // UniverseManager.planet_id
    std::function<bool()> has_manifest;             // UniverseManager.has_manifest()
    std::function<void(bool)> universe_story_mode;  // UniverseManager.set_story_mode

    // --- the web service client (NetworkManager); unset: no web service ---
    std::function<eng::Variant(const std::string& code)> service_entry;  // NetworkManager.get_entry
    std::function<std::vector<std::string>()> service_codes;             // keys of NetworkManager.codex_cache
    std::function<void()> upload_discoveries;                            // NetworkManager.push_discoveries
    std::function<eng::Variant()> content_cache;                         // ContentSync.read_cache
    std::function<void(bool)> network_story_mode;                        // NetworkManager.set_story_mode
    std::function<void()> leave_session;  // MultiplayerManager: leave a running session; unset: none runs

    // --- building scenes; unset: no packaged scene ---
    std::function<bool(const std::string& path)> scene_exists;  // a packaged scene by path

    // --- the planet scene (World); unset: no planet scene ---
    std::function<void()> reload_planet_scene;  // rebuild the planet scene for the current planet
    std::function<eng::Node3D*()> scene_player;  // the planet scene's player, or null

    // --- the ship and the interface; unset: boarding on arrival, no dedicated root, no scaling ---
    std::function<bool()> ship_third_default;                         // ShipInterior.third_default
    std::function<std::unique_ptr<eng::Node>()> make_dedicated_root;  // the dedicated server's root
    std::function<void()> scale_interface_for_touch;  // window scale from TouchJoystick.ui_scale

    // --- platform facts that tests replace; unset: asked of the platform ---
    std::function<bool()> platform_has_touch;  // a mobile platform or a touch screen
};

}  // namespace tv
