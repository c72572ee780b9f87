// Pictures of the outside view for the eye (test-output/travel/), drawn headless at the window's
// size: the parked ship from its orbit camera, a low hover raising dust with the lever shown
// (locked below 150 m), and the chase camera of the space flight just past the climb.
#include <gtest/gtest.h>

#include "engine/scene/cpu_particles_3d.h"
#include "game/world/day_night.h"
#include "tests/game/ship/ship_third_fixture.h"
#include "tests/support/headless_app.h"

namespace {

TEST(ShipThirdPictures, OutsideHoverAndTheChaseAfterTheClimb) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::ThirdScene s;
    if (auto* dn = s.world->day_night.get()) {
        dn->time = 0.4;
        dn->apply(true);
    }
    ASSERT_NE(s.board(), nullptr);
    tv::ShipThird& view = s.view();
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) app->step_frame(s.tree, 1.0 / 30.0);
    };
    auto shoot = [&](const char* name, int n) {
        frames(n);
        EXPECT_TRUE(tvtest::save_frame(*app, "travel", name));
    };
    view.yaw += 0.7f;  // a three-quarter view from behind the ship
    shoot("ship_outside", 20);

    s.start_hover();
    ASSERT_TRUE(view.hover);
    view.test_input = {0.45f, 0.0f};
    frames(40);
    view.test_input = {0.0f, 0.0f};
    shoot("ship_hover", 12);
    EXPECT_LT(view.hover_h, 14.0f) << "low enough to raise dust";
    EXPECT_TRUE(view.dust() && view.dust()->emitting());
    EXPECT_TRUE(view.lever->visible());

    eng::Vec3 p = s.ship().global_position();
    p.y = s.ground_under(p) + tv::ShipThird::SPACE_ALT + 5.0f;
    s.ship().set_global_position(p);
    view.hv = {0.0f, 40.0f, 0.0f};
    view.on_ground = false;
    view.lever->set_value(0.5f);
    frames(1);
    ASSERT_NE(s.cabin()->flight.get(), nullptr);
    shoot("ship_chase_climb", 45);
    EXPECT_TRUE(s.cabin()->flight.get()->chase);
}

}  // namespace
