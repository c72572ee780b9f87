// The flight physics checks: the flight model driven one step at a time on the cockpit group's
// flight, without waiting for frames.
#include <cmath>

#include "engine/core/format.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Each step is 0.05 s of flight, so 40 steps are 2 s, 60 are 3 s and 80 are 4 s. The inputs are
// held for the whole run.
void steps(Flight& f, int n, bool thrust, bool back, bool cruise_req) {
    for (int i = 0; i < n; ++i) f.apply_flight(0.05, {.thrust = thrust, .back = back, .cruise = cruise_req});
}

// The ship at the departure centre + (0, 0, radii departure radii), nose along -z.
void place(Flight& f, float radii) {
    f.ship->set_position(f.origin_pos + eng::Vec3(0.0f, 0.0f, radii * Flight::R_ORIGIN));
    // The identity basis points the nose at the planet, since the ship sits on its +z side: thrust
    // from here leads down. The velocity is not touched, so callers set it themselves when it
    // matters.
    f.ship->set_basis(eng::Mat3(1.0f));
}

// Five centimetres of slack for the rounding of float positions.
bool near(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(a - b) < 0.05f; }

}  // namespace

// Each part sets the position, velocity and assist it needs on the one shared flight, but some
// rely on the part before, so mind the order when moving them.
eng::Task<void> run_flight_physics_checks(SelfTest& t, Flight& f) {
    SelfTest::print_line("--- physique de vol ---");
    f.to_id = 0;
    f.reset_ship();
    place(f, 12.0f);
    f.energy = 100.0f;
    f.assist = true;
    f.velocity = f.nose() * 200.0f;
    // With no input at all, the assist alone must take more than half of the 200 m/s away within 3
    // s.
    steps(f, 60, false, false, false);
    t.check(f.speed() < 100.0f, eng::format("assistance ON : la vitesse est amortie (%.0f m/s)", f.speed()));

    // The same start speed and idle inputs with the assist off: losing more than 1 m/s would mean
    // that something still brakes the ship.
    f.assist = false;
    f.velocity = f.nose() * 200.0f;
    steps(f, 60, false, false, false);
    t.check(std::abs(f.speed() - 200.0f) < 1.0f, eng::format("assistance OFF : inertie pure (%.0f m/s)", f.speed()));
    // The assist is still off here, so the loss of speed comes from the reverse thrust alone. One
    // step of half a second must take off more than 10 m/s.
    f.apply_flight(0.5, {.back = true});
    t.check(f.speed() < 190.0f && f.energy < 100.0f, "rétropoussée : freine et consomme de l'énergie");
    f.assist = true;

    f.velocity = eng::Vec3(0.0f);
    f.energy = 100.0f;
    place(f, 30.0f);
    // Asteroids are taken out of play so that none can disturb the straight cruise run.
    for (Asteroid& a : f.asteroids) a.alive = false;
    steps(f, 40, false, false, true);
    t.check(f.cruise && f.speed() > 3.0f * Flight::MAX_SPEED,
            eng::format("croisière : vitesse élevée (%.0f m/s)", f.speed()));
    // Only the position changes: the ship keeps its cruise speed and the cruise request stays on,
    // so being near the planet must win over the input within one step.
    place(f, 2.0f);
    steps(f, 1, false, false, true);
    t.check(!f.cruise, "croisière : coupée automatiquement près d'une planète");

    // Two percent of a radius above the surface, nose down at 900 m/s with the thrust held for 4
    // s: the air must win over the engine and heat the ship.
    place(f, 1.02f);
    f.velocity = f.nose() * 900.0f;
    steps(f, 80, true, false, false);
    t.check(f.heat > 0.5f && f.speed() < 200.0f,
            eng::format("rentrée atmosphérique : vitesse limitée (%.0f m/s)", f.speed()));

    // The service's minimum journey time holds even after a fast cruise to the destination.
    if (UniverseManager* um = UniverseManager::get()) {
        // The real journey and planet are kept and put back at the end of this block. Leaving it
        // early would strand the game in the made-up journey.
        const eng::Variant journey = um->journey;
        const int planet = um->planet_id;
        f.velocity = eng::Vec3(0.0f);
        f.to_id = 999;
        f.target_pos = f.origin_pos + eng::Vec3(300000.0f, 0.0f, 0.0f);
        // In space the ship has already arrived, two target radii from planet 999, but the
        // journey's arrival time is still 120 s away. So the answer must be "wait", with landing
        // refused.
        f.ship->set_position(f.target_pos + eng::Vec3(0.0f, 0.0f, 2.0f * Flight::R_TARGET));
        um->journey = {{"in_transit", true}, {"local_arrival", unix_time_now() + 120.0}, {"to_planet_id", 999},
                       {"duration_seconds", 300}};
        um->planet_id = 998;
        steps(f, 1, false, false, true);
        t.check(f.arrival() == "wait" && !f.can_land(),
                eng::format("durée minimale du voyage : attente en orbite (« %s »)", f.arrival().c_str()));
        um->journey = journey;
        um->planet_id = planet;
        f.to_id = 0;
    }

    place(f, 3.0f);
    f.velocity = eng::Vec3(0.0f);
    f.target_pos = f.ship->position() + eng::Vec3(10000.0f, 0.0f, 0.0f);
    // Ship and target move by the same amount, which takes the ship past the recentring distance
    // while the 10000 between them stays.
    const eng::Vec3 shift(1.5f * Flight::RECENTER_DIST, 0.0f, 0.0f);
    f.ship->set_position(f.ship->position() + shift);
    f.target_pos += shift;
    const eng::Vec3 ship_at = f.ship->position();
    // The offsets are measured before recenter(), which puts the ship at zero. Afterwards each
    // position must equal its offset: the target ends at (10000, 0, 0).
    const eng::Vec3 to_target = f.target_pos - ship_at, to_centre = f.origin_pos - ship_at;
    const eng::DVec3 absolute = f.abs_pos();
    eng::MeshInstance3D* rock = f.asteroids.empty() ? nullptr : f.asteroids.front().node.get();
    const eng::Vec3 to_rock = rock ? rock->position() - ship_at : eng::Vec3(0.0f);
    t.check(f.recenter(), "origine flottante : recentrage effectué");
    t.check(glm::length(f.ship->position()) < 0.01f && near(f.target_pos, to_target) && near(f.origin_pos, to_centre),
            "origine flottante : positions relatives conservées");
    t.check(glm::length(f.abs_pos() - absolute) < 1.0, "origine flottante : position absolue conservée");
    if (rock) t.check(near(rock->position(), to_rock), "origine flottante : les astéroïdes suivent le décalage");

    // Below a kilometre come whole metres, then kilometres with one decimal, then megametres with
    // two: 2500000 / 1000000 gives 2.50 Mm.
    t.check(Flight::fmt_dist(500.0) == "500 m" && Flight::fmt_dist(12500.0) == "12.5 km" &&
                Flight::fmt_dist(2500000.0) == "2.50 Mm",
            "distances lisibles : 500 m, 12.5 km, 2.50 Mm");
    f.reset_ship();
    f.velocity = eng::Vec3(0.0f);
    co_return;
}

}  // namespace tv
