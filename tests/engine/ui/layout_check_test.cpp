/*
 * Builds small screens in code, runs the layout checker over them and compares the faults it
 * returns, by kind and in order, with a list written by hand. A table case fills a fresh `Screen`,
 * whose helpers hang controls from its tree, and only then is `check()` called. Several cases are
 * near twins, where one changed detail turns a fault on or off. Two separate tests cover the
 * wording of a fault and a tooltip that outlives its control.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_check.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"

namespace {

using namespace eng;
using Kind = LayoutFault::Kind;

// A small screen built on a tree of its own, 400 x 300 pixels.
struct Screen {
    SceneTree tree;
    Screen() { Gui::for_tree(tree).set_size({400, 300}); }
    Gui& gui() { return Gui::for_tree(tree); }

    // A plain control over the whole screen on canvas layer `layer` (0: the main canvas).
    Control* root(const std::string& name, int layer = 0) {
        // With a layer, the control hangs from a CanvasLayer called name + "Layer". Fault paths
        // show this: a control on layer 2 is "NavLayer/Nav", one on the main canvas "root/Left".
        Node* parent = tree.root();
        if (layer != 0) {
            auto* l = parent->add_new_child<CanvasLayer>(name + "Layer");
            l->layer = layer;
            parent = l;
        }
        auto* c = parent->add_new_child<Control>(name);
        c->set_anchors_preset(LayoutPreset::FullRect);
        // The control spans the screen, so it must let the mouse through, or a root on a higher
        // layer could count as covering the buttons below. Cases that want this set the filter
        // back to Stop.
        c->set_mouse_filter(MouseFilter::Ignore);
        return c;
    }
    static Label* label(Control* parent, const std::string& text, Vec2 at) {
        // The text is part of the node's name, which lets a fault's path tell the labels apart.
        auto* l = parent->add_new_child<Label>(text, "Label_" + text);
        l->set_position(at);
        return l;
    }
    // `alpha` decides whether the rectangle hides what lies under it: at 1 the texts below are out
    // of sight, at 0.3 they still show.
    static ColorRect* fill(Control* parent, Rect2 r, float alpha = 1.0f) {
        auto* f = parent->add_new_child<ColorRect>(Color{0.1f, 0.1f, 0.1f, alpha}, "Fill");
        f->set_position(r.position);
        f->set_size(r.size);
        f->set_mouse_filter(MouseFilter::Ignore);
        return f;
    }
    std::vector<LayoutFault> check() { return check_layout(gui()); }
};

// Order and repeats are kept, so an expected list must name a kind once for each fault found.
std::vector<Kind> kinds(const std::vector<LayoutFault>& faults) {
    std::vector<Kind> out;
    for (const LayoutFault& f : faults) out.push_back(f.kind);
    return out;
}

std::string described(const std::vector<LayoutFault>& faults) {
    std::string out;
    for (const LayoutFault& f : faults) out += f.describe() + "\n";
    return out;
}

// An empty `expected` means the screen must pass without any fault.
struct ScreenCase {
    const char* name;
    std::function<void(Screen&)> build;
    std::vector<Kind> expected;
};

class LayoutCheck : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LayoutCheck, ReportsWhatThePlayerSeesBroken) {
    Screen s;
    // The builders leave controls unmeasured and draw callbacks not yet run, except for the
    // scrolling case, which needs a layout halfway. The check therefore has to work from the state
    // left here.
    GetParam().build(s);
    auto faults = s.check();
    EXPECT_EQ(kinds(faults), GetParam().expected) << described(faults);
}

const ScreenCase CASES[] = {
    // --- texts over each other ---
    {"texts of two panels over each other",
     [](Screen& s) {
         Screen::label(s.root("Left"), "ORBITE", {100, 100});
         // The second text starts 4 px right of and 2 px below the first. They sit on different
         // canvas layers, which must not keep them from being compared.
         Screen::label(s.root("Nav", 2), "Destinations", {104, 102});
     },
     {Kind::Overlap}},
    {"texts side by side",
     [](Screen& s) {
         Screen::label(s.root("Left"), "ORBITE", {20, 100});
         Screen::label(s.root("Nav", 2), "Destinations", {200, 100});
     },
     {}},
    {"a text hidden under the panel drawn over it",
     [](Screen& s) {
         Screen::label(s.root("Left"), "ORBITE", {100, 100});
         Control* nav = s.root("Nav", 2);
         // The opaque fill spans x 80 to 280 and y 80 to 160, over the first text. It is added
         // before the second label so that it is drawn under that one: only one text stays
         // visible.
         Screen::fill(nav, {{80, 80}, {200, 80}});
         Screen::label(nav, "Destinations", {104, 102});
     },
     {}},
    {"a see-through panel hides nothing",
     [](Screen& s) {
         Screen::label(s.root("Left"), "ORBITE", {100, 100});
         Control* nav = s.root("Nav", 2);
         Screen::fill(nav, {{80, 80}, {200, 80}}, 0.3f);
         Screen::label(nav, "Destinations", {104, 102});
     },
     {Kind::Overlap}},
    {"a label inside its own button",
     [](Screen& s) {
         auto* b = s.root("Menu")->add_new_child<Button>("Jouer");
         b->set_position({100, 100});
         b->set_size({120, 40});
         // The label starts at (104, 104) on the screen, within the button's area. It is the
         // button's own child, so it is not held against the button's caption.
         Screen::label(b, "Nouveau", {4, 4});
     },
     {}},
    {"texts stacked by the same container",
     [](Screen& s) {
         auto* m = s.root("Card")->add_new_child<MarginContainer>();
         m->set_position({100, 100});
         m->add_new_child<Label>("FLORE");
         m->add_new_child<Label>("FLO-0001");
     },
     {}},
    {"two help lines of one control over each other",
     [](Screen& s) {
         auto* c = s.root("Flight");
         // The strings exist only while the control draws, so this covers text that belongs to no
         // label. Both come from one control and are still compared.
         c->draw_signal.connect(c, [c] {
             c->draw_string(nullptr, {20, 280}, "[Tab] Navigation");
             c->draw_string(nullptr, {30, 282}, "[Maj] Poussée");
         });
     },
     {Kind::Overlap}},
    {"the outlined words of one chat row, laid out by the row itself",
     [](Screen& s) {
         auto* row = s.root("Chat")->add_new_child<RichTextLabel>("[color=#ffcc66]Demande envoyée à demo.[/color]");
         // An outline reaches beyond the letters, so neighbouring words can touch. Words placed by
         // one label must not be reported against each other.
         row->add_theme_constant_override("outline_size", 4);
         row->set_fit_content(true);
         row->set_position({20, 200});
         row->set_size({300, 0});
     },
     {}},
    {"two rows of the chat drawn over each other",
     [](Screen& s) {
         Control* chat = s.root("Chat");
         // The rows hold the same three words at the same x, 4 px apart in height. Each word meets
         // its twin in the other row, which makes three pairs and three faults.
         for (float y : {200.0f, 204.0f}) {
             auto* row = chat->add_new_child<RichTextLabel>("Bonjour à tous");
             row->set_fit_content(true);
             row->set_position({20, y});
             row->set_size({300, 0});
         }
     },
     {Kind::Overlap, Kind::Overlap, Kind::Overlap}},  // word by word
    {"a text and its own shadow",
     [](Screen& s) {
         auto* c = s.root("Flight");
         c->draw_signal.connect(c, [c] {
             // The shadow is the same string, one pixel right and down, drawn first so that the
             // real text lies on top. Equal text at nearly the same place is not an overlap.
             c->draw_string(nullptr, {21, 281}, "APPROCHE", HAlign::Left, -1, 16, Color{0, 0, 0, 1});
             c->draw_string(nullptr, {20, 280}, "APPROCHE");
         });
     },
     {}},
    // --- cut texts ---
    {"a label cut short by its box",
     [](Screen& s) {
         Label* l = Screen::label(s.root("Custom"), "Sac à dos en toile", {100, 100});
         l->set_ellipsis(true);
         // 50 px is too narrow for the text, so the ellipsis replaces its end.
         l->set_size({50, 24});
     },
     {Kind::Cut}},
    {"a text past the screen's edge",
     [](Screen& s) { Screen::label(s.root("Tower"), "Appeler mon vaisseau  [F]", {330, 100}); },
     {Kind::Cut}},
    {"a text cut by the clipping panel around it",
     [](Screen& s) {
         Control* box = Screen::fill(s.root("Box"), {{100, 100}, {60, 40}});
         // The box is 60 px wide and the text starts 4 px inside it, which leaves 56 px. Clipping
         // is what hides the rest.
         box->set_clip_contents(true);
         Screen::label(box, "Un texte bien trop long", {4, 4});
     },
     {Kind::Cut}},
    {"a word broken across lines of a narrow column",
     [](Screen& s) {
         Label* l = Screen::label(s.root("Inventory"), "Aucun objet pour l'instant", {100, 100});
         l->set_autowrap(true);
         // At 40 px at least one word is wider than the column, so it has to be split inside.
         l->set_size({40, 0});
     },
     {Kind::Cut}},
    {"a text partly under a panel drawn over it",
     [](Screen& s) {
         Screen::label(s.root("Hud"), "Codex  5 / 41", {100, 100});
         // The sheet starts at x 150, in the middle of a text that starts at 100. Being partly
         // covered by another panel is not a cut.
         Screen::fill(s.root("Modal", 2), {{150, 90}, {200, 100}});
     },
     {}},
    {"a list row scrolled half out of its scroll area",
     [](Screen& s) {
         auto* area = s.root("Codex")->add_new_child<ScrollContainer>();
         area->set_position({100, 100});
         area->set_size({200, 60});
         auto* column = area->add_new_child<VBoxContainer>();
         for (const char* name : {"Fougère", "Mousse", "Lichen", "Algue", "Roseau", "Cactus"})
             column->add_new_child<Label>(name);
         // The scroll offset is clamped to the content's height, which is known only after a
         // layout. Without this call the 10 px below could be clamped away.
         s.gui().layout(true);
         area->set_scroll_vertical(10);
     },
     {}},
    // --- controls a click cannot reach ---
    {"a button under a see-through layer that takes the mouse",
     [](Screen& s) {
         auto* b = s.root("Nav")->add_new_child<Button>("Fermer");
         b->set_position({100, 100});
         // The layer draws nothing, so the button stays visible while the clicks meant for it land
         // on the layer.
         s.root("Throttle", 3)->set_mouse_filter(MouseFilter::Stop);
     },
     {Kind::Covered}},
    {"a button under a layer that lets the mouse through",
     [](Screen& s) {
         auto* b = s.root("Nav")->add_new_child<Button>("Fermer");
         b->set_position({100, 100});
         s.root("Hud", 3);
     },
     {}},
    {"a button hidden under a sheet that takes the mouse",
     [](Screen& s) {
         auto* b = s.root("Menu")->add_new_child<Button>("Jouer");
         b->set_position({100, 100});
         // The sheet is opaque and spans (50, 50) to (350, 250), so the button is out of sight. A
         // button the player cannot see is not reported as covered.
         Screen::fill(s.root("Sheet", 3), {{50, 50}, {300, 200}})->set_mouse_filter(MouseFilter::Stop);
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheck, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, and the names must stay distinct after the replacement. The
                             // cast keeps `isalnum` defined for bytes above 127.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(LayoutCheckFaults, NameTheTextsAndTheirOwners) {
    Screen s;
    Screen::label(s.root("Left"), "ORBITE", {100, 100});
    Screen::label(s.root("Nav", 2), "Destinations", {104, 102});
    auto faults = s.check();
    // An assertion that stops the test, since the next check reads the first element.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].describe(),
              "textes superposés : « ORBITE » (root/Left/Label_ORBITE) et « Destinations » "
              "(NavLayer/Nav/Label_Destinations)");
}

// The tooltip of a control that is hidden while the pointer rests on it.
TEST(LayoutCheckFaults, TooltipGoesWithItsHiddenControl) {
    Screen s;
    auto* close = s.root("Panel")->add_new_child<Button>("×");
    close->set_position({100, 100});
    close->set_tooltip_text("Fermer [Échap]");
    // The button's rectangle is read below to aim the pointer, so it has to be laid out first.
    s.gui().layout(true);
    InputEvent move;
    move.type = InputEvent::Type::MouseMotion;
    move.x = close->global_rect().center().x;
    move.y = close->global_rect().center().y;
    s.gui().input(move);
    // One second of rest is enough for the tooltip to open.
    s.gui().update(1.0);
    ASSERT_NE(s.gui().tooltip(), nullptr);
    EXPECT_TRUE(s.check().empty()) << described(s.check());

    // The parent is hidden, not the button itself, so the checker has to look at the visibility of
    // the ancestors too. No update has run yet, which leaves the tooltip on screen for the check
    // below.
    close->parent_control()->hide();
    auto faults = s.check();
    EXPECT_EQ(kinds(faults), std::vector<Kind>{Kind::StrayTooltip}) << described(faults);
    // The next frame takes the tooltip away with its control.
    s.gui().update(1.0 / 60.0);
    EXPECT_EQ(s.gui().tooltip(), nullptr);
    EXPECT_TRUE(s.check().empty());
}

}  // namespace
