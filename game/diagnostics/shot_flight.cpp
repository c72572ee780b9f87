/*
 * Takes a cabin from engine start to open space in one coroutine, asking the reference for the
 * cabin again after the waits because it may be gone by then.
 */
#include "game/diagnostics/shot_flight.h"

#include "engine/core/scene_tree.h"
#include "game/interior/fps_body.h"
#include "game/ship/flight.h"
#include "game/ship/ship_interior.h"

namespace tv {

namespace {

constexpr bool ALWAYS = true;  // the staging goes on if the game is paused

}  // namespace

eng::Task<void> stage_flight_shot(eng::Ref<ShipInterior> cabin) {
    if (ShipInterior* c = cabin.get()) c->start(c->init_engines());
    co_await eng::wait(2.5, ALWAYS);
    if (!cabin.get()) co_return;
    co_await cabin.get()->takeoff();
    co_await eng::wait(2.0, ALWAYS);
    ShipInterior* c = cabin.get();
    if (!c) co_return;
    // Without a flight the move is skipped and the staging goes on.
    if (Flight* f = c->flight.get()) f->ship->set_position({0.0f, 0.0f, 3.4f * Flight::R_ORIGIN});
    co_await eng::wait(2.5, ALWAYS);
    c = cabin.get();
    if (!c) co_return;
    if (FpsBody* walker = c->body.get()) walker->set_global_position(c->global_position() + eng::Vec3(0.0f, 0.1f, -1.0f));
    co_await eng::wait(1.0, ALWAYS);
}

}  // namespace tv
