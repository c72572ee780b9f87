#include "game/diagnostics/capture_stagings.h"
#include "game/diagnostics/space_shot.h"

#include "engine/core/object.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/scanner/scanner.h"
#include "game/ship/flight.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace tv {

namespace {

// The capture's timers count while the game is paused, as the rest of the run does.
constexpr bool ALWAYS = true;
// The flight frame's origin is the departure planet's centre until the ship moves off.
constexpr float FLIGHT_DISTANCE_IN_RADII = 3.4f;

// Boards the parked ship straight into its cabin (no outside view first).
ShipInterior* board_cabin(Hud* hud) {
    ShipInterior::third_default = false;
    return hud ? dynamic_cast<ShipInterior*>(hud->board_ship()) : nullptr;
}

void place_walker(ShipInterior* cabin) {
    if (!cabin) return;
    if (FpsBody* walker = cabin->body.get())
        walker->set_global_position(cabin->global_position() + eng::Vec3(0.0f, CAPTURE_WALKER_UP, CAPTURE_WALKER_AHEAD));
}

// The cabin takes off and the ship is moved off into space; the walker stands at the cockpit.
eng::Task<void> fly_cabin(eng::Ref<ShipInterior> cabin) {
    co_await eng::wait(2.0, ALWAYS);
    // The engines take their 1.4 s within the next wait.
    if (ShipInterior* c = cabin.get()) c->start(c->init_engines());
    co_await eng::wait(2.5, ALWAYS);
    if (ShipInterior* c = cabin.get()) co_await c->takeoff();
    co_await eng::wait(2.0, ALWAYS);
    if (ShipInterior* c = cabin.get())
        if (Flight* flight = c->flight.get(); flight && flight->ship)
            flight->ship->set_position({0.0f, 0.0f, FLIGHT_DISTANCE_IN_RADII * Flight::R_ORIGIN});
    co_await eng::wait(2.5, ALWAYS);
    place_walker(cabin.get());
    co_await eng::wait(1.0, ALWAYS);
}

}  // namespace

eng::Task<void> stage_cockpit(Hud* hud) {
    eng::Ref<ShipInterior> cabin = board_cabin(hud);
    co_await eng::wait(3.0, ALWAYS);
    place_walker(cabin.get());
    co_await eng::wait(1.0, ALWAYS);
}

eng::Task<void> stage_flight(Hud* hud) { co_await fly_cabin(board_cabin(hud)); }

eng::Task<void> stage_nav(Hud* hud) {
    eng::Ref<ShipInterior> cabin = board_cabin(hud);
    co_await fly_cabin(cabin);
    if (ShipInterior* c = cabin.get()) c->open_nav();
    co_await eng::wait(1.5, ALWAYS);
}

eng::Task<void> stage_space(Hud* hud) { co_await stage_space_shot(hud); }

eng::Task<void> stage_pulse(World* world) {
    if (PlayerController* player = world ? world->player.get() : nullptr; player && player->scanner)
        player->scanner->pulse();
    co_await eng::wait(0.7, ALWAYS);
}

}  // namespace tv
