/*
 * Checks how held actions and touch values combine into movement, aiming, running and camera turn.
 * Actions are pressed on the process-wide `eng::Input`, while touch values are set directly on the
 * `PlayerInput` node. Typing is switched on by focusing a stub text field, which the game manager
 * reports through `is_typing()`. Because the input object outlives a single test, it is reset
 * before and after each one.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/player/player_input.h"
#include "tests/game/text_field_stub.h"

namespace {

class PlayerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Input::get().reset();
        gm = tree.root()->add_new_child<tv::GameManager>();
        gm->start({});
        field = tree.root()->add_new_child<tvtest::TextFieldStub>();
        pi = tree.root()->add_new_child<tv::PlayerInput>();
    }
    void TearDown() override { eng::Input::get().reset(); }
    // Confirms that the focus really reached the game manager. A failed ASSERT leaves only this
    // helper, not the calling test.
    void set_typing(bool on) {
        if (on) field->grab_focus();
        else field->release_focus();
        ASSERT_EQ(gm->is_typing(), on);
    }
    // Presses add up: actions held earlier stay down until they are released or the input is
    // reset.
    void hold(const std::vector<std::string>& actions) {
        for (auto& a : actions) eng::Input::get().action_press(a);
    }

    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::PlayerInput* pi = nullptr;
    tvtest::TextFieldStub* field = nullptr;
};

TEST_F(PlayerInputTest, MoveVectorFromKeysAndTouch) {
    struct Case {
        const char* name;
        std::vector<std::string> held;
        eng::Vec2 touch;
        eng::Vec2 expected;
    };
    // 1/√2, the length of both components of a diagonal of length 1.
    const float d = 0.70710678f;
    // Right and back are positive. A touch of (0.3, 0.2), length 0.36, passes unchanged, while (1,
    // 1), length 1.41, is scaled down to (d, d).
    const Case cases[] = {
        {"nothing", {}, {0, 0}, {0, 0}},
        {"forward", {"move_forward"}, {0, 0}, {0, -1}},
        {"back and left", {"move_back", "move_left"}, {0, 0}, {-d, d}},
        {"forward and right is length 1", {"move_forward", "move_right"}, {0, 0}, {d, -d}},
        {"small deflection leaves the keys", {"move_forward"}, {0.05f, 0}, {0, -1}},
        {"larger deflection replaces held keys", {"move_forward"}, {0.3f, 0.2f}, {0.3f, 0.2f}},
        {"deflection limited to 1", {}, {1, 1}, {d, d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Input::get().reset();
        gm->start({});
        hold(c.held);
        pi->touch_move = c.touch;
        eng::Vec2 v = pi->move_vector();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_LE(glm::length(v), 1.0f + 1e-6f);
    }
}

TEST_F(PlayerInputTest, TypingSilencesMovementAndAimButNotTouchAim) {
    struct Case {
        bool typing, aim_held, touch_aim;
        bool aiming;
    };
    // The third row is the exception: touch aiming still works while typing, because it isn't a
    // key that could belong to the text.
    const Case cases[] = {
        {false, true, false, true}, {true, true, false, false}, {true, false, true, true}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typing << c.aim_held << c.touch_aim);
        // Undoes the press of an earlier row, which would otherwise still count.
        eng::Input::get().action_release("aim");
        if (c.aim_held) hold({"aim"});
        set_typing(c.typing);
        pi->touch_aim = c.touch_aim;
        EXPECT_EQ(pi->is_aiming(), c.aiming);
    }
    set_typing(true);
    hold({"move_forward", "run", "cam_right"});
    pi->touch_move = {0.5f, 0};
    // Typing stops the touch stick as well as the keys.
    EXPECT_EQ(pi->move_vector(), eng::Vec2(0.0f));
    // Running and turning read the actions as they stand.
    EXPECT_TRUE(pi->is_running());
    EXPECT_FLOAT_EQ(pi->camera_turn(), 1.0f);
}

TEST_F(PlayerInputTest, RunningAndCameraTurn) {
    EXPECT_FALSE(pi->is_running());
    pi->touch_run = true;
    EXPECT_TRUE(pi->is_running());
    pi->touch_run = false;
    hold({"run"});
    EXPECT_TRUE(pi->is_running());

    EXPECT_FLOAT_EQ(pi->camera_turn(), 0.0f);
    hold({"cam_left"});
    EXPECT_FLOAT_EQ(pi->camera_turn(), -1.0f);
    // `cam_left` is still held, so the two directions cancel: -1 + 1 = 0.
    hold({"cam_right"});
    EXPECT_FLOAT_EQ(pi->camera_turn(), 0.0f);
    EXPECT_EQ(pi->name(), "PlayerInput");
}

}  // namespace
