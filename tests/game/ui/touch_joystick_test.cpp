// The touch stick's response curve, the run threshold, the interface scale and the safe-area insets.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/touch_joystick.h"

namespace {

using tv::TouchJoystick;

TEST(TouchJoystick, ShapeEasesFromTheDeadZoneToFullDeflection) {
    struct Case {
        eng::Vec2 raw;
        float length;
    };
    // The lengths follow ((raw - 0.12) / 0.88) to the power 1.5, with raw capped at 1: 0.56 gives
    // 0.5, then 0.3536. The cap applies to the length, so (3, 4) comes out as 1 in the same
    // direction.
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.0f},   {{0.1f, 0.0f}, 0.0f},  {{0.12f, 0.0f}, 0.0f},
        {{0.56f, 0.0f}, 0.3536f}, {{0.5f, 0.0f}, 0.2838f}, {{1.0f, 0.0f}, 1.0f},
        {{0.0f, -1.0f}, 1.0f},  {{0.6f, 0.8f}, 1.0f},  {{3.0f, 4.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        eng::Vec2 out = TouchJoystick::shape(c.raw);
        EXPECT_NEAR(glm::length(out), c.length, 1e-3f) << c.raw.x << "," << c.raw.y;
        // A zero vector has no direction to normalise, so dead-zone rows check the length only.
        if (c.length > 0) {
            EXPECT_NEAR(glm::dot(glm::normalize(out), glm::normalize(c.raw)), 1.0f, 1e-5f);
        }
    }
}

// The limit is strict: exactly 0.85 still walks.
TEST(TouchJoystick, RunsAboveEightyFivePercent) {
    EXPECT_FALSE(TouchJoystick::is_run({0.85f, 0.0f}));
    EXPECT_TRUE(TouchJoystick::is_run({0.86f, 0.0f}));
    EXPECT_FALSE(TouchJoystick::is_run({0.8f, 0.0f}));
    EXPECT_TRUE(TouchJoystick::is_run({0.0f, 0.9f}));
}

TEST(TouchJoystick, InterfaceScaleFromTheScreenDensity) {
    struct Case {
        int dpi, short_px, base;
        float scale;
    };
    // The rows fit dpi / 250 times base / short_px, held between 0.75 and 1.5: 420 / 250 * 900 /
    // 1080 = 1.4. A density or a screen size that is not positive gives 1.
    const Case cases[] = {
        {480, 1080, 900, 1.5f}, {160, 900, 900, 0.75f}, {0, 900, 900, 1.0f},   {420, 1080, 900, 1.4f},
        {-5, 900, 900, 1.0f},   {300, 0, 900, 1.0f},    {250, 900, 900, 1.0f}, {300, 900, 900, 1.2f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TouchJoystick::ui_scale(c.dpi, c.short_px, c.base), c.scale) << c.dpi << " " << c.short_px;
}

TEST(TouchJoystick, SafeAreaInsetsInViewUnits) {
    struct Case {
        eng::IVec2 pos, size, win;
        eng::Vec2 view;
        float left, top, right, bottom;
    };
    // Window pixels are scaled by view / win. In the third row that is 0.5: left 40 becomes 20,
    // right 2160 - 40 - 2000 = 120 becomes 60, bottom 80 becomes 40. Negative insets and empty
    // sizes give 0.
    const Case cases[] = {
        {{0, 0}, {2000, 1000}, {2000, 1000}, {1000, 500}, 0, 0, 0, 0},
        {{100, 0}, {1900, 1000}, {2000, 1000}, {1000, 500}, 50, 0, 0, 0},
        {{40, 0}, {2000, 1000}, {2160, 1080}, {1080, 540}, 20, 0, 60, 40},
        {{-10, -10}, {3000, 3000}, {2000, 1000}, {1000, 500}, 0, 0, 0, 0},
        {{0, 0}, {0, 1000}, {2000, 1000}, {1000, 500}, 0, 0, 0, 0},
        {{0, 0}, {2000, 1000}, {0, 1000}, {1000, 500}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto in = TouchJoystick::safe_insets(c.pos, c.size, c.win, c.view);
        EXPECT_NEAR(in.left, c.left, 0.01f);
        EXPECT_NEAR(in.top, c.top, 0.01f);
        EXPECT_NEAR(in.right, c.right, 0.01f);
        EXPECT_NEAR(in.bottom, c.bottom, 0.01f);
    }
}

}  // namespace
