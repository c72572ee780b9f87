#pragma once
// What the HUD asks of the areas above it or not built yet: the walk-in interiors, the ship's
// cabin, flight and travel screen, the multiplayer session, the characters, the customisation
// screen and the main menu. Each area fills in its part when it starts; an empty hook stands for
// "not there": no interior, no cabin, no flight, no session, no character, and the planet as the
// first screen.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"

namespace tv {

class BuildingData;
class World;

struct HudLinks {
    // --- interiors ---
    std::function<eng::Node*()> current_interior;  // Interior.current, or null
    // "lab" for the laboratory, "ship" for the ship's cabin, another word for any other interior.
    std::function<std::string(eng::Node* interior)> interior_kind;
    std::function<std::string(eng::Node* lab)> lab_building_id;
    // Creates the laboratory interior of a building and starts entering it; null when refused.
    std::function<eng::Node*(World& world, const std::string& building_id)> enter_lab;
    // Waits for the interior to leave (for the cabin: leave the controls first).
    std::function<eng::Task<void>(eng::Node* interior)> exit_interior;

    // --- building placer (world.placer) ---
    std::function<bool()> placer_valid;
    std::function<std::string()> placer_name;    // the placed building's display name
    std::function<std::string()> placer_reason;  // why the spot is refused
    std::function<void()> placer_confirm, placer_rotate, placer_cancel;
    std::function<void(const BuildingData& building)> placer_start;
    // Its placement_started and placement_ended(placed) signals.
    std::function<eng::Signal<>*()> placement_started;
    std::function<eng::Signal<bool>*()> placement_ended;

    // --- laboratory analysis, overlay chat ---
    std::function<std::string(const std::string& code)> analysis_report;  // AnalysisReport.report (BBCode)
    std::function<void(bool with_slash)> chat_toggle;                     // the overlay chat's toggle

    // --- ship ---
    // Creates the ship's cabin and starts entering it; null when refused.
    std::function<eng::Node*(World& world)> board_cabin;
    std::function<bool()> third_default;  // ShipInterior.third_default
    std::function<void(bool)> set_third_default;
    std::function<void(eng::Node* cabin)> stand_in_cockpit;
    std::function<void(eng::Node* cabin)> stand_on_enter;
    // A flight exists, or the cabin's outside view is on with the player outside the cabin.
    std::function<bool()> ship_mode;
    // Creates the travel screen (navigation mode or journey) over the planet scene.
    std::function<std::unique_ptr<eng::Node>(World& world, bool nav)> make_space_view;
    std::function<bool(eng::Node* node)> is_space_view;

    // --- session ---
    std::function<bool()> session_active;  // MultiplayerManager.active
    std::function<bool()> shared_ship;
    std::function<bool()> is_host;
    std::function<std::string()> ship_phase;
    std::function<std::string()> join_code;
    std::function<std::string()> session_name;
    std::function<std::map<int, std::string>()> players;  // peer id -> user name
    std::function<int()> own_peer_id;
    std::function<int(int peer)> ping_ms;
    std::function<void()> leave_session;
    std::function<eng::Signal<>*()> roster_changed;
    static constexpr int DEFAULT_PORT = 7777;

    // --- characters, customisation, first screen ---
    std::function<bool()> has_active_character;
    // The trip home; a refusal text, "" on success.
    std::function<eng::Task<std::string>(eng::SceneTree& tree)> go_home;
    std::function<std::unique_ptr<eng::Node>()> make_customize_screen;
    std::function<std::unique_ptr<eng::Node>()> make_main_menu;
};

HudLinks& hud_links();

}  // namespace tv
