// The host step between the shared ship's state and the host's flight.
#include <gtest/gtest.h>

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

}  // namespace
