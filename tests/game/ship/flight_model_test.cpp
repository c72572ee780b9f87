// The flight model driven one fixed step at a time: assistance and inertia, braking and energy,
// cruise and its block, the re-entry limit, stall and recovery, the automatic pilot, the wheel,
// the third-person drive, the jump visual and the floating origin.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL2/SDL_scancode.h>

#include "engine/core/input_event.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/cosmos.h"
#include "game/ship/pilot_lever.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;
// The tests give distances from the departure planet's centre in this unit: 12 R is open space,
// while 1.05 R does not count as space for in_space().
constexpr float R = Flight::R_ORIGIN;

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and each
// comparison with it fails; the clamp prevents that.
float angle_deg(const eng::Vec3& a, const eng::Vec3& b) {
    return eng::rad_to_deg(std::acos(std::clamp(glm::dot(eng::safe_normalize(a), eng::safe_normalize(b)), -1.0f, 1.0f)));
}

// A flight without a journey, stepped by direct calls instead of the tree's frames. place() resets
// only position, attitude and velocity; energy, course, levers and modes carry over, so a test
// that places the ship again sets those it depends on itself.
struct FlightModel : ::testing::Test {
    tvtest::FlightFixture fx;
    Flight* f = nullptr;
    void SetUp() override {
        f = fx.launch();
        for (auto& a : f->asteroids) a.alive = false;  // no rock decides anything unless a test says so
    }
    // Holds the same commands for n steps. It calls apply_flight() directly, so neither the
    // automatic pilot nor the wheel takes part.
    void steps(int n, double dt, bool thrust = false, bool back = false, bool retro = false, bool cruise = false) {
        fx.repeat(n, [&] { f->apply_flight(dt, {.thrust = thrust, .back = back, .retro = retro, .cruise = cruise}); });
    }
};

TEST_F(FlightModel, AssistanceDampsAndInertiaKeeps) {
    struct Case {
        bool assist;
        float below, above;
    };
    // From 200 m/s over 3 s: assisted, the ship must lose more than half its speed; unassisted, it
    // must stay within 1 of 200. The lower bound of -1 leaves the assisted case open downwards.
    // The unassisted case has to come last, since the back thruster check below continues from its
    // state.
    for (Case c : {Case{true, 100.0f, -1.0f}, Case{false, 201.0f, 199.0f}}) {
        fx.place({0, 0, 12 * R}, {0, 0, -200});
        f->energy = 100.0f;
        f->assist = c.assist;
        steps(60, 0.05);
        EXPECT_LT(f->speed(), c.below) << "assist " << c.assist;
        EXPECT_GT(f->speed(), c.above) << "assist " << c.assist;
    }
    // Without assistance the back thruster brakes 0.6 ACCEL and burns 1.5 a second.
    steps(1, 0.5, false, true);
    // The 78 is 0.6 ACCEL over half a second, which makes ACCEL 260; the energy lost is 1.5 x 0.5
    // = 0.75.
    EXPECT_NEAR(f->speed(), 200.0f - 78.0f, 0.5f);
    EXPECT_NEAR(f->energy, 100.0f - 0.75f, 0.01f);
}

TEST_F(FlightModel, AssistedThrustTurnsTheVelocityAlongTheNose) {
    // The nose points along -z after place(), so the velocity starts at right angles to it.
    fx.place({0, 0, 12 * R}, {3000, 0, 0});
    // The assistance's cap brake shares the work with the cross damping: aligned after 1.5 s.
    steps(30, 0.05, true);
    // The angle shows the sideways motion is gone, and the speed shows that the ship is flying
    // along its nose and was not merely braked.
    EXPECT_LT(angle_deg(f->velocity, f->nose()), 10.0f);
    EXPECT_GT(f->speed(), 200.0f);
}

