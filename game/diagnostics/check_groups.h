#pragma once
// The self-check's groups, each run by the driver in its place of the fixed order.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace tv {

class Flight;
class Hud;
class MultiplayerManager;
class SelfTest;
class ShipInterior;
class World;

// A generated world that can be walked, the claims group, then one object through the whole road
// of play: scan, identification, gathering, crafting, building the laboratory, saving and loading.
eng::Task<void> run_smoke_block(SelfTest& t);
// The character's land claim and its building rule (run inside the smoke block).
eng::Task<void> run_claims_group(SelfTest& t);
eng::Task<void> run_resource_spawn_group(SelfTest& t);
// Empty service replies, a manifest's terrain and points, the parked ship, the pause menu, then
// the cabin through the pause menu.
eng::Task<void> run_universe_group(SelfTest& t);
// Inside the cabin the universe group boarded: standing, aiming, the console, the engines, the
// lift-off, then the flight from the cockpit through to the landing; it leaves through the airlock.
eng::Task<void> run_cockpit_group(SelfTest& t, World& world);
// The two checks of the cabin's front window in a phase of the flight.
eng::Task<void> _window_check(SelfTest& t, eng::Ref<ShipInterior> cabin, std::string phase_name);
// The shared wheel of a crewed ship on a ship state of its own (one pilot, only the pilot turns it).
void run_shared_wheel_checks(SelfTest& t);
// Waits (up to 6 s of frames) until the cabin has finished entering.
eng::Task<void> entered(eng::Ref<ShipInterior> cabin);
// Waits (up to 6 s of frames) until no room is current: a way out has finished.
eng::Task<void> left_interior();
// The journey screen from the HUD: its orbit after the lift-off, its buttons, its closing.
eng::Task<void> run_journey_screen_checks(SelfTest& t, World& world, Hud& hud);
// The cabin's navigation terminal: opening, nothing when aiming at nothing, the orbit view.
eng::Task<void> run_nav_terminal_checks(SelfTest& t, ShipInterior& cabin);
// The galaxy map's density and next step, a navigation screen during a journey, the wall screen.
eng::Task<void> run_travel_screen_checks(SelfTest& t, World& world, ShipInterior& cabin);
// The ways out of the ship that close the interface group.
eng::Task<void> run_ship_exit_checks(SelfTest& t);
// Boards through the HUD and waits out the entry's fades; null when refused.
eng::Task<ShipInterior*> board_and_settle(Hud& hud);
// The outside view of the ship, its hover, the climb and the third-person flight (ship exit group).
eng::Task<void> run_ship_third_checks(SelfTest& t, World& world, Hud& hud);
// The appearance service's rules, the astronaut dressed by a look, the companion.
eng::Task<void> run_look_group(SelfTest& t);
// An appearance change made offline, its upload body and the service's replies.
eng::Task<void> run_appearance_sync_group(SelfTest& t);
// Creature modes, night hostility, the repel, the active limit, chunks, the knock-out.
eng::Task<void> run_creature_group(SelfTest& t);
// The HUD's chat panel with canned replies: signed out, unread count, duplicates, 429 (8 checks).
eng::Task<void> run_chat_group(SelfTest& t);
// The kit of modular base pieces: records, models, snapping, placing, saving, chunk reloads, doors.
eng::Task<void> run_base_group(SelfTest& t);
// Inside the smoke block's laboratory: first-person entry, the save made inside, the stations, the
// analysis, crafting at the bench with the laboratory's storage, the storage itself and the exit.
eng::Task<void> run_lab_group(SelfTest& t);
// Prints "--- cohérence : <label> ---", the audit's problems, then its checks.
eng::Task<void> run_coherence_group(SelfTest& t, std::string label);
// Lays the packaged server snapshot over the catalogues, runs the coherence group on it and puts
// the bag back.
eng::Task<void> run_snapshot_coherence_group(SelfTest& t);
// The nature packs, then the chunked world: seams, determinism, seeded content and its cache, regrowth, streaming.
eng::Task<void> run_chunk_group(SelfTest& t);
// The galaxy cache on a cache object and file of its own.
eng::Task<void> run_galaxy_group(SelfTest& t);
// A session hosted on the loopback address, its chat and avatar, then the shared ship.
eng::Task<void> run_multiplayer_group(SelfTest& t);
// Inside the multiplayer group (dedicated_checks.cpp): the slash commands with the made-up
// player 7 "Bobette" in the roster, then the dedicated-server sub-group.
void session_command_checks(SelfTest& t, MultiplayerManager& mm, const std::vector<std::string>& system_lines);
eng::Task<void> dedicated_checks(SelfTest& t, MultiplayerManager& mm);
// The claims group's check of a dedicated server's zone rule.
void claims_server_check(SelfTest& t);
// The web service client against the local service; SKIP when none answers.
eng::Task<void> run_network_group(SelfTest& t);
// The local service's address for the network group: TV_SERVICE_URL, else the default local one.
std::string local_service_url();
// Versions, digests and the update offer; the version check and download only when online.
eng::Task<void> run_update_group(SelfTest& t);
// The main menu at four screen sizes: nothing off screen, touch targets, the multiplayer sheet.
eng::Task<void> run_menu_layout_group(SelfTest& t);
// Built-in catalogues, the content cache, service content laid over them, effects and locks.
eng::Task<void> run_content_group(SelfTest& t);

// Story mode on and off: its save, the network guard, the local world, a new game starting blank.
eng::Task<void> run_story_group(SelfTest& t);

// The touch stick's curve and run threshold, the interface scale and the safe-area insets (7 checks).
eng::Task<void> run_touch_group(SelfTest& t);
// The HUD's panels, the codex, inventory and quest panels and the rules behind them (58 checks).
// The ship exit checks that close the interface group wait for the ship.
eng::Task<void> run_interface_group(SelfTest& t);

// The flight model one step at a time on the cockpit group's flight: assistance and inertia,
// reverse thrust, cruise and its cut, re-entry, the journey's minimum time, the floating origin and
// the distance units.
eng::Task<void> run_flight_physics_checks(SelfTest& t, Flight& f);

}  // namespace tv
