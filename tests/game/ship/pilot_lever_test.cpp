// The pilot lever: clamping and its signal, pointer input mapped onto the track, locking.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/input_event.h"
#include "game/ship/pilot_lever.h"

namespace {

// Drives a fresh lever for each test through set_value, set_locked and made-up button presses, and
// records what its changed signal sends. The signal is connected before a test sets any value, so
// emitted holds the values in order from the first call.
struct Lever : ::testing::Test {
    tv::PilotLever lever;
    std::vector<float> emitted;
    void SetUp() override {
        lever.set_size({86, 320});
        lever.changed.connect([this](float v) { emitted.push_back(v); });
    }
    void press(float y) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::MouseButton;
        ev.button = 1;
        ev.pressed = true;
        ev.y = y;
        lever.gui_input(ev);
    }
};

TEST_F(Lever, SetValueClampsAndAlwaysEmits) {
    lever.set_value(1.4f);
    lever.set_value(-0.2f);
    lever.set_value(-0.2f);
    // The second -0.2 clamps to the 0 already held and still emits, hence two zeros.
    EXPECT_EQ(emitted, (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lever.value, 0.0f);
}

TEST_F(Lever, PointerHeightOnTheTrack) {
    struct Case {
        float y, value;
    };
    // Value 1 sits at y = 30 and 0 at y = 290, so y = 160 gives (290 - 160) / 260 = 0.5; heights
    // beyond either end clamp.
    for (Case c : {Case{30, 1}, Case{0, 1}, Case{290, 0}, Case{319, 0}, Case{160, 0.5f}}) {
        press(c.y);
        EXPECT_NEAR(lever.value, c.value, 1e-5f) << c.y;
    }
}

TEST_F(Lever, LockedIgnoresThePointerButNotSetValue) {
    lever.set_value(0.3f);
    lever.set_locked(true, "> 150 m");
    // Unlocked, this press would give 1.
    press(30);
    EXPECT_NEAR(lever.value, 0.3f, 1e-6f);
    lever.set_value(0.8f);
    EXPECT_NEAR(lever.value, 0.8f, 1e-6f);
    lever.set_locked(false);
    press(30);
    EXPECT_EQ(lever.value, 1.0f);
}

TEST_F(Lever, LockingTwiceWithTheSameReasonChangesNothing) {
    lever.set_locked(true, "> 150 m");
    EXPECT_TRUE(lever.locked);
    lever.set_locked(true, "> 150 m");
    EXPECT_EQ(lever.locked_text, "> 150 m");
    lever.set_locked(true, "> 90 m");
    EXPECT_EQ(lever.locked_text, "> 90 m");
}

}  // namespace