TEST_F(FlightModel, CruiseFarOutAndBlockedNearThePlanet) {
    fx.place({0, 0, 30 * R});
    steps(40, 0.05, false, false, false, true);
    EXPECT_TRUE(f->cruise);
    EXPECT_GT(f->speed(), 3 * Flight::MAX_SPEED);
    EXPECT_LE(f->speed(), Flight::CRUISE_SPEED + 1.0f);
    steps(400, 0.05, false, false, false, true);  // held at the cruise speed, not gaining beyond it
    EXPECT_NEAR(f->speed(), Flight::CRUISE_SPEED, 1.0f);

    // Cruise is still asked for here, but at 2 R it is refused, and a single step already has to
    // reduce the speed.
    fx.place({0, 0, 2 * R}, {0, 0, -5000});
    steps(1, 0.05, false, false, false, true);
    EXPECT_FALSE(f->cruise);
    EXPECT_LT(f->speed(), 5000.0f);  // slowed toward the boost cap where cruise is blocked
}

TEST_F(FlightModel, CruiseIsBlockedNearALiveRock) {
    ASSERT_FALSE(f->asteroids.empty());
    tv::Asteroid& rock = f->asteroids.front();
    // place() adds the departure centre, so it is subtracted from the rock's position first. The
    // ship stays 4000 from the rock for both checks, and only the alive flag changes the answer.
    fx.place(rock.node.get()->position() - f->origin_pos + eng::Vec3(0, 0, 4000));
    EXPECT_FALSE(tv::AccessKey::_cruise_blocked(*f));
    rock.alive = true;
    EXPECT_TRUE(tv::AccessKey::_cruise_blocked(*f));
}

TEST_F(FlightModel, ReentryHoldsTheSpeedDown) {
    // The ship is on the +z side, so -z is straight down. With thrust held for 4 s the heat has to
    // level off at 0.9 while the speed stays under 200.
    fx.place({0, 0, 1.02f * R}, {0, 0, -900});
    steps(80, 0.05, true);
    EXPECT_GT(f->heat, 0.5f);
    EXPECT_LT(f->speed(), 200.0f);
    EXPECT_NEAR(f->heat, 0.9f, 1e-3f);
}

TEST_F(FlightModel, StallsAtEmptyEnergyUntilAQuarterIsBack) {
    fx.place({0, 0, 12 * R});
    f->assist = false;
    f->energy = 0.0f;
    steps(1, 0.05, true);
    EXPECT_TRUE(f->stalled);
    EXPECT_EQ(f->speed(), 0.0f);
    int frames = 0;
    // Thrust stays held during the whole stall, so the recovery does not depend on letting go. The
    // limit of 1000 steps, 50 s, ends the loop if the stall never clears.
    while (f->stalled && frames < 1000) {
        f->apply_flight(0.05, {.thrust = true});
        ++frames;
    }
    // A quarter of the full 100 is 25, regained at ENERGY_REGEN a second. The tolerance allows
    // about two steps of 0.05 s.
    EXPECT_NEAR(frames * 0.05, 25.0 / Flight::ENERGY_REGEN, 0.11);
    f->apply_flight(0.05, {.thrust = true});
    EXPECT_GT(f->speed(), 0.0f);
}

TEST_F(FlightModel, AutopilotLevers) {
    fx.place({0, 0, 12 * R});
    f->course = {1, 0, 0};
    f->course_lock = false;
    f->thrust_pct = 1.0f;
    fx.repeat(20, [&] { f->autopilot_step(0.05); });
    EXPECT_GT(f->speed(), 100.0f);
    f->thrust_pct = 0.0f;
    // Braking must end at exactly zero, not swing about it. The ship then has 6 s at rest to
    // finish turning onto the course.
    f->lever_brake = true;
    fx.repeat(60, [&] { f->autopilot_step(0.05); });
    EXPECT_EQ(f->speed(), 0.0f);
    f->lever_brake = false;
    fx.repeat(120, [&] { f->autopilot_step(0.05); });
    EXPECT_LT(angle_deg(f->nose(), {1, 0, 0}), 3.0f);
    // A course offset turns the course to the left seen from above.
    f->course_off = 90.0f;
    // The course is +x, and 90 degrees to the left of it, seen from above, is -z.
    EXPECT_LT(angle_deg(f->course_dir(), {0, 0, -1}), 0.01f);
}

