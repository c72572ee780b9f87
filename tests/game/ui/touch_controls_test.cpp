// The touch overlay of a HUD on a touch device, fed injected touches through the tree's input
// path: its layout within the safe area, the stick, camera drags and pinches, the blocking rules,
// a first-person body holding a lever, the buttons acting on press or release, and the focus loss.
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/player/player_input.h"
#include "game/ui/mc_chat.h"
#include "game/ui/touch_controls.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using tv::TouchControls;

// The finger positions in the tests are written for this view: x around 200 falls on the stick's
// side, x around 900 on the camera's.
constexpr eng::Vec2 VIEW{1280, 720};

// A first-person body that records what the overlay asks of it.
class LeverBody : public tvtest::StubBody {
public:
    bool holding = false;
    // Zoom requests are multiplied together, so the neutral start is 1, while turns add up from 0.
    float turned = 0.0f, zoomed = 1.0f;
    eng::Vec2 dragged{0.0f};
    tv::PlayerInput own_input;
    tv::PlayerInput* fps_input() override { return &own_input; }
    void turn_by(float d) override { turned += d; }
    void zoom_by(float f) override { zoomed *= f; }
    // Returning true tells the overlay that the drag was used by the lever, which keeps the same
    // movement from also turning the view.
    bool grab_drag(eng::Vec2 rel) override {
        if (holding) dragged += rel;
        return holding;
    }
};

class TouchScene : public tvtest::HudScene {
public:
    // `before` is for settings that must be in place when the HUD is built, such as the safe area
    // or story mode. The callback is handed to the base constructor, so it finds the tree through
    // the GameManager and not through this object.
    explicit TouchScene(std::function<void()> before = {})
        : HudScene(true, {"--tv-fresh", "--tv-no-net"}, [before](tvtest::PlanetScene&) {
              if (auto* gm = tv::GameManager::get()) eng::Gui::for_tree(*gm->tree()).set_size(VIEW);
              if (before) before();
          }) {
        advance(1.0 / 60.0);
    }
    TouchControls& overlay() { return *hud().touch.get(); }
    tv::PlayerInput& input() { return *player().input; }

    // Press and release are the same event type and differ only in `pressed`; the id ties them to
    // the drags of the same finger.
    void finger(int id, eng::Vec2 at, bool down) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::Touch;
        ev.index = id;
        ev.x = at.x;
        ev.y = at.y;
        ev.pressed = down;
        tree.dispatch_input(ev);
    }
    // The movement is worked out from the two points, so `from` has to be where that finger was
    // last: {200, 500} to {290, 500} gives dx = 90, dy = 0.
    void drag(int id, eng::Vec2 from, eng::Vec2 to) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::Drag;
        ev.index = id;
        ev.x = to.x;
        ev.y = to.y;
        ev.dx = to.x - from.x;
        ev.dy = to.y - from.y;
        tree.dispatch_input(ev);
    }
    // A tap on a button: down, then up, a frame apart.
    void tap(eng::Button* b) {
        // The point is taken once, so the release lands where the press did even if the press
        // changes the layout. Finger 9 is used by no other touch here, so a tap can happen while
        // another finger is held.
        eng::Vec2 at = b->global_rect().center();
        finger(9, at, true);
        advance(1.0 / 60.0);
        finger(9, at, false);
        advance(1.0 / 60.0);
    }
    // Searches only the buttons the overlay currently lists; a hidden one is not found and gives
    // null.
    eng::Button* button(const std::string& text) {
        for (eng::Button* b : overlay().buttons())
            if (b->text() == text) return b;
        return nullptr;
    }
};

TEST(TouchControls, ButtonsSitInTheCornersWithinTheSafeArea) {
    TouchScene s([] {
        tv::UpwardHooks::get().platform_safe_area = [] {
            return tv::UpwardHooks::SafeArea{40, 0, 1180, 690, 1280, 720};
        };
    });
    // The safe area starts at x = 40 and is 1180 by 690 in a 1280 by 720 window: 1280 - 40 - 1180
    // = 60 remains on the right and 720 - 690 = 30 at the bottom.
    const tv::TouchJoystick::Insets& in = s.overlay().insets;
    EXPECT_FLOAT_EQ(in.left, 40);
    EXPECT_FLOAT_EQ(in.right, 60);
    EXPECT_FLOAT_EQ(in.bottom, 30);
    // The HUD keeps within the safe area; the overlay still covers the whole view.
    EXPECT_EQ(s.hud().global_rect().position, eng::Vec2(40, 0));
    EXPECT_EQ(s.hud().size(), eng::Vec2(1180, 690));
    EXPECT_EQ(s.overlay().global_rect().position, eng::Vec2(0, 0));
    EXPECT_EQ(s.overlay().size(), VIEW);
    // Centre of the scan button, 120 in from the safe right and bottom edges: (1100, 570). The two
    // other action buttons are placed relative to it, at (958, 532) and (1062, 428).
    const eng::Vec2 c = VIEW - eng::Vec2(60 + 120, 30 + 120);
    const struct {
        std::string text;
        eng::Vec2 centre, size;
    } layout[] = {
        {"Scan", c, {88, 88}},
        {"Agir", c + eng::Vec2(-142, -38), {80, 80}},
        {"Bâtir", c + eng::Vec2(-38, -142), {80, 80}},
        {"II", {1280 - 60 - 16 - 40, 16 + 28}, {80, 56}},
        {"Chat", {1280 - 60 - 16 - 96 - 40, 16 + 28}, {80, 56}},
    };
    for (const auto& b : layout) {
        SCOPED_TRACE(b.text);
        eng::Button* shown = s.button(b.text);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->global_rect().center(), b.centre);
        EXPECT_EQ(shown->size(), b.size);
    }
}

