/*
 * Checks which input actions the game manager's start defines, in what order and on which keys,
 * through the shared eng::Input object. That object outlives a test, so the fixture empties it
 * before and after each one. A test sets up its bindings or hooks first, then calls start, then
 * reads the result back.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/core/input_actions.h"
#include "tests/game/core/core_fixture.h"
#include "tests/game/text_field_stub.h"
#include "game/core/upward_hooks.h"

namespace {

class InputActionsTest : public tvtest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        eng::Input::get().reset();
    }
    void TearDown() override {
        eng::Input::get().reset();
        CoreFixture::TearDown();
    }
    std::vector<std::string> expected_order() const {
        std::vector<std::string> names;
        // "aim" has a mouse button and no key, so it is not in the key table; it is defined last.
        for (auto& a : tv::input_action_keys()) names.push_back(a.action);
        names.push_back("aim");
        return names;
    }
};

TEST_F(InputActionsTest, DefinedInOrderOnPhysicalKeys) {
    struct Case {
        const char* action;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"move_forward", {SDL_SCANCODE_W, SDL_SCANCODE_UP}}, {"move_back", {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}},
        {"move_left", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}},  {"move_right", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}},
        {"pulse", {SDL_SCANCODE_SPACE}},                     {"players", {SDL_SCANCODE_TAB}},
        {"cancel", {SDL_SCANCODE_ESCAPE}},                   {"rotate_building", {SDL_SCANCODE_R}},
    };
    gm->start({});
    eng::Input& input = eng::Input::get();
    EXPECT_EQ(input.actions(), expected_order());
    // 17 actions from the key table plus "aim".
    EXPECT_EQ(input.actions().size(), 18u);
    for (const Case& c : cases) EXPECT_EQ(input.action_keys(c.action), c.keys) << c.action;
    EXPECT_EQ(input.action_mouse_buttons("aim"), std::vector<int>{3});
    EXPECT_TRUE(input.action_keys("aim").empty());
}

TEST_F(InputActionsTest, ExistingBindingsStay) {
    eng::Input& input = eng::Input::get();
    // Bound before start, P stays first and Escape is added after it; the count of 18 shows that
    // "cancel" was not defined twice.
    input.add_action("cancel");
    input.action_add_key("cancel", SDL_SCANCODE_P);
    gm->start({});
    EXPECT_EQ(input.action_keys("cancel"), (std::vector<int>{SDL_SCANCODE_P, SDL_SCANCODE_ESCAPE}));
    EXPECT_EQ(input.actions().size(), 18u);
}

TEST_F(InputActionsTest, DedicatedDefinesActionsWithoutTouch) {
    // The platform claims touch here, so the false is_touch below comes from --dedicated.
    tv::UpwardHooks::get().platform_has_touch = [] { return true; };
    gm->start({"--dedicated"});
    EXPECT_EQ(eng::Input::get().actions(), expected_order());
    EXPECT_FALSE(gm->is_touch);
}

TEST_F(InputActionsTest, GameplayReadsAreSilencedWhileTyping) {
    gm->start({});
    auto* field = tree.root()->add_new_child<tvtest::TextFieldStub>();
    eng::Input& input = eng::Input::get();
    // The press is held to the end, so only the focus on the field changes what gameplay()
    // answers.
    input.action_press("codex");
    EXPECT_TRUE(input.gameplay().is_action_pressed("codex"));
    EXPECT_FALSE(gm->is_typing());
    field->grab_focus();
    EXPECT_TRUE(gm->is_typing());
    EXPECT_FALSE(input.gameplay().is_action_pressed("codex"));
}

}  // namespace
