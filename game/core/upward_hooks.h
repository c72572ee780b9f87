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

#include <map>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"

namespace tv {

class BuildingData;
class World;
class SessionService;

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
    std::function<eng::Variant()> content_cache;                         // ContentSync.read_cache
    std::function<void(bool)> network_story_mode;                        // NetworkManager.set_story_mode
    std::function<void()> leave_session;  // MultiplayerManager: leave a running session; unset: none runs
    // MultiplayerManager as the menus' session service; unset: none, the menus answer as offline.
    std::function<SessionService*()> sessions;

    // --- the players' figures and looks (player/remote_avatar.cpp); unset: a session's avatars have
    // no figure and every look is the default one ---
    std::function<std::unique_ptr<eng::Node3D>()> make_remote_avatar;  // a RemoteAvatar
    // The look text of a verified player's appearance (sanitised) and companion.
    std::function<std::string(const eng::Variant& appearance, const std::string& companion)> pack_look;
    std::function<std::string()> own_look;  // AppearanceManager.pack() of the local player

    // --- the characters' land claims (CharacterManager); unset: no claim holds any point ---
    // Whether (x, z) lies in a claim record's rectangle (lower edges inside, upper edges outside).
    std::function<bool(const eng::Variant& claim, float x, float z)> claim_contains;

    // --- building scenes; unset: no packaged scene ---
    std::function<bool(const std::string& path)> scene_exists;  // a packaged scene by path

    // --- the planet scene (World); unset: no planet scene ---
    std::function<void()> reload_planet_scene;  // rebuild the planet scene for the current planet
    std::function<eng::Node3D*()> scene_player;  // the planet scene's player, or null

    // --- a shared world's ships (ship/ghost_ship_hooks.cpp); unset: no parked ship to report and
    // no ghost ships shown ---
    // The planet scene's parked ship: its position and yaw, whether it shows in the scene and
    // whether the cabin's engines run; false when there is no planet scene or no parked ship.
    std::function<bool(eng::Vec3& pos, float& yaw, bool& visible, bool& flame)> own_ship_record;
    // A parked ship node built like the local one, for another player's ship.
    std::function<std::unique_ptr<eng::Node3D>()> make_ghost_ship;
    // Scales a ghost's engine flame as its flame flag says.
    std::function<void(eng::Node3D* ghost, bool flame)> set_ghost_flame;

    // --- the ship and the interface; unset: boarding on arrival, no dedicated root, no scaling ---
    std::function<bool()> ship_third_default;                         // ShipInterior.third_default
    std::function<std::unique_ptr<eng::Node>()> make_dedicated_root;  // the dedicated server's root
    std::function<void()> scale_interface_for_touch;  // window scale from TouchJoystick.ui_scale
    // The menu capture node (diagnostics); unset: --tv-shot-menu takes no picture.
    std::function<std::unique_ptr<eng::Node>()> make_menu_capture;

    // --- what the HUD asks of the interiors, the ship, the session and the screens above it; each
    // area fills its part when it starts. Unset: no interior, no cabin, no flight, no travel
    // screen, no session, no character, and the planet as the first screen. ---
    // interiors
    std::function<eng::Node*()> current_interior;  // Interior.current, or null
    // "lab" for the laboratory, "ship" for the ship's cabin, another word for any other interior.
    std::function<std::string(eng::Node* interior)> interior_kind;
    std::function<std::string(eng::Node* lab)> lab_building_id;
    // Creates the laboratory interior of a building and starts entering it; null when refused.
    std::function<eng::Node*(World& world, const std::string& building_id)> enter_lab;
    // Waits for the interior to leave (for the cabin: leave the controls first).
    std::function<eng::Task<void>(eng::Node* interior)> exit_interior;

    // laboratory analysis
    std::function<std::string(const std::string& code)> analysis_report;  // AnalysisReport.report (BBCode)

    // ship
    // Creates the ship's cabin and starts entering it; null when refused.
    std::function<eng::Node*(World& world)> board_cabin;
    std::function<void(bool)> set_ship_third_default;
    std::function<void(eng::Node* cabin)> stand_in_cockpit;
    std::function<void(eng::Node* cabin)> stand_on_enter;
    // A flight exists, or the cabin's outside view is on with the player outside the cabin.
    std::function<bool()> ship_mode;
    // Creates the travel screen (navigation mode or journey) over the planet scene.
    std::function<std::unique_ptr<eng::Node>(World& world, bool nav)> make_space_view;
    std::function<bool(eng::Node* node)> is_space_view;

    // session
    std::function<bool()> session_active;  // MultiplayerManager.active
    std::function<bool()> shared_ship;
    std::function<bool()> is_host;
    std::function<std::string()> ship_phase;
    std::function<std::string()> join_code;
    std::function<std::string()> session_name;
    std::function<std::map<int, std::string>()> players;  // peer id -> user name
    std::function<int()> own_peer_id;
    std::function<int(int peer)> ping_ms;
    std::function<eng::Signal<>*()> roster_changed;

    // characters, customisation, first screen
    std::function<bool()> has_active_character;
    // The trip home; a refusal text, "" on success.
    std::function<eng::Task<std::string>(eng::SceneTree& tree)> go_home;
    std::function<std::unique_ptr<eng::Node>()> make_customize_screen;
    std::function<std::unique_ptr<eng::Node>()> make_main_menu;

    // --- the laboratory's stations and the rooms' body (the HUD); unset: no HUD, nothing opens ---
    std::function<void(eng::Node* body)> set_fps;                        // Hud.set_fps
    std::function<void()> board_ship;                                    // Hud.board_ship
    std::function<void()> open_lab_analysis;                            // Hud.open_lab_analysis
    std::function<void(const std::string& building_id)> open_lab_bench;    // Hud.open_lab_bench
    std::function<void(const std::string& building_id)> open_lab_storage;  // Hud.open_lab_storage

    // --- platform facts that tests replace; unset: asked of the platform ---
    std::function<bool()> platform_has_touch;  // a mobile platform or a touch screen
    // The display's safe area and the window's size, in window pixels.
    struct SafeArea {
        int x = 0, y = 0, width = 0, height = 0, window_width = 0, window_height = 0;
    };
    std::function<SafeArea()> platform_safe_area;
};

}  // namespace tv