TEST(TouchControls, TheStickFollowsItsOwnFingerOnly) {
    TouchScene s;
    s.finger(1, {200, 500}, true);
    ASSERT_TRUE(s.overlay().stick_held());
    // 90 pixels from the landing point is full deflection. stick() gives the raw direction, while
    // the input receives it after shape().
    s.drag(1, {200, 500}, {290, 500});
    EXPECT_EQ(s.overlay().stick(), eng::Vec2(1, 0));
    EXPECT_EQ(s.input().touch_move, tv::TouchJoystick::shape({1, 0}));
    EXPECT_TRUE(s.input().touch_run);
    s.drag(1, {290, 500}, {200, 410});
    EXPECT_FLOAT_EQ(s.overlay().stick().y, -1.0f);
    // A second finger on the left neither moves nor releases the stick.
    s.finger(2, {300, 300}, true);
    s.drag(2, {300, 300}, {100, 300});
    s.finger(2, {100, 300}, false);
    EXPECT_TRUE(s.overlay().stick_held());
    EXPECT_FLOAT_EQ(s.overlay().stick().y, -1.0f);
    // 45 pixels is half of that deflection, under the 0.85 needed to run, so the run flag has to
    // drop while the finger is still down.
    s.drag(1, {200, 410}, {245, 500});
    EXPECT_FALSE(s.input().touch_run) << "half way is walking";
    s.finger(1, {245, 500}, false);
    EXPECT_FALSE(s.overlay().stick_held());
    EXPECT_EQ(s.input().touch_move, eng::Vec2(0.0f));
}

TEST(TouchControls, DraggingTurnsAndPinchingZoomsTheCamera) {
    TouchScene s;
    tv::CameraRig& rig = s.rig();
    const float yaw = rig.yaw;
    s.finger(1, {900, 300}, true);
    s.drag(1, {900, 300}, {920, 300});
    EXPECT_NEAR(rig.yaw, yaw - 20 * TouchControls::TURN_PER_PIXEL, 1e-4);
    const float distance = rig.distance;
    // The first finger now rests at x = 920, so the gap starts at 80. Moving the second to 1020
    // makes it 100, and the distance is scaled by 80 / 100 = 0.8.
    s.finger(2, {1000, 300}, true);
    s.drag(2, {1000, 300}, {1020, 300});  // the first two fingers 80 -> 100 apart
    EXPECT_NEAR(rig.distance, distance * 0.8f, 1e-3) << "fingers apart bring the camera closer";
    EXPECT_NEAR(rig.yaw, yaw - 20 * TouchControls::TURN_PER_PIXEL, 1e-4) << "a pinch does not turn";
}

TEST(TouchControls, APanelOpenedMidDragKeepsTheStickButBlocksNewTouches) {
    TouchScene s;
    s.finger(1, {200, 500}, true);
    tv::AccessKey::_toggle(s.hud(), "codex");
    ASSERT_TRUE(s.hud().panel_open());
    // Blocking is decided when a finger lands, not at each movement: this one was down before the
    // panel opened, so its drag and its release still count. Dropping the release would leave the
    // stick held.
    s.drag(1, {200, 500}, {290, 500});
    EXPECT_EQ(s.overlay().stick(), eng::Vec2(1, 0));
    s.finger(1, {290, 500}, false);
    EXPECT_FALSE(s.overlay().stick_held());
    s.finger(3, {200, 500}, true);
    EXPECT_FALSE(s.overlay().stick_held());
    const float yaw = s.rig().yaw;
    s.finger(4, {900, 300}, true);
    s.drag(4, {900, 300}, {950, 300});
    EXPECT_EQ(s.rig().yaw, yaw);
    // The buttons still act over the panel.
    s.tap(s.button("II"));
    EXPECT_TRUE(s.hud().pause_active);
}