// The automatic pilot's command takes the thrust lever as its share of full thrust, and the
// manual command that follows gets full thrust again.
TEST_F(FlightModel, ThrustLeverScalesTheAutopilotsThrustOnly) {
    struct Case {
        float lever;
        float speed;  // after one 0.05 s step from rest
    };
    // With ACCEL at 260, one step gives 13 at full lever and 6.5 at half. A lever of 0.01 would
    // give 0.13 by plain scaling, well outside the tolerance, so the expected 0 pins a dead zone
    // at the lever's low end.
    for (Case c : {Case{1.0f, Flight::ACCEL * 0.05f}, Case{0.5f, Flight::ACCEL * 0.025f}, Case{0.01f, 0.0f}}) {
        fx.place({0, 0, 12 * R});
        f->energy = 100.0f;
        f->course_lock = false;
        // With the course along the nose there is nothing to turn, and the step's speed comes from
        // thrust alone.
        f->course = f->nose();
        f->set_thrust(c.lever);
        f->autopilot_step(0.05);
        EXPECT_NEAR(f->speed(), c.speed, 0.01f) << "lever " << c.lever;
    }
    // The lever is still at 0.01 from the last case, yet the manual command must give the full 13.
    fx.place({0, 0, 12 * R});
    f->apply_flight(0.05, {.thrust = true});
    EXPECT_NEAR(f->speed(), Flight::ACCEL * 0.05f, 0.01f);
}

TEST_F(FlightModel, WheelTurnsInSpaceOnlyAndDecays) {
    fx.place({0, 0, 12 * R});
    const eng::Vec3 start = f->nose();
    f->wheel_in = {1, 0};
    fx.repeat(40, [&] { f->wheel_steer(0.05); });
    EXPECT_GT(angle_deg(start, f->nose()), 10.0f);
    EXPECT_GT(glm::cross(start, f->nose()).y, -1e-4f - 1.0f);
    EXPECT_LT(glm::cross(start, f->nose()).y, 0.0f);  // turned right
    // The wheel takes the course along with the nose and releases the lock; otherwise the
    // automatic pilot would turn the ship back afterwards.
    EXPECT_LT(angle_deg(f->course, f->nose()), 0.05f);
    EXPECT_FALSE(f->course_lock);
    f->wheel_in = {0, 0};
    // After release the smoothed input must reach exactly zero within 10 s, not just approach it,
    // so the nose can be compared for equality.
    fx.repeat(200, [&] { f->wheel_steer(0.05); });
    eng::Vec3 settled = f->nose();
    fx.repeat(10, [&] { f->wheel_steer(0.05); });
    EXPECT_EQ(settled, f->nose());
    EXPECT_EQ(f->wheel_smooth, eng::Vec2(0.0f));

    // Below the space limit the same wheel input must leave the nose exactly where it was.
    fx.place({0, 0, 1.05f * R});
    f->wheel_in = {1, 0};
    const eng::Vec3 low = f->nose();
    fx.repeat(20, [&] { f->wheel_steer(0.05); });
    EXPECT_EQ(low, f->nose());
    EXPECT_FALSE(f->in_space());
}

