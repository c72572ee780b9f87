/*
 * Feeds hand-made events to the shared input object and checks what its queries answer, without a
 * window or real devices. An event changes the held state and records press and release edges;
 * end_frame() drops the edges and the accumulated motion but keeps what is held. Actions sit on
 * top of keys, mouse buttons and simulated presses. Because the object is a singleton, the fixture
 * resets it and defines the same actions before each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.h"

namespace {

using eng::Input;
using eng::InputEvent;
using eng::Vec2;

// Builds a key event. The scancode is the key's position and the keycode is what the layout types
// there; bindings are matched on the position.
InputEvent key(int scancode, bool pressed, int keycode = 0, bool echo = false) {
    InputEvent ev;
    ev.type = InputEvent::Type::Key;
    ev.physical = scancode;
    ev.keycode = keycode;
    ev.pressed = pressed;
    ev.echo = echo;
    return ev;
}

// Writes the same number to button and index, so one helper serves both mouse and touch events.
InputEvent pointer(InputEvent::Type type, int index_or_button, bool pressed, float x, float y) {
    InputEvent ev;
    ev.type = type;
    ev.button = index_or_button;
    ev.index = index_or_button;
    ev.pressed = pressed;
    ev.x = x;
    ev.y = y;
    return ev;
}

struct InputTest : ::testing::Test {
    // A reference to the one shared object, so a state left behind would be seen by the next test.
    Input& in = Input::get();
    void SetUp() override {
        in.reset();
        // As the game defines them at start, in its order.
        in.add_action("move_forward");
        in.action_add_key("move_forward", SDL_SCANCODE_W);
        in.action_add_key("move_forward", SDL_SCANCODE_UP);
        in.add_action("move_back");
        in.action_add_key("move_back", SDL_SCANCODE_S);
        in.add_action("move_left");
        in.action_add_key("move_left", SDL_SCANCODE_A);
        in.add_action("move_right");
        in.action_add_key("move_right", SDL_SCANCODE_D);
        in.add_action("aim");
        in.action_add_mouse_button("aim", 3);
    }
    // The singleton outlives the fixture, so it is reset here too for whatever runs next in the
    // same program.
    void TearDown() override { in.reset(); }
    // The order is negative x, positive x, negative y, positive y, so moving forward gives a
    // negative y.
    Vec2 move() const { return in.get_vector("move_left", "move_right", "move_forward", "move_back"); }
};

TEST_F(InputTest, ActionsKeepCreationOrderAndBindingsAreNotDoubled) {
    in.add_action("move_forward");  // defined again: its keys stay
    in.action_add_key("move_forward", SDL_SCANCODE_W);
    in.action_add_key("interact", SDL_SCANCODE_F);  // binding creates the action at the end
    EXPECT_EQ(in.actions(), (std::vector<std::string>{"move_forward", "move_back", "move_left", "move_right",
                                                        "aim", "interact"}));
    // W was bound a second time above but is listed once, and UP has survived the second
    // add_action.
    EXPECT_EQ(in.action_keys("move_forward"), (std::vector<int>{SDL_SCANCODE_W, SDL_SCANCODE_UP}));
    EXPECT_TRUE(in.has_action("interact"));
    EXPECT_FALSE(in.has_action("fly"));
    // An unknown name answers false and is not an error.
    EXPECT_FALSE(in.is_action_pressed("fly"));
}

TEST_F(InputTest, PhysicalKeyPositionDrivesTheActionWhateverTheLayout) {
    // The W position on a layout where it types 'z'.
    in.feed(key(SDL_SCANCODE_W, true, SDLK_z));
    EXPECT_TRUE(in.is_physical_key_pressed(SDL_SCANCODE_W));
    EXPECT_TRUE(in.is_action_pressed("move_forward"));
    EXPECT_TRUE(in.is_action_just_pressed("move_forward"));
    // Only the edge is dropped here; the key is still held.
    in.end_frame();
    EXPECT_TRUE(in.is_action_pressed("move_forward"));
    EXPECT_FALSE(in.is_action_just_pressed("move_forward"));

    in.feed(key(SDL_SCANCODE_W, true, SDLK_z, true));  // key repeat
    // The edge was cleared by end_frame(), so a repeat counted as a new press would show up here.
    EXPECT_FALSE(in.is_action_just_pressed("move_forward"));

    // A second key of the same action keeps it down until both are up.
    in.feed(key(SDL_SCANCODE_UP, true));
    in.feed(key(SDL_SCANCODE_W, false, SDLK_z));
    // W is up but UP still holds the action, so no release may be reported yet.
    EXPECT_TRUE(in.is_action_pressed("move_forward"));
    in.feed(key(SDL_SCANCODE_UP, false));
    EXPECT_FALSE(in.is_action_pressed("move_forward"));
    EXPECT_TRUE(in.is_action_just_released("move_forward"));
    in.end_frame();
    EXPECT_FALSE(in.is_action_just_released("move_forward"));
}

// Nothing is fed in this test: the answer depends on the event and the bindings alone.
// event_is_action() matches presses and releases, while the _pressed form also wants the key down
// and no repeat.
TEST_F(InputTest, EventsAreMatchedToActionsByTheirBindings) {
    EXPECT_TRUE(in.event_is_action_pressed(key(SDL_SCANCODE_UP, true), "move_forward"));
    EXPECT_FALSE(in.event_is_action_pressed(key(SDL_SCANCODE_UP, true, 0, true), "move_forward"));  // repeat
    EXPECT_FALSE(in.event_is_action_pressed(key(SDL_SCANCODE_UP, false), "move_forward"));
    EXPECT_TRUE(in.event_is_action(key(SDL_SCANCODE_UP, false), "move_forward"));
    EXPECT_FALSE(in.event_is_action(key(SDL_SCANCODE_S, true), "move_forward"));
    EXPECT_FALSE(in.event_is_action(key(SDL_SCANCODE_W, true), "no such action"));
    EXPECT_TRUE(in.event_is_action_pressed(pointer(InputEvent::Type::MouseButton, 3, true, 0, 0), "aim"));
    // The event carries button number 3, yet its type is motion, so the number must not be taken
    // for a button.
    EXPECT_FALSE(in.event_is_action(pointer(InputEvent::Type::MouseMotion, 3, true, 0, 0), "aim"));
    InputEvent simulated;
    simulated.type = InputEvent::Type::Action;
    simulated.action = "aim";
    simulated.pressed = true;
    EXPECT_TRUE(in.event_is_action_pressed(simulated, "aim"));
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillShowsBothEdges) {
    in.feed(key(SDL_SCANCODE_S, true));
    in.feed(key(SDL_SCANCODE_S, false));
    // Edges have to be recorded as events arrive. Comparing the held state at the end of two
    // frames would see no change here and lose a quick tap.
    EXPECT_FALSE(in.is_action_pressed("move_back"));
    EXPECT_TRUE(in.is_action_just_pressed("move_back"));
    EXPECT_TRUE(in.is_action_just_released("move_back"));
}

TEST_F(InputTest, MouseButtonsBindActions) {
    in.feed(pointer(InputEvent::Type::MouseButton, 3, true, 10, 20));
    EXPECT_TRUE(in.is_mouse_button_pressed(3));
    EXPECT_TRUE(in.is_action_pressed("aim"));
    EXPECT_EQ(in.mouse_position(), Vec2(10, 20));
    // Button 1 is bound to no action here. It must stay down when button 3 is released, since
    // buttons are tracked one by one.
    in.feed(pointer(InputEvent::Type::MouseButton, 1, true, 10, 20));
    in.feed(pointer(InputEvent::Type::MouseButton, 3, false, 10, 20));
    EXPECT_FALSE(in.is_action_pressed("aim"));
    EXPECT_TRUE(in.is_mouse_button_pressed(1));
}

TEST_F(InputTest, SimulatedPressesAreSeenByEveryReader) {
    // A simulated press carries a strength, which the query below returns unchanged.
    in.action_press("move_right", 0.75f);
    EXPECT_TRUE(Input::get().is_action_pressed("move_right"));
    EXPECT_TRUE(Input::get().is_action_just_pressed("move_right"));
    EXPECT_FLOAT_EQ(in.get_action_strength("move_right"), 0.75f);
    in.action_release("move_right");
    EXPECT_FALSE(in.is_action_pressed("move_right"));

    // The same effect through an event of type Action, which names its action directly and needs
    // no key or button bound.
    InputEvent ev;
    ev.type = InputEvent::Type::Action;
    ev.action = "aim";
    ev.pressed = true;
    in.feed(ev);
    EXPECT_TRUE(in.is_action_pressed("aim"));
    ev.pressed = false;
    in.feed(ev);
    EXPECT_FALSE(in.is_action_pressed("aim"));
}

TEST_F(InputTest, AxisAndVectorValues) {
    struct Case {
        std::vector<int> keys;
        Vec2 vector;
        float axis_x;
    };
    // Each part of a unit-length diagonal: 0.707 squared, twice, adds up to 1.
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {{}, {0, 0}, 0},
        {{SDL_SCANCODE_W}, {0, -1}, 0},
        {{SDL_SCANCODE_S}, {0, 1}, 0},
        {{SDL_SCANCODE_D}, {1, 0}, 1},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, {0, 0}, 0},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {d, -d}, 1},  // length 1, not 1.41
        {{SDL_SCANCODE_UP, SDL_SCANCODE_A}, {-d, -d}, -1},
    };
    for (const Case& c : cases) {
        // Without this the keys of earlier rows would stay down and add to the next one.
        in.release_all();
        for (int k : c.keys) in.feed(key(k, true));
        Vec2 v = move();
        EXPECT_NEAR(v.x, c.vector.x, 1e-5f) << ::testing::PrintToString(c.keys);
        EXPECT_NEAR(v.y, c.vector.y, 1e-5f) << ::testing::PrintToString(c.keys);
        // The axis is the second strength minus the first and is not scaled: D with W gives 1
        // here, while the vector's x is 0.707.
        EXPECT_FLOAT_EQ(in.get_axis("move_left", "move_right"), c.axis_x);
    }
    in.release_all();
    // The deadzone applies to the vector only, so a strength of 0.3 gives no movement while the
    // axis still reports it.
    in.action_press("move_right", 0.3f);  // inside the deadzone
    EXPECT_EQ(move(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(in.get_axis("move_left", "move_right"), 0.3f);
}

TEST_F(InputTest, TypingSilencesGameplayActionsButNotRawQueries) {
    bool typing = false;
    // The predicate captures the flag by reference and is asked again later, so changing the flag
    // is enough to switch the state.
    in.set_typing_predicate([&] { return typing; });
    in.feed(key(SDL_SCANCODE_W, true));
    in.feed(pointer(InputEvent::Type::MouseButton, 3, true, 0, 0));
    EXPECT_TRUE(in.gameplay().is_action_pressed("move_forward"));
    EXPECT_EQ(in.gameplay().get_vector("move_left", "move_right", "move_forward", "move_back"), Vec2(0, -1));

    typing = true;
    EXPECT_TRUE(in.is_typing());
    // The gameplay view answers as if nothing were pressed while typing is on. The events
    // themselves are still recorded in the object behind it.
    auto g = in.gameplay();
    EXPECT_FALSE(g.is_action_pressed("move_forward"));
    EXPECT_FALSE(g.is_action_just_pressed("move_forward"));
    EXPECT_FALSE(g.is_action_pressed("aim"));
    EXPECT_EQ(g.get_vector("move_left", "move_right", "move_forward", "move_back"), Vec2(0, 0));
    EXPECT_FLOAT_EQ(g.get_axis("move_back", "move_forward"), 0.0f);
    EXPECT_TRUE(in.is_action_pressed("move_forward"));  // the raw state is kept

    typing = false;
    // W was never released, so the action counts again as soon as typing ends, without a new
    // press.
    EXPECT_TRUE(in.gameplay().is_action_pressed("move_forward"));
}

TEST_F(InputTest, MouseMotionWheelAndModeWithoutADisplay) {
    InputEvent motion;
    motion.type = InputEvent::Type::MouseMotion;
    motion.dx = 3;
    motion.dy = -2;
    in.feed(motion);
    // The same motion is fed twice to show that movement adds up within a frame: 2 * 3 = 6 and 2 *
    // -2 = -4.
    in.feed(motion);
    InputEvent wheel;
    wheel.type = InputEvent::Type::MouseWheel;
    wheel.wheel = 1;
    in.feed(wheel);
    EXPECT_EQ(in.mouse_motion(), Vec2(6, -4));
    EXPECT_FLOAT_EQ(in.wheel(), 1.0f);
    // Motion and wheel are amounts per frame. If they were kept, the same movement would be read
    // again in the next one.
    in.end_frame();
    EXPECT_EQ(in.mouse_motion(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(in.wheel(), 0.0f);

    // No video subsystem here: the mode is remembered and the system is left alone.
    in.set_mouse_mode(Input::MouseMode::Captured);
    EXPECT_EQ(in.mouse_mode(), Input::MouseMode::Captured);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    in.set_mouse_mode(Input::MouseMode::Visible);
    EXPECT_EQ(in.mouse_mode(), Input::MouseMode::Visible);
}

TEST_F(InputTest, TouchFingersAreTrackedByIndex) {
    in.feed(pointer(InputEvent::Type::Touch, 0, true, 100, 500));
    in.feed(pointer(InputEvent::Type::Touch, 2, true, 900, 300));
    // A drag has pressed set to false, but that does not lift the finger: it only moves it.
    in.feed(pointer(InputEvent::Type::Drag, 2, false, 950, 320));
    in.feed(pointer(InputEvent::Type::Drag, 5, false, 1, 1));  // a drag of no finger is ignored
    EXPECT_EQ(in.touch_indices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(in.touch_position(2), Vec2(950, 320));
    // Lifting finger 0 leaves finger 2 under its own index; the remaining fingers are not
    // renumbered.
    in.feed(pointer(InputEvent::Type::Touch, 0, false, 100, 500));
    EXPECT_EQ(in.touch_indices(), (std::vector<int>{2}));
    EXPECT_FALSE(in.is_touch_pressed(0));
}

TEST_F(InputTest, ReleaseAllLetsEverythingGo) {
    in.feed(key(SDL_SCANCODE_W, true));
    // This press has no key behind it, so letting go of the keys alone would leave the action
    // down.
    in.action_press("aim");
    // Ends the frame of the presses, so both inputs are merely held when release_all() is called.
    in.end_frame();
    in.release_all();
    EXPECT_FALSE(in.is_action_pressed("move_forward"));
    EXPECT_FALSE(in.is_action_pressed("aim"));
    // Letting go this way still records a release edge, so code that waits for the release of an
    // action is told.
    EXPECT_TRUE(in.is_action_just_released("aim"));
    EXPECT_FALSE(in.is_physical_key_pressed(SDL_SCANCODE_W));
}

}  // namespace
