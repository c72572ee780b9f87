// Pictures of the cabin for the eye (test-output/ship/), drawn headless at the window's size:
// from the standing point with the planet in the front window, turned to the left and to the
// right pane, at the top of the lift, and from the airlock with the ramp down onto the landscape.
#include <gtest/gtest.h>

#include "game/ship/live_window.h"
#include "tests/game/ship/cabin_fixture.h"
#include "tests/support/headless_app.h"

namespace {

TEST(CabinPictures, StandingTopOfTheLiftAndTheRampDown) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::CabinScene s;
    s.set_day_time(0.22);
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    auto shoot = [&](const char* name, int frames) {
        for (int f = 0; f < frames; ++f) app->step_frame(s.tree, 1.0 / 30.0);
        EXPECT_TRUE(tvtest::save_frame(*app, "ship", name));
    };
    cabin->stand_in_cockpit();
    shoot("cabin_from_stand", 12);
    s.stand({0, 0.1f, -3.0f}, {-2.95f, 1.7f, -4.3f});
    shoot("cabin_left_pane", 12);
    s.stand({0, 0.1f, -3.0f}, {2.95f, 1.7f, -4.3f});
    shoot("cabin_right_pane", 12);
    cabin->stand_in_cockpit();
    cabin->window.get()->lift_off(1.0);
    shoot("cabin_top_of_lift", 36);
    cabin->window.get()->lift = 0.0f;
    s.stand({0, 0.1f, 5.0f}, {0, 0.4f, 9.0f});
    shoot("cabin_ramp_down", 36);
}

}  // namespace