TEST_F(FlightModel, ThirdPersonDriveAndSteer) {
    fx.place({0, 0, 12 * R});
    f->enable_chase();
    ASSERT_NE(f->lever, nullptr);
    EXPECT_EQ(f->lever->mode, "COSMOS");
    EXPECT_FLOAT_EQ(Flight::throttle_speed(0.25f), 375.0f);
    f->set_throttle(0.25f);
    f->energy = 40.0f;
    fx.repeat(60, [&] { tv::AccessKey::_third_drive(*f, 0.05); });
    EXPECT_NEAR(f->speed(), 375.0f, 1.0f);
    // The third-person drive spends no energy here: it fills up from 40 to 100 within the 3 s.
    EXPECT_EQ(f->energy, 100.0f);
    f->set_throttle(1.0f);
    // Full throttle close to the planet: the drive must bring 2000 down to MAX_SPEED at most.
    fx.place({0, 0, 1.1f * R}, {0, 0, -2000});
    fx.repeat(60, [&] { tv::AccessKey::_third_drive(*f, 0.05); });
    EXPECT_LE(f->speed(), Flight::MAX_SPEED + 1.0f);

    f->course_lock = true;
    const eng::Vec3 before = f->nose();
    f->third_steer({0, 100});
    EXPECT_FALSE(f->course_lock);
    EXPECT_GT(f->nose().y, before.y);  // moving the mouse down raises the nose
    // The lever's signal sets the throttle; the wheel moves it by 0.05.
    f->lever->set_value(0.6f);
    EXPECT_FLOAT_EQ(f->throttle, 0.6f);
    eng::InputEvent wheel;
    wheel.type = eng::InputEvent::Type::MouseWheel;
    // One notch down takes 0.05 off the 0.6 set through the lever. The lever must follow to 0.55
    // as well, so the two stay in step whichever of them is moved.
    wheel.wheel = -1;
    f->unhandled_input(wheel);
    EXPECT_NEAR(f->throttle, 0.55f, 1e-5f);
    EXPECT_NEAR(f->lever->value, 0.55f, 1e-5f);
}

TEST_F(FlightModel, KeysToggleModesAndBrake) {
    struct Case {
        int key;
        std::string message_start;
    };
    fx.place({0, 0, 12 * R}, {0, 0, -300});
    // The empty text for V matches any message; that key's effect is checked after the loop
    // through chase and the visible model.
    for (const Case& c : {Case{SDL_SCANCODE_M, "Vol manuel activé"}, Case{SDL_SCANCODE_G, "Assistance de vol désactivée"},
                          Case{SDL_SCANCODE_V, ""}}) {
        eng::InputEvent key;
        key.type = eng::InputEvent::Type::Key;
        key.physical = c.key;
        key.pressed = true;
        f->message.clear();
        f->unhandled_input(key);
        EXPECT_TRUE(key.handled);
        EXPECT_EQ(f->message.rfind(c.message_start, 0), 0u) << f->message;
    }
    EXPECT_TRUE(f->manual);
    EXPECT_FALSE(f->assist);
    EXPECT_TRUE(f->chase);
    EXPECT_TRUE(f->model->visible());
    eng::InputEvent x;
    x.type = eng::InputEvent::Type::Key;
    x.physical = SDL_SCANCODE_X;
    x.pressed = true;
    f->unhandled_input(x);
    // One press takes the speed from 300 to 180, that is 0.6 of it, without a time step.
    EXPECT_NEAR(f->speed(), 180.0f, 1e-3f);
}

TEST_F(FlightModel, RecenterKeepsRelativeAndAbsolutePositions) {
    fx.place({0, 0, 3 * R});
    f->target_pos = f->ship->position() + eng::Vec3(10000, 0, 0);
    // Ship and target move together past the recentring distance, so their offset is kept while
    // the departure planet is left behind.
    const eng::Vec3 shift(1.5f * Flight::RECENTER_DIST, 0, 0);
    f->ship->set_position(f->ship->position() + shift);
    f->target_pos += shift;
    const eng::Vec3 ship_at = f->ship->position();
    const eng::Vec3 to_target = f->target_pos - ship_at, to_centre = f->origin_pos - ship_at;
    const eng::DVec3 abs_before = f->abs_pos();
    ASSERT_FALSE(f->asteroids.empty());
    const eng::Vec3 to_rock = f->asteroids[0].node.get()->position() - ship_at;
    const eng::Vec3 planet_offset = f->planet_nodes[0].get()->position() - ship_at;
    EXPECT_TRUE(f->recenter());
    // The ship ends at the origin, so each object's new position must equal its old offset from
    // the ship. The absolute position stays the same because abs_off takes up what the scene
    // coordinates lose.
    EXPECT_LT(glm::length(f->ship->position()), 0.01f);
    EXPECT_LT(glm::length(f->target_pos - to_target), 0.01f);
    EXPECT_LT(glm::length(f->origin_pos - to_centre), 0.01f);
    EXPECT_LT(glm::length(abs_before - f->abs_pos()), 1.0);
    EXPECT_EQ(f->abs_pos() - f->abs_vec(), eng::DVec3(f->ship->position()));
    EXPECT_LT(glm::length(f->asteroids[0].node.get()->position() - to_rock), 0.01f);
    EXPECT_LT(glm::length(f->planet_nodes[0].get()->position() - planet_offset), 0.01f);
    EXPECT_EQ(f->cosmos->position(), eng::Vec3(0.0f));  // the backdrop stays
    EXPECT_FALSE(f->recenter());
}

