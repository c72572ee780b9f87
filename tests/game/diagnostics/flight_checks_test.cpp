// The flight physics checks on a flight of their own: every line holds, in its order, the flight
// is left at its start and the universe's journey and planet are put back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

TEST(FlightPhysicsChecks, EveryLineHoldsAndTheShipIsBackAtItsStart) {
    tvtest::FlightFixture fx;
    tv::Flight* f = fx.launch();
    ASSERT_FALSE(f->asteroids.empty());
    const eng::Variant journey = {{"in_transit", false}, {"to_planet_id", 5}};
    fx.universe->journey = journey;
    fx.universe->planet_id = 5;
    auto* node = fx.tree.root()->add_new_child<tv::SelfTest>(std::vector<tv::SelfTestGroup>{});
    testing::internal::CaptureStdout();
    node->start(tv::run_flight_physics_checks(*node, *f));
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "--- physique de vol ---");
    EXPECT_NE(lines[7].find("durée minimale du voyage"), std::string::npos) << lines[7];
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("  OK   ", 0), 0u) << lines[i];
    EXPECT_EQ(node->fails, 0);
    EXPECT_EQ(f->speed(), 0.0f);
    EXPECT_EQ(fx.universe->journey, journey);
    EXPECT_EQ(fx.universe->planet_id, 5);
    EXPECT_EQ(f->to_id, 0);
    EXPECT_NEAR(glm::length(f->ship->position() - f->origin_pos), tv::Flight::R_ORIGIN + 60.0f, 0.01f);
}

}  // namespace
