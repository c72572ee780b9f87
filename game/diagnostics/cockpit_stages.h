#pragma once
// The cockpit group's stages after the lift-off, each in a file of its own, and what they share:
// the one cabin and the one flight they all use, the boarding point the player must come back to,
// and the universe's journey, planet and manifest put back after the arrival checks.
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace tv {

class Flight;
class SelfTest;
class ShipInterior;
class World;

struct CockpitRun {
    SelfTest& t;
    World& world;
    eng::Ref<ShipInterior> cabin;
    eng::Vec3 boarding{0.0f};
    eng::Variant journey = eng::Variant::object();
    eng::Variant manifest = eng::Variant::object();
    int planet_id = 0;
    eng::Ref<Flight> flight;

    // The stages go on only while both still exist.
    bool alive() const { return cabin.get() && flight.get(); }
};

// The cabin is flown standing: no seat on the walker, no way to sit down in the cabin.
template <class Walker, class Cabin>
constexpr bool flown_standing = !requires(Walker w) { w.seated; } && !requires(Cabin c) { c.sit(); } &&
                                !requires(Cabin c) { c.stand_up(); } && !requires(Cabin c) { c.seat_interact(); };

// The universe's clock (the system's unix time unless a test set another), as journeys are timed.
double unix_time_now();

// Takes the flight the lift-off started, then a push on the thrust with the wheel held; false
// when no flight came.
eng::Task<bool> run_cockpit_takeoff_checks(CockpitRun& run);
// The autopilot and the console's buttons, assistance, the automatic approach, a new target, the
// crew's places, the ramp in flight, the parked ship's model and the choice of ship.
eng::Task<void> run_cockpit_console_checks(CockpitRun& run);
// The side windows, the thrust step, a walk while the ship flies on, the brake and the window
// high in the atmosphere.
eng::Task<void> run_cockpit_cabin_checks(CockpitRun& run);
// What the player sees out of the cockpit in space: the window, stars, planets, sun, belt, the
// display on the glass, the turn hints, the radar and the display's place on screen.
eng::Task<void> run_cosmos_checks(SelfTest& t, ShipInterior& cabin, Flight& f);
// Stars in orbit, the thrust handle and the wheel held, the wheel inert in the atmosphere.
eng::Task<void> run_cockpit_held_checks(CockpitRun& run);
// The window in cruise, the chase view and hull damage.
eng::Task<void> run_cockpit_hull_checks(CockpitRun& run);
// Landing in orbit, heading and arrival rules, the flight physics, anomalies, the guided descent
// to touchdown, then back to the cockpit and out through the airlock.
eng::Task<void> run_cockpit_arrival_checks(CockpitRun& run);

}  // namespace tv