// At the centre the direction to the planet has no length, and the zero course has none either.
// Plain normalising would give NaN, which velocity and attitude would carry into later steps and
// recenter() into the absolute offset.
TEST_F(FlightModel, ShipAtAPlanetCentreStaysFinite) {
    fx.place({0, 0, 0});
    f->course = eng::Vec3(0.0f);
    f->course_lock = false;
    tv::SkyInfo s = f->sky();
    EXPECT_EQ(s.up, eng::Vec3(0.0f));
    fx.repeat(10, [&] { f->autopilot_step(0.05); });
    fx.repeat(10, [&] { f->apply_flight(0.05, {.thrust = true, .cruise = true}); });
    f->ship->set_position({30000, 0, 0});
    f->recenter();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(f->abs_off[i]));
        EXPECT_TRUE(std::isfinite(f->nose()[i]));
        EXPECT_TRUE(std::isfinite(f->velocity[i]));
    }
}

// A journey of 100 s with 10 s left, in place before the launch so that the flight takes planet 5
// as its destination.
struct FlightJump : ::testing::Test {
    tvtest::FlightFixture fx;
    Flight* f = nullptr;
    void SetUp() override {
        fx.universe->planet_id = 5;
        fx.universe->journey = {{"in_transit", true}, {"to_planet_id", 5}, {"duration_seconds", 100},
                                {"local_arrival", fx.now + 10.0}};
        f = fx.launch();
        f->enable_chase();
    }
};

TEST_F(FlightJump, StartsFarOutAndEndsInOrbitWhenTheTimeIsOver) {
    ASSERT_EQ(f->to_id, 5);
    f->ship->set_position(f->target_pos + eng::Vec3(0, 0, 300000));
    EXPECT_TRUE(f->warp_step(0.05));
    EXPECT_TRUE(f->warp);
    EXPECT_EQ(f->message.rfind("SAUT vers", 0), 0u);
    // The journey's end is read from the fixture's clock, so it has to advance with each step. 200
    // steps of 0.05 s cover the 10 s left and also bound the loop.
    for (int i = 0; i < 200 && f->warp; ++i) {
        fx.now += 0.05;
        f->warp_step(0.05);
    }
    EXPECT_FALSE(f->warp);
    float d = glm::length(f->ship->position() - f->target_pos);
    // The jump ends beside the planet, not at its centre: 2.2 radii out, at a slow 80.
    EXPECT_NEAR(d, 2.2f * Flight::R_TARGET, 100.0f);
    EXPECT_NEAR(f->speed(), 80.0f, 1e-3f);
    EXPECT_EQ(f->message.rfind("Sortie de saut", 0), 0u);
}

// Each half changes one condition of the jump that starts in the test above: first the distance,
// 60000 instead of 300000 with 10 s left, then the time, 3 s left at the full distance.
TEST_F(FlightJump, NoJumpNearTheDestinationOrWithLittleTimeLeft) {
    f->ship->set_position(f->target_pos + eng::Vec3(0, 0, 60000));
    EXPECT_FALSE(f->warp_step(0.05));
    f->ship->set_position(f->target_pos + eng::Vec3(0, 0, 300000));
    fx.now += 7.0;
    EXPECT_FALSE(f->warp_step(0.05));
}

}  // namespace