TEST(TouchControls, AFirstPersonBodyTakesTheGesturesAndHidesBuild) {
    TouchScene s;
    LeverBody body;
    s.hud().set_fps(&body);
    eng::Button* build = s.overlay().build_button();
    EXPECT_FALSE(build->visible());
    // Kept as a reference to the overlay's own list, so the check after set_fps(nullptr) sees the
    // button come back.
    const auto& listed = s.overlay().buttons();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), build), listed.end());
    // Its area takes camera touches now: the body turns.
    const eng::Vec2 on_build = build->global_rect().center();
    s.finger(1, on_build, true);
    s.drag(1, on_build, on_build + eng::Vec2(10, 0));
    EXPECT_NEAR(body.turned, -10 * TouchControls::TURN_PER_PIXEL, 1e-5);
    // Holding a lever, a one-finger drag moves the lever and not the view.
    body.holding = true;
    // The drag goes 30 down with no sideways part; it reaches grab_drag whole, and `turned` keeps
    // its earlier value.
    s.drag(1, on_build + eng::Vec2(10, 0), on_build + eng::Vec2(10, 30));
    EXPECT_EQ(body.dragged, eng::Vec2(0, 30));
    EXPECT_NEAR(body.turned, -10 * TouchControls::TURN_PER_PIXEL, 1e-5);
    s.finger(1, on_build, false);
    // The stick and the scan button steer the body's input, not the player's.
    s.finger(2, {200, 500}, true);
    s.drag(2, {200, 500}, {200, 590});
    EXPECT_EQ(body.own_input.touch_move, tv::TouchJoystick::shape({0, 1}));
    EXPECT_EQ(s.input().touch_move, eng::Vec2(0.0f));
    // Finger 2 still holds the stick during this tap, so moving and acting work together.
    s.tap(s.button("Agir"));
    EXPECT_EQ(body.interactions, 1);
    // The body is declared after the scene and destroyed before it, so it has to be detached
    // before the test ends.
    s.hud().set_fps(nullptr);
    EXPECT_TRUE(build->visible());
    EXPECT_NE(std::find(listed.begin(), listed.end(), build), listed.end());
    s.finger(5, build->global_rect().center(), true);
    s.drag(5, build->global_rect().center(), build->global_rect().center() + eng::Vec2(40, 0));
    EXPECT_NEAR(body.turned, -10 * TouchControls::TURN_PER_PIXEL, 1e-5) << "a touch on a button starts no gesture";
}

TEST(TouchControls, ButtonsActOnPressOrOnRelease) {
    TouchScene s;
    eng::Button* scan = s.button("Scan");
    eng::Vec2 at = scan->global_rect().center();
    s.finger(7, at, true);
    s.advance(1.0 / 60.0);
    EXPECT_TRUE(s.input().touch_aim) << "the scanner aims while held";
    s.finger(7, at, false);
    s.advance(1.0 / 60.0);
    EXPECT_FALSE(s.input().touch_aim);
    eng::Button* chat = s.button("Chat");
    s.finger(8, chat->global_rect().center(), true);
    s.advance(1.0 / 60.0);
    EXPECT_FALSE(s.hud().mc_chat->open) << "corner buttons act on release";
    s.finger(8, chat->global_rect().center(), false);
    s.advance(1.0 / 60.0);
    EXPECT_TRUE(s.hud().mc_chat->open);
    // This button has no panel of its own: it opens the inventory with the build tab selected.
    s.tap(s.button("Bâtir"));
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "inventory");
    EXPECT_EQ(s.hud().inv_tab, "build");
}

TEST(TouchControls, ChatDoesNothingInStoryMode) {
    TouchScene s([] { tv::GameManager::get()->story_mode = true; });
    EXPECT_EQ(s.hud().mc_chat.get(), nullptr);
    // The button is still listed in story mode although no chat object exists, so its handler has
    // to cope with a null mc_chat.
    s.tap(s.button("Chat"));
    EXPECT_FALSE(s.hud().pause_active);
    EXPECT_FALSE(s.gm->is_typing());
}

TEST(TouchControls, LosingTheFocusReleasesTheStick) {
    TouchScene s;
    s.finger(1, {200, 500}, true);
    s.drag(1, {200, 500}, {290, 500});
    // No finger-up event is sent: the signal alone must clear the stick, the movement and the run
    // flag, or the player would keep running.
    s.tree.application_focus_out.emit();
    EXPECT_FALSE(s.overlay().stick_held());
    EXPECT_EQ(s.input().touch_move, eng::Vec2(0.0f));
    EXPECT_FALSE(s.input().touch_run);
}

}  // namespace
