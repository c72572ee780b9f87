/*
 * Drives the interface through a SceneTree the way a running game would and checks which control
 * takes each event. The fixture sends mouse, touch, key and text events through dispatch_input(),
 * while a Catcher node counts what no control took. Tests build controls, run a frame so that they
 * are laid out, then send events at fixed coordinates and compare signals, focus and scroll
 * positions. Views drawn off screen are separate: they get events only through push_input().
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/ui.h"

namespace {

using namespace eng;
using T = InputEvent::Type;

// Also used for wheel, touch and drag events, which carry a position as well. Fields such as
// wheel, dy and index keep their defaults, so the caller sets them afterwards.
InputEvent mouse(T type, Vec2 p, bool pressed = false, int button = 1) {
    InputEvent ev;
    ev.type = type;
    ev.x = p.x;
    ev.y = p.y;
    ev.pressed = pressed;
    ev.button = button;
    return ev;
}

// Records what reached the game after the interface (unhandled input).
struct Catcher : Node {
    int unhandled = 0;
    Catcher() : Node("Catcher") {}
    // Only counts and leaves ev.handled alone, so send() still returns false for an event that
    // ends up here.
    void unhandled_input(InputEvent& ev) override { ++unhandled; }
};

// googletest builds a new fixture for each test, so focus, popups and scroll positions do not
// carry over from one to the next.
class GuiInput : public ::testing::Test {
protected:
    SceneTree tree;
    Catcher* catcher = nullptr;

    void SetUp() override {
        catcher = tree.root()->add_new_child<Catcher>();
        // Gives the canvas a known size, so points such as (600, 500) are inside it yet clear of
        // the controls.
        Gui::for_tree(tree).set_size({800, 600});
    }
    Gui& gui() { return Gui::for_tree(tree); }
    // Needed after building or moving controls: containers place their children during the frame,
    // and before it the rectangles are out of date.
    void frame() { tree.advance(1.0 / 60.0); }
    // The event is taken by value, so handled is set on the copy. A test can change its own event
    // and send it again, as the two-finger test does, without an old handled flag in it.
    bool send(InputEvent ev) {
        tree.dispatch_input(ev);
        return ev.handled;
    }
    // The pointer moves there first, as a real one would, so hovering is up to date before the
    // press. The result ignores the motion and is true only if both press and release were taken.
    // A click on empty canvas therefore adds 3 to the catcher's count.
    bool click(Vec2 p) {
        send(mouse(T::MouseMotion, p));
        bool a = send(mouse(T::MouseButton, p, true));
        bool b = send(mouse(T::MouseButton, p, false));
        return a && b;
    }
    // Sends the press alone, with no release after it.
    bool key(int scancode) {
        InputEvent ev;
        ev.type = T::Key;
        ev.physical = scancode;
        ev.pressed = true;
        return send(ev);
    }
    // Typed characters come as Text events, apart from the key presses that key() sends.
    bool type_text(const std::string& s) {
        InputEvent ev;
        ev.type = T::Text;
        ev.text = s;
        return send(ev);
    }
};

TEST_F(GuiInput, ButtonInScrollInPanelIsPressedOnlyInsideItsVisibleRect) {
    auto* panel = tree.root()->add_new_child<PanelContainer>();
    // The margin of 10 moves the contents to (110, 110) and leaves 280 of the panel's 300 in
    // width.
    panel->add_theme_stylebox_override("panel", make_flat_box(Color{0, 0, 0, 1}, Color{0, 0, 0, 0}, 0, 10));
    panel->set_position({100, 100});
    panel->set_size({300, 220});
    auto* scroll = panel->add_new_child<ScrollContainer>();
    auto* list = scroll->add_new_child<VBoxContainer>();
    // No gap between the rows, so row i starts at exactly 110 + 50 * i.
    list->add_theme_constant_override("separation", 0);
    Button* target = nullptr;
    int presses = 0, others = 0;
    for (int i = 0; i < 10; ++i) {
        auto* b = list->add_new_child<Button>("Objet " + std::to_string(i));
        // Ten rows of 50 make 500 in a view 200 high, which leaves 300 to scroll, more than the
        // 130 used below.
        b->set_custom_minimum_size({0, 50});
        if (i == 2) {
            target = b;
            b->pressed.connect([&] { ++presses; });
        } else {
            b->pressed.connect([&] { ++others; });
        }
    }
    frame();
    // The view starts at y 110 (panel margin); the third button spans 210..260.
    Rect2 r = target->global_rect();
    EXPECT_EQ(r, Rect2(110, 210, 280, 50));
    EXPECT_TRUE(click(r.center()));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(catcher->unhandled, 0);  // motion, press and release were all taken by the button
    // Its neighbours and the panel's margin do not press it.
    click({r.center().x, r.position.y - 5});
    click({105, r.center().y});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(others, 1);
    // A press that leaves the button before the release does not count.
    send(mouse(T::MouseButton, r.center(), true));
    send(mouse(T::MouseMotion, {600, 500}));
    send(mouse(T::MouseButton, {600, 500}, false));
    EXPECT_EQ(presses, 1);
    // Scrolled by the wheel, it moves up; what is clipped above the view is not clickable.
    InputEvent wheel = mouse(T::MouseWheel, r.center());
    wheel.wheel = -3;
    // A negative wheel value moves the view down the list, so the offset grows and the button goes
    // up by the same amount.
    EXPECT_TRUE(send(wheel));
    frame();
    float moved = scroll->scroll_vertical();
    EXPECT_GT(moved, 0);
    EXPECT_EQ(target->global_rect().position.y, 210 - moved);
    scroll->set_scroll_vertical(130);  // the button now spans 80..130, above the view (110)
    frame();
    // y 100 is inside the button's own rectangle but outside the view, so only clipping can reject
    // it; y 120 is inside both.
    click({200, 100});
    EXPECT_EQ(presses, 1);
    click({200, 120});
    EXPECT_EQ(presses, 2);
}

// One pixel of bar travel stands for 800 / 160 = 5 units of scroll, from which the expected values
// below follow.
TEST_F(GuiInput, ScrollBarIsDraggedOverTheButtonsUnderIt) {
    // A 300 x 200 view at (100, 100) over 20 full-width buttons of 50: 800 to scroll, a bar 40
    // high (6 wide, 2 from the right edge) that travels 160.
    auto* scroll = tree.root()->add_new_child<ScrollContainer>();
    scroll->set_position({100, 100});
    scroll->set_size({300, 200});
    auto* list = scroll->add_new_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    int presses = 0;
    for (int i = 0; i < 20; ++i) {
        auto* b = list->add_new_child<Button>("Ligne " + std::to_string(i));
        b->set_custom_minimum_size({0, 50});
        b->pressed.connect([&] { ++presses; });
    }
    frame();
    ASSERT_EQ(scroll->max_scroll(), 800);
    // Moving from 120 to 200 is 80 pixels, so 80 * 5 = 400; 40 pixels give 200. A press at y 299
    // asks for a bar centred lower than it can go, so it stops at 800. The bar covers x 392..398,
    // so x 388 touches only the wider grab strip, while x 300 is clear of it and presses a button.
    struct Case {
        const char* name;
        Vec2 from, to;
        float scrolled;
        int presses;
    } cases[] = {
        {"the bar held at its middle follows the pointer", {395, 120}, {395, 200}, 400, 0},
        {"the pointer may leave the bar sideways while it drags", {395, 120}, {150, 160}, 200, 0},
        {"dragged past the end it stops at the end", {395, 120}, {395, 900}, 800, 0},
        {"a press on the track brings the bar under the pointer", {396, 299}, {396, 299}, 800, 0},
        {"the grab strip is wider than the bar", {388, 110}, {388, 150}, 200, 0},
        {"left of the strip the buttons take the press", {300, 125}, {300, 125}, 0, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from the top with the bar at y 100..140, since the expected values are
        // absolute positions.
        scroll->set_scroll_vertical(0);
        presses = 0;
        frame();
        send(mouse(T::MouseMotion, c.from));
        send(mouse(T::MouseButton, c.from, true));
        // The way is split into four motions, as a real pointer would report it. Where from equals
        // to, they stay on the spot and must change nothing.
        for (int i = 1; i <= 4; ++i) send(mouse(T::MouseMotion, c.from + (c.to - c.from) * (float(i) / 4.0f)));
        send(mouse(T::MouseButton, c.to, false));
        frame();
        EXPECT_EQ(scroll->scroll_vertical(), c.scrolled) << c.name;
        EXPECT_EQ(presses, c.presses) << c.name;
        // Once released the bar no longer follows.
        send(mouse(T::MouseMotion, {395, 280}));
        EXPECT_EQ(scroll->scroll_vertical(), c.scrolled) << c.name;
    }
    // Content that fits shows no bar and the strip belongs to the buttons again.
    scroll->set_size({300, 1000});
    frame();
    presses = 0;
    // The same x that dragged the bar above now falls on the first button, since 1000 of content
    // fits a view of 1000.
    click({395, 125});
    EXPECT_EQ(presses, 1);
}

TEST_F(GuiInput, MouseFilterIgnoreLetsThePressThroughStopTakesIt) {
    auto* button = tree.root()->add_new_child<Button>("Sous");
    button->set_position({0, 0});
    button->set_size({100, 100});
    int presses = 0;
    button->pressed.connect([&] { ++presses; });
    // Added after the button and of the same size, so it lies on top and is asked first.
    auto* cover = tree.root()->add_new_child<ColorRect>(Color{0, 0, 0, 0.5f});
    cover->set_size({100, 100});
    frame();
    // Ignore makes the cover invisible to the mouse, so the button is pressed. Stop takes the
    // click itself. Pass takes nothing, and the button still does not get it, so the click counts
    // as unhandled.
    struct Case {
        MouseFilter filter;
        int presses;
        bool handled;
    } cases[] = {{MouseFilter::Ignore, 1, true}, {MouseFilter::Stop, 0, true}, {MouseFilter::Pass, 0, false}};
    for (const Case& c : cases) {
        presses = 0;
        cover->mouse_filter = c.filter;
        EXPECT_EQ(click({50, 50}), c.handled) << int(c.filter);
        EXPECT_EQ(presses, c.presses) << int(c.filter);
    }
    // Pass offers the event to the parents only, not to what lies below; with no taker it goes on.
    // Nothing under the mouse: the event goes on to unhandled input.
    int before = catcher->unhandled;
    EXPECT_FALSE(click({400, 400}));
    // Three events: the motion, the press and the release.
    EXPECT_EQ(catcher->unhandled, before + 3);
    // A pass-through container alone does not take a click.
    auto* box = tree.root()->add_new_child<VBoxContainer>();
    box->set_position({300, 300});
    box->set_size({100, 100});
    frame();
    EXPECT_FALSE(click({350, 350}));
}

TEST_F(GuiInput, FocusMovesToTextFieldAndTypingFollowsIt) {
    auto* field = tree.root()->add_new_child<LineEdit>();
    field->set_position({10, 10});
    field->set_size({200, 40});
    // The limit counts characters, not bytes: "Salut à" is 7 characters but 8 bytes in UTF-8, and
    // there must still be room for one more.
    field->set_max_length(8);
    auto* other = tree.root()->add_new_child<Button>("OK");
    other->set_position({10, 100});
    other->set_size({100, 40});
    std::vector<std::string> submitted;
    int exits = 0;
    field->text_submitted.connect([&](std::string s) { submitted.push_back(s); });
    field->focus_exited.connect([&] { ++exits; });
    frame();
    EXPECT_FALSE(ui::focus_is_text_field(tree));
    click({50, 30});
    EXPECT_TRUE(field->has_focus());
    EXPECT_TRUE(ui::focus_is_text_field(tree));
    // Typed text goes into the field and never reaches the game, nor do the keys.
    int before = catcher->unhandled;
    EXPECT_TRUE(type_text("Salut à"));
    EXPECT_TRUE(type_text(" tous"));  // cut at 8 characters
    // The key event adds no letter but is still taken, otherwise typing a W would also move the
    // player.
    EXPECT_TRUE(key(SDL_SCANCODE_W));
    EXPECT_EQ(catcher->unhandled, before);
    EXPECT_EQ(field->text(), "Salut à ");
    // The first removes the space and the second the whole "à", both of its bytes.
    key(SDL_SCANCODE_BACKSPACE);
    key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text(), "Salut ");
    key(SDL_SCANCODE_HOME);
    // Goes in at the caret, which Home has put before the first letter.
    type_text("»");
    EXPECT_EQ(field->text(), "»Salut ");
    key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(submitted, std::vector<std::string>{"»Salut "});
    // Escape leaves the field; so does a press elsewhere.
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(ui::focus_is_text_field(tree));
    // Still one exit: Return submitted the text without taking the focus away, and Escape was the
    // first to do so.
    EXPECT_EQ(exits, 1);
    click({50, 30});
    EXPECT_TRUE(ui::focus_is_text_field(tree));
    click({600, 500});
    EXPECT_FALSE(ui::focus_is_text_field(tree));
    EXPECT_EQ(exits, 2);
    // Without focus, keys go to the game.
    before = catcher->unhandled;
    EXPECT_FALSE(key(SDL_SCANCODE_W));
    EXPECT_EQ(catcher->unhandled, before + 1);
    // A focused field that is freed leaves no focus behind.
    click({50, 30});
    // The field is only marked here and goes away during the next frame, so the check has to wait
    // for it.
    field->queue_free();
    frame();
    EXPECT_FALSE(ui::focus_is_text_field(tree));
}

TEST_F(GuiInput, OffscreenViewReceivesInjectedEventsOnly) {
    auto* view = tree.root()->add_new_child<GuiView>("Ecran", Vec2(400, 300));
    view->input_offset = {100, 50};
    view->input_scale = 2.0f;
    auto* button = view->add_new_child<Button>("Dans la vue");
    button->set_custom_minimum_size({100, 40});
    button->set_anchors_and_offsets_preset(LayoutPreset::Center);
    int presses = 0;
    button->pressed.connect([&] { ++presses; });
    frame();
    // Centred in the 400 x 300 view: (400 - 100) / 2 = 150 and (300 - 40) / 2 = 130. The rectangle
    // is in the view's own units, without input_offset or input_scale.
    EXPECT_EQ(button->global_rect(), Rect2(150, 130, 100, 40));
    // The main canvas knows nothing of the view's controls.
    EXPECT_FALSE(click({200, 150}));
    EXPECT_EQ(presses, 0);
    // Owner coordinates: the view's centre (200, 150) is at 100 + 2 * 200, 50 + 2 * 150.
    Vec2 p(500, 350);
    view->push_input(mouse(T::MouseMotion, p));
    EXPECT_TRUE(button->is_hovered());
    EXPECT_TRUE(view->push_input(mouse(T::MouseButton, p, true)));
    EXPECT_TRUE(view->push_input(mouse(T::MouseButton, p, false)));
    EXPECT_EQ(presses, 1);
    // Maps to (5, 5) in the view, where there is no control, so the press is not taken.
    EXPECT_FALSE(view->push_input(mouse(T::MouseButton, {110, 60}, true)));
}

TEST_F(GuiInput, DropDownOpensChoosesAndClosesOnOutsidePress) {
    auto* pick = tree.root()->add_new_child<OptionButton>();
    pick->set_position({50, 50});
    pick->set_size({200, 40});
    pick->add_item("Général", 5);
    pick->add_item("Planète", 6);
    pick->add_item("Session", 7);
    std::vector<int> chosen;
    pick->item_selected.connect([&](int i) { chosen.push_back(i); });
    frame();
    click({100, 70});
    ASSERT_TRUE(pick->is_open());
    // Lays the popup out before its rectangle is read.
    frame();
    auto popups = gui().popups();
    ASSERT_EQ(popups.size(), 1u);
    // The cast relies on the size check above: the drop-down is the only popup this test has
    // opened.
    auto* list = static_cast<PopupList*>(popups[0]);
    // Directly under the button, which starts at y 50 and is 40 high.
    EXPECT_EQ(list->global_rect().position, Vec2(50, 90));
    // Half a row and 4 more up from the bottom edge lands in the last row, which is index 2 with
    // id 7.
    Vec2 third = list->global_position() + Vec2(20, list->size().y - list->item_height() * 0.5f - 4);
    click(third);
    EXPECT_FALSE(pick->is_open());
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(pick->selected_id(), 7);
    // A press outside the open list only closes it.
    click({100, 70});
    ASSERT_TRUE(pick->is_open());
    // The press is reported as taken although no control lies there, so closing the list does not
    // also act on the game.
    EXPECT_TRUE(send(mouse(T::MouseButton, {700, 500}, true)));
    EXPECT_FALSE(pick->is_open());
    EXPECT_EQ(chosen.size(), 1u);
}

// The first part has one finger start on a button and then drag; the drag must win, so the scroll
// moves and the button is not pressed. The second part checks that each finger keeps a press of
// its own.
TEST_F(GuiInput, TouchDragScrollsWithoutPressingAndTwoFingersPressTwoButtons) {
    auto* scroll = tree.root()->add_new_child<ScrollContainer>();
    scroll->set_size({200, 200});
    auto* list = scroll->add_new_child<VBoxContainer>();
    auto* first = list->add_new_child<Button>("Premier");
    first->set_custom_minimum_size({0, 300});
    list->add_new_child<Button>("Second")->set_custom_minimum_size({0, 300});
    int presses = 0;
    first->pressed.connect([&] { ++presses; });
    frame();
    InputEvent down = mouse(T::Touch, {100, 150}, true);
    send(down);
    InputEvent drag = mouse(T::Drag, {100, 100});
    // Scrolling follows the movement, not the position, so dy has to be filled in. The finger goes
    // up by 50 and the content with it, which makes the offset +50.
    drag.dy = -50;
    EXPECT_TRUE(send(drag));
    // The finger is still over the first button when it lifts, so only the drag can be what
    // cancels the press.
    InputEvent up = mouse(T::Touch, {100, 100}, false);
    send(up);
    EXPECT_EQ(scroll->scroll_vertical(), 50);
    EXPECT_EQ(presses, 0);

    auto* a = tree.root()->add_new_child<Button>("A");
    a->set_position({300, 0});
    a->set_size({100, 100});
    auto* b = tree.root()->add_new_child<Button>("B");
    b->set_position({500, 0});
    b->set_size({100, 100});
    int pa = 0, pb = 0;
    a->pressed.connect([&] { ++pa; });
    b->pressed.connect([&] { ++pb; });
    frame();
    InputEvent f0 = mouse(T::Touch, {350, 50}, true);
    InputEvent f1 = mouse(T::Touch, {550, 50}, true);
    // The index tells the fingers apart; f0 keeps the default. They are lifted in the opposite
    // order to show that one release does not end the other press.
    f1.index = 1;
    send(f0);
    send(f1);
    EXPECT_TRUE(a->is_pressing());
    EXPECT_TRUE(b->is_pressing());
    f1.pressed = false;
    send(f1);
    f0.pressed = false;
    send(f0);
    EXPECT_EQ(pa, 1);
    EXPECT_EQ(pb, 1);
}

TEST_F(GuiInput, ToggleSignalsAndDisabledButtons) {
    auto* b = tree.root()->add_new_child<Button>("Bascule");
    b->toggle_mode = true;
    b->set_size({100, 40});
    std::vector<std::string> log;
    b->button_down.connect([&] { log.push_back("down"); });
    b->button_up.connect([&] { log.push_back("up"); });
    b->toggled.connect([&](bool on) { log.push_back(on ? "on" : "off"); });
    b->pressed.connect([&] { log.push_back("pressed"); });
    frame();
    click({50, 20});
    click({50, 20});
    // Fixes the order of the signals: the state flips at the release, after button_up, and toggled
    // comes before pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "on", "pressed", "down", "up", "off", "pressed"}));
    log.clear();
    b->set_disabled(true);
    EXPECT_TRUE(click({50, 20}));  // taken, but nothing happens
    EXPECT_TRUE(log.empty());
}

// Two buttons cover the same square. Added later, the lower one would win by tree order, so the
// result shows that the layer number counts first.
TEST_F(GuiInput, HigherCanvasLayerGetsThePressAndTooltipsAppearAfterHovering) {
    auto* layer = tree.root()->add_new_child<CanvasLayer>();
    layer->layer = 2;
    auto* top = layer->add_new_child<Button>("Dessus");
    top->set_size({100, 100});
    top->set_tooltip_text("Fermer le panneau");
    auto* below = tree.root()->add_new_child<Button>("Dessous");  // added later, lower layer
    below->set_size({100, 100});
    int top_presses = 0, below_presses = 0;
    top->pressed.connect([&] { ++top_presses; });
    below->pressed.connect([&] { ++below_presses; });
    frame();
    click({50, 50});
    EXPECT_EQ(top_presses, 1);
    EXPECT_EQ(below_presses, 0);
    EXPECT_EQ(gui().tooltip(), nullptr);  // the press hid it and restarted the wait
    // 40 frames of 1/60 s are about 0.67 s without movement, which must be enough for the tooltip
    // to appear.
    for (int i = 0; i < 40; ++i) frame();
    ASSERT_NE(gui().tooltip(), nullptr);
    auto* text = gui().tooltip()->find_child_of_type<Label>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Fermer le panneau");
    // Moves off the button; the tooltip must go at once, with no frame in between.
    send(mouse(T::MouseMotion, {400, 400}));
    EXPECT_EQ(gui().tooltip(), nullptr);
}

}  // namespace

namespace {

// Scaling works around the pivot, here the centre at (125, 125), so 50 units doubled reach 50 to
// each side. The point (80, 80) hits only because of the scale, and (180, 180) is just outside.
TEST_F(GuiInput, ScaledControlsAndContentScaleHitWhereTheyAreDrawn) {
    auto* b = tree.root()->add_new_child<Button>("Zoom");
    b->set_position({100, 100});
    b->set_size({50, 50});
    b->set_pivot_offset({25, 25});
    b->set_scale({2, 2});  // drawn over 75..175
    int presses = 0;
    b->pressed.connect([&] { ++presses; });
    frame();
    click({80, 80});
    EXPECT_EQ(presses, 1);
    click({180, 180});
    EXPECT_EQ(presses, 1);
    b->set_scale({1, 1});
    // Events arrive in pixels and are divided by the content scale. The button at 100..150 units
    // therefore covers pixels 200..300.
    gui().set_content_scale(2);  // the canvas is now 400 x 300 units on 800 x 600 pixels
    frame();
    EXPECT_EQ(gui().canvas_size(), Vec2(400, 300));
    click({120, 120});  // pixel 120 is unit 60: outside
    EXPECT_EQ(presses, 1);
    click({250, 250});  // unit 125: inside
    EXPECT_EQ(presses, 2);
    gui().set_content_scale(1);
}

}  // namespace

namespace {

// Uses its own tree without the fixture, so nothing here asks for the main Gui or gives it a size.
// One view sits inside the other, and both must be laid out by the same single advance().
TEST(GuiView, ViewsAreLaidOutEveryFrameEvenWithoutControlsOutside) {
    SceneTree tree;
    auto* outer = tree.root()->add_new_child<GuiView>("A", Vec2(300, 200));
    auto* inner = outer->add_new_child<GuiView>("B", Vec2(100, 50));
    auto* a = outer->add_new_child<ColorRect>();
    // FullRect ties the control to its view's edges, so it takes the view's size only if that view
    // was laid out.
    a->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* b = inner->add_new_child<ColorRect>();
    b->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(a->size(), Vec2(300, 200));
    EXPECT_EQ(b->size(), Vec2(100, 50));
}

}  // namespace
