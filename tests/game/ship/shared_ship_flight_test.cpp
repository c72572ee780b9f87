// The host step between the shared ship's state and the host's flight, and a crew member's
// following flight, which takes the host ship's place from that state.
#include <gtest/gtest.h>

#include <limits>

#include "game/ship/shared_ship.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

TEST(SharedShipFlight, HostStepCouplesTheStateWithTheFlight) {
    tvtest::FlightFixture fx;
    tv::Flight* flight = fx.launch();
    fx.place({10.0f, 20.0f, 30.0f}, {1.0f, 2.0f, 3.0f});
    auto* ship = fx.tree.root()->add_new_child<tv::SharedShip>();
    bool in_cabin = true;
    ship->host_in_cabin = [&] { return in_cabin; };
    tv::ShipState& s = ship->ship_state;
    s.thrust = 0.7;
    s.brake = true;
    s.cruise = true;
    s.assist = false;
    s.course_off = -35.0;
    s.course_lock = true;
    s.manual_pilot = 1;
    s.wheel_pilot = 2;
    s.wheel_x = 0.5;
    s.wheel_y = -0.25;
    s.engines = true;
    flight->course_lock = false;
    ship->host_step(0.016);
    EXPECT_EQ(s.phase, "flight");
    EXPECT_EQ(s.abs_pos, flight->abs_pos());
    EXPECT_EQ(s.velocity, eng::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(flight->thrust_pct, 0.7f);
    EXPECT_TRUE(flight->lever_brake && flight->lever_cruise && !flight->assist);
    EXPECT_FLOAT_EQ(flight->course_off, -35.0f);
    EXPECT_TRUE(flight->course_lock);
    EXPECT_FALSE(s.course_lock);  // a one-shot request
    EXPECT_TRUE(flight->manual);
    EXPECT_EQ(flight->wheel_in, eng::Vec2(0.5f, -0.25f));
    // The wheel let go, another pilot: no wheel input, no manual flight for the host.
    s.wheel_pilot = 0;
    s.manual_pilot = 2;
    flight->descent = true;
    ship->host_step(0.016);
    EXPECT_EQ(s.phase, "descent");
    EXPECT_EQ(flight->wheel_in, eng::Vec2(0.0f));
    EXPECT_FALSE(flight->manual);
    // The host's flight is over (the host left the cabin): the ship is back on the ground.
    in_cabin = false;
    s.wheel_pilot = 3;
    ship->host_step(0.016);
    EXPECT_EQ(s.phase, "ground");
    EXPECT_FALSE(s.engines);
    EXPECT_EQ(s.wheel_pilot, 0);
    EXPECT_EQ(s.manual_pilot, 0);
}

TEST(SharedShipFlight, AFollowingFlightTakesTheHostShipsPlaceThenEasesTowardIt) {
    tvtest::FlightFixture fx;
    auto* shared = fx.tree.root()->add_new_child<tv::SharedShip>();
    tv::Flight* f = fx.launch([](tv::Flight& flight) { flight.replica = true; });
    tv::ShipState& s = shared->ship_state;
    // Far out, a quarter metre that a single float would lose.
    s.abs_pos = f->abs_vec() + eng::DVec3(400000.25, 12.0, -3.0);
    s.quat = glm::angleAxis(0.5f, eng::Vec3(0.0f, 1.0f, 0.0f));
    s.velocity = {5.0f, 0.0f, 0.0f};
    s.thrust = 0.6;
    s.brake = true;
    s.course_off = 15.0;
    s.phase = "descent";
    f->manual = true;
    f->process(1.0 / 60.0);
    EXPECT_NEAR(f->abs_pos().x, 400000.25, 0.01);
    EXPECT_NEAR(f->abs_pos().y, 12.0, 0.01);
    EXPECT_LT(glm::length(f->ship->position()), tv::Flight::RECENTER_DIST);  // recentred after the jump
    EXPECT_NEAR(std::abs(glm::dot(glm::quat_cast(f->ship->basis()), s.quat)), 1.0f, 1e-4f);
    EXPECT_EQ(f->velocity, s.velocity);
    EXPECT_FLOAT_EQ(f->thrust_pct, 0.6f);
    EXPECT_TRUE(f->lever_brake);
    EXPECT_FLOAT_EQ(f->course_off, 15.0f);
    EXPECT_FALSE(f->manual);
    EXPECT_TRUE(f->descent);

    // Later steps ease toward the host by clamp(8 dt, 0, 1) of the way.
    const double before = f->abs_pos().x;
    s.abs_pos.x += 60.0;
    f->process(1.0 / 60.0);
    EXPECT_NEAR(f->abs_pos().x - before, 60.0 * 8.0 / 60.0, 0.01);
    f->process(1.0);
    EXPECT_NEAR(f->abs_pos().x, s.abs_pos.x, 0.01);

    // An attitude that is not a unit quaternion still gives an orthonormal basis; a place that is
    // not finite leaves the ship where it is.
    s.quat = eng::Quat(2.0f, 0.0f, 0.0f, 0.0f);
    const eng::DVec3 kept = f->abs_pos();
    s.abs_pos.x = std::numeric_limits<double>::infinity();
    f->process(1.0);
    EXPECT_EQ(f->abs_pos(), kept);
    const eng::Mat3 b = f->ship->basis();
    EXPECT_NEAR(glm::length(b[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(b[0], b[1]), 0.0f, 1e-4f);
}

}  // namespace
