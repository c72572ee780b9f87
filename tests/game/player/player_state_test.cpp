/*
 * Checks the player's motion and scanning record: its setters store values and tell listeners
 * through signals.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/player_state.h"

namespace {

TEST(PlayerStateTest, ScanningChangedOnlyOnRealChange) {
    tv::PlayerState ps;
    std::vector<bool> seen;
    ps.scanning_changed.connect([&](bool on) { seen.push_back(on); });
    // Setting the value it already has must stay silent, so five calls give three signals.
    for (bool v : {true, true, false, false, true}) ps.set_is_scanning(v);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(ps.is_scanning());
}

TEST(PlayerStateTest, UpdateMotionStoresThenEmitsMoved) {
    tv::PlayerState ps;
    int calls = 0;
    ps.moved.connect([&](eng::Vec3 pos, float yaw) {
        ++calls;
        EXPECT_EQ(pos, eng::Vec3(1, 2, 3));
        EXPECT_FLOAT_EQ(yaw, 0.75f);
        EXPECT_EQ(ps.velocity, eng::Vec3(4, 0, 3));  // stored before the signal
    });
    ps.update_motion({1, 2, 3}, 0.75f, {4, 0, 3});
    // Without this count the test would pass even if the signal never came, as the checks above
    // run only inside the handler.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ps.position, eng::Vec3(1, 2, 3));
}

TEST(PlayerStateTest, HorizontalSpeedIgnoresVerticalMotion) {
    struct Case {
        eng::Vec3 velocity;
        float speed;
    };
    // In the last row hypot(-3, -4) = 5, and the 7 upward adds nothing.
    const Case cases[] = {
        {{5.5f, 0, 0}, 5.5f},  // an owner that knows only a speed
        {{3, 0, 4}, 5},
        {{0, -9.8f, 0}, 0},
        {{-3, 7, -4}, 5},
    };
    for (const Case& c : cases) {
        tv::PlayerState ps;
        ps.update_motion({}, 0, c.velocity);
        EXPECT_FLOAT_EQ(ps.horizontal_speed(), c.speed);
    }
}

}  // namespace
