/*
 * Builds each UIKit widget and checks its texts, colours, margins and sizes against exact values,
 * in desktop mode and, where it matters, in touch mode. The Kit fixture holds a scene tree with a
 * GameManager whose is_touch flag the kit follows, so a test calls touch() before it builds the
 * widgets meant for touch. Widgets arrive as unique pointers: many are inspected on their own,
 * while those that need layout or input go into the tree through add(). flat() and all_of() then
 * reach the styles and the inner controls.
 */
#include <gtest/gtest.h>

#include "engine/core/input_event.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_icon.h"
#include "game/ui/ui_kit.h"

namespace {

using eng::Button;
using eng::Color;
using eng::Control;
using eng::Variant;
using eng::Vec2;
using tv::UIKit;

// Gives the colour without its alpha. Where transparency matters, the tests call to_hex(true) or
// read the alpha itself.
std::string hex(Color c) { return c.to_hex(); }

// Gives null when the style is not a StyleBoxFlat. Callers dereference the result at once, so use
// it only for states that must be flat. The "focus" check in DiscreetAdaptsToTouch does its own
// cast because it expects the null.
std::shared_ptr<eng::StyleBoxFlat> flat(const Control* c, const std::string& name) {
    return std::dynamic_pointer_cast<eng::StyleBoxFlat>(c->get_theme_stylebox(name));
}

// Collects matches in the order of the walk, which the tests rely on when they index the result,
// such as labels[1] for a tab's badge. The pointers are borrowed and die with the widget.
template <class T>
std::vector<T*> all_of(Control* root) {
    std::vector<T*> out;
    root->walk([&](eng::Node* n) {
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    });
    return out;
}

// Desktop by default; touch() switches the game into touch mode.
class Kit : public ::testing::Test {
protected:
    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    // Every test gets a fresh GameManager, so touch mode never carries over from one test to the
    // next. The tree owns it and gm only borrows it.
    void SetUp() override { gm = tree.root()->add_new_child<tv::GameManager>(); }
    void touch(bool on = true) { gm->is_touch = on; }
    template <class T>
    T* add(std::unique_ptr<T> c) {
        // The root takes ownership, so the widget lives until the fixture's tree goes. The cast
        // restores the type that add_child gives back as a base pointer.
        return static_cast<T*>(tree.root()->add_child(std::move(c)));
    }
};

TEST_F(Kit, TapAndRarities) {
    EXPECT_EQ(UIKit::tap("un objet"), "Cliquez sur un objet");
    touch();
    EXPECT_TRUE(UIKit::touch());
    EXPECT_EQ(UIKit::tap("un objet"), "Touchez un objet");
    // The last two rows are keys outside the rarity tables: "mythic" and the empty string both
    // fall back to the name and colour of "common".
    struct Case {
        const char* key;
        const char* name;
        const char* colour;
    } cases[] = {
        {"common", "Commun", "#9fb3c8"}, {"uncommon", "Peu commun", "#34d3a6"}, {"rare", "Rare", "#2dd4e0"},
        {"epic", "Épique", "#b28cff"},   {"legendary", "Légendaire", "#ffc857"}, {"mythic", "Commun", "#9fb3c8"},
        {"", "Commun", "#9fb3c8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(UIKit::rarity_color(c.key)), c.colour) << c.key;
        auto pill = UIKit::rarity_pill(c.key);
        auto labels = all_of<eng::Label>(pill.get());
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), c.name);
        EXPECT_EQ(hex(labels[0]->get_theme_color("font_color")), c.colour);
        // Pills are laid over cards and tabs, so one that took the mouse would block presses on
        // what lies under it.
        EXPECT_EQ(pill->mouse_filter, eng::MouseFilter::Ignore);
    }
    EXPECT_EQ(UIKit::RARITY_COL.size(), 5u);
    // The name table is an ordered list of pairs, and its order counts: "legendary" has to stay
    // last.
    EXPECT_EQ(UIKit::RARITY_NAME.back().first, "legendary");
}

TEST_F(Kit, ButtonRuleColours) {
    auto primary = UIKit::primary("Fabriquer", nullptr);
    auto secondary = UIKit::secondary("Fermer", nullptr);
    // Hover moves the normal colour 12 percent towards white and pressed keeps 85 percent of it.
    // For the secondary button, red 0x13 is 19: hover gives 19 + 0.12 × 236 = 47.3, so 0x2f, and
    // pressed gives 19 × 0.85 = 16.2, so 0x10.
    struct Case {
        Button* button;
        const char* normal;
        const char* hover;
        const char* pressed;
        Color text;
    } cases[] = {
        {primary.get(), "#26b4be", "#40bdc6", "#2199a2", UIKit::BG},
        {secondary.get(), "#132030", "#2f3b49", "#101b29", UIKit::TEXT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(flat(c.button, "normal")->bg_color), c.normal);
        EXPECT_EQ(hex(flat(c.button, "hover")->bg_color), c.hover);
        EXPECT_EQ(hex(flat(c.button, "pressed")->bg_color), c.pressed);
        EXPECT_EQ(hex(flat(c.button, "pressed")->border_color), hex(UIKit::TURQ));
        EXPECT_EQ(flat(c.button, "normal")->corner_radius(eng::CORNER_TOP_LEFT), UIKit::RADIUS);
        EXPECT_EQ(flat(c.button, "normal")->content_margin(eng::SIDE_LEFT), 10);
        auto disabled = flat(c.button, "disabled");
        // The disabled look differs by transparency as well as by colour, so alpha is part of both
        // comparisons.
        EXPECT_EQ(disabled->bg_color.to_hex(true), UIKit::PANEL_2.with_alpha(0.5f).to_hex(true));
        EXPECT_EQ(disabled->border_color.to_hex(true), UIKit::MUTED.with_alpha(0.25f).to_hex(true));
        EXPECT_EQ(hex(c.button->get_theme_color("font_color")), hex(c.text));
        EXPECT_EQ(hex(c.button->get_theme_color("font_hover_color")), hex(c.text));
        EXPECT_EQ(hex(c.button->get_theme_color("font_disabled_color")), hex(UIKit::MUTED));
        EXPECT_EQ(c.button->focus_mode, eng::FocusMode::None);
    }
    int calls = 0;
    auto off = UIKit::primary("Non", [&] { ++calls; }, true);
    EXPECT_TRUE(off->disabled());
    auto on = UIKit::primary("Oui", [&] { ++calls; });
    // Emitting the signal calls the callback without any mouse event, so this proves the wiring
    // alone. The disabled button is checked by its flag only and is never pressed.
    on->pressed.emit();
    EXPECT_EQ(calls, 1);
}

TEST_F(Kit, TouchTargets) {
    Variant tab_items = eng::parse_json(R"([["a", "A"], ["b", "B", "fauna"]])");
    Variant chip_items = eng::parse_json(R"([["a", "A"]])");
    // Builds new widgets on every call, so the second call measures what the kit makes once touch
    // mode is on.
    auto heights = [&] {
        auto tabs = UIKit::tabs(tab_items, "a", nullptr);
        auto chips = UIKit::chips(chip_items, "a", nullptr);
        auto plain_tab = static_cast<Control*>(tabs->child(0));
        auto icon_tab = static_cast<Control*>(tabs->child(1));
        auto icons = all_of<tv::UIIcon>(icon_tab);
        return std::vector<float>{
            UIKit::primary("p", nullptr)->custom_minimum_size().y,
            UIKit::primary("p", nullptr)->custom_minimum_size().x,
            UIKit::secondary("s", nullptr)->custom_minimum_size().y,
            plain_tab->custom_minimum_size().y,
            static_cast<Control*>(chips->child(0))->custom_minimum_size().y,
            icon_tab->get_combined_minimum_size().y,
            icons.empty() ? 0.0f : icons[0]->custom_minimum_size().x,
        };
    };
    // In list order: primary height and width, secondary height, plain tab, chip, icon tab, then
    // the width of the tab's icon.
    EXPECT_EQ(heights(), (std::vector<float>{44, 160, 40, 38, 28, 40, 24}));
    touch();
    // Touch brings every height to 56, even the chip's 28, and the icon grows from 24 to 30. The
    // primary button's width stays at 160.
    EXPECT_EQ(heights(), (std::vector<float>{56, 160, 56, 56, 56, 56, 30}));
}

// An entry without an icon kind becomes a Button itself, while one with an icon becomes a panel
// with a button laid over it. The test checks that both forms report presses in the same way.
TEST_F(Kit, TabsMixPlainAndIconTabs) {
    Variant items = eng::parse_json(R"([["fauna", "Faune"], ["flora", "Flore", "flora"], ["ore", "Minerais", "minerals", 3]])");
    std::vector<std::string> pressed;
    auto row = add(UIKit::tabs(items, "flora", [&](const std::string& id) { pressed.push_back(id); }));
    ASSERT_EQ(row->child_count(), 3);
    auto* plain = dynamic_cast<Button*>(row->child(0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(), "Faune");
    EXPECT_EQ(hex(plain->get_theme_color("font_color")), hex(UIKit::TEXT));
    EXPECT_EQ(row->get_theme_constant("h_separation"), 8);
    auto* current = static_cast<Control*>(row->child(1));
    auto* other = static_cast<Control*>(row->child(2));
    // The current icon tab is marked by a border of 2 pixels against 1 for the others.
    EXPECT_EQ(flat(current, "panel")->border_width(eng::SIDE_TOP), 2);
    EXPECT_EQ(flat(other, "panel")->border_width(eng::SIDE_TOP), 1);
    // The badge is a pill showing the count as text.
    auto labels = all_of<eng::Label>(other);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->text(), "3");
    EXPECT_EQ(hex(labels[1]->get_theme_color("font_color")), hex(UIKit::MUTED));
    EXPECT_EQ(all_of<eng::Label>(current).size(), 1u);

    std::vector<Button*> presses;
    row->walk([&](eng::Node* n) {
        if (auto* b = dynamic_cast<Button*>(n)) presses.push_back(b);
    });
    ASSERT_EQ(presses.size(), 3u);
    // The walk meets the buttons in tab order, so the ids must come back in that order, and
    // presses[1] is the button of the "flora" tab.
    for (Button* b : presses) b->pressed.emit();
    EXPECT_EQ(pressed, (std::vector<std::string>{"fauna", "flora", "ore"}));
    for (Button* b : presses) EXPECT_TRUE(b->get_meta("tab").is_string());
    EXPECT_EQ(presses[1]->tooltip_text, "Flore");
    // Nothing but the overlaid button takes the mouse.
    for (Control* c : all_of<Control>(current)) {
        if (c != presses[1] && c != current) {
            EXPECT_EQ(c->mouse_filter, eng::MouseFilter::Ignore);
        }
    }

    // A custom accent recolours the border of an icon tab, but a selected plain tab keeps its CYAN
    // text. Tab "b" is not the current one here, and hex() leaves alpha out, so only the border's
    // hue is compared.
    auto turq = UIKit::tabs(eng::parse_json(R"([["a", "A"], ["b", "B", "fauna"]])"), "a", nullptr, UIKit::TURQ);
    auto* plain_on = static_cast<Control*>(turq->child(0));
    EXPECT_EQ(hex(plain_on->get_theme_color("font_color")), hex(UIKit::CYAN));
    EXPECT_EQ(hex(flat(static_cast<Control*>(turq->child(1)), "panel")->border_color), hex(UIKit::TURQ));

    // An id that matches no entry is accepted: the first tab keeps the unselected background
    // instead of being chosen by default.
    auto none = UIKit::tabs(items, "absent", nullptr);
    auto* first = static_cast<Control*>(none->child(0));
    EXPECT_EQ(hex(flat(first, "normal")->bg_color), hex(UIKit::PANEL_2));
}

TEST_F(Kit, ChipsTextAndLook) {
    // The three entries cover no count, a count of 3 and an empty count. The count follows the
    // text after two spaces, and an empty one adds nothing, so the last chip reads "X" with no
    // trailing spaces.
    Variant items = eng::parse_json(R"([["all", "Tout"], ["fauna", "Faune", "fauna", 3], ["x", "X", "", ""]])");
    auto row = UIKit::chips(items, "fauna", nullptr, UIKit::TURQ);
    ASSERT_EQ(row->child_count(), 3);
    auto* all = static_cast<Button*>(row->child(0));
    auto* fauna = static_cast<Button*>(row->child(1));
    EXPECT_EQ(all->text(), "Tout");
    EXPECT_EQ(fauna->text(), "Faune  3");
    EXPECT_EQ(static_cast<Button*>(row->child(2))->text(), "X");
    EXPECT_EQ(fauna->get_meta("tab").get<std::string>(), "fauna");
    EXPECT_EQ(hex(fauna->get_theme_color("font_color")), hex(UIKit::TURQ));
    EXPECT_EQ(hex(all->get_theme_color("font_color")), hex(UIKit::MUTED));
    EXPECT_EQ(flat(fauna, "normal")->bg_color.to_hex(true), UIKit::TURQ.with_alpha(0.14f).to_hex(true));
    // An unselected chip has neither fill nor border, so its muted text is all that shows.
    EXPECT_EQ(flat(all, "normal")->bg_color.a, 0.0f);
    EXPECT_EQ(flat(all, "normal")->border_width(eng::SIDE_TOP), 0);
    // Half of the 28 pixel desktop height, which gives a chip of that height fully round ends.
    EXPECT_EQ(flat(all, "normal")->corner_radius(eng::CORNER_TOP_LEFT), 14);
    EXPECT_EQ(flat(all, "normal")->content_margin(eng::SIDE_TOP), 2);
    EXPECT_EQ(all->get_theme_font_size(), 13);
}

TEST_F(Kit, DiscreetAdaptsToTouch) {
    auto small = std::make_unique<Button>("x");
    UIKit::discreet(small.get());
    EXPECT_EQ(small->get_theme_font_size(), 14);
    EXPECT_EQ(flat(small.get(), "normal")->content_margin(eng::SIDE_LEFT), 10);
    EXPECT_EQ(flat(small.get(), "normal")->content_margin(eng::SIDE_TOP), 4);
    EXPECT_EQ(flat(small.get(), "pressed")->bg_color.to_hex(true), Color::hex("#0f4a55").with_alpha(0.9f).to_hex(true));
    // The focus style must not be a flat box, so focus draws no filled or bordered frame on a
    // discreet button.
    EXPECT_FALSE(std::dynamic_pointer_cast<eng::StyleBoxFlat>(small->get_theme_stylebox("focus")));
    touch();
    auto low = std::make_unique<Button>("x");
    low->set_custom_minimum_size({30, 20});
    auto tall = std::make_unique<Button>("y");
    tall->set_custom_minimum_size({30, 80});
    UIKit::discreet(low.get(), 11);
    UIKit::discreet(tall.get(), 11);
    // Touch raises the minimum height to 56 but never lowers it: 20 becomes 56 and 80 stays. The
    // width is left alone in both cases.
    EXPECT_EQ(low->custom_minimum_size(), Vec2(30, 56));
    EXPECT_EQ(tall->custom_minimum_size(), Vec2(30, 80));
    // The requested size of 11 must not survive in touch mode. The test does not fix which size
    // replaces it.
    EXPECT_NE(low->get_theme_font_size(), 11);
    EXPECT_EQ(flat(low.get(), "hover")->content_margin(eng::SIDE_LEFT), 6);
}

TEST_F(Kit, BarClampsItsRange) {
    struct Case {
        double value, maximum, ratio;
    } cases[] = {{0, 0, 0}, {5, 10, 0.5}, {15, 10, 1}, {1, -3, 1}};
    for (const Case& c : cases) {
        auto b = UIKit::bar(c.value, c.maximum);
        EXPECT_NEAR(b->ratio(), c.ratio, 1e-9) << c.value << "/" << c.maximum;
        EXPECT_FALSE(b->show_percentage);
        EXPECT_EQ(b->custom_minimum_size().y, 8);
    }
}

TEST_F(Kit, TableRowWrapsTheValue) {
    auto* holder = add(std::make_unique<eng::VBoxContainer>());
    auto* row = static_cast<Control*>(holder->add_child(UIKit::table_row(
        "Habitat", "Forêts humides des basses terres, près des rivières et des lacs, la nuit surtout", true)));
    // Wrapping depends on the width, so the holder is fixed at 320 before layout. The name column
    // takes 130 of it and the value must break into lines within the rest.
    holder->set_size({320, 0});
    holder->layout({320, 600});
    holder->layout({320, 600});
    auto labels = all_of<eng::Label>(row);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->size().x, 130);
    EXPECT_GT(labels[1]->line_count(), 1);
    EXPECT_LE(labels[1]->global_rect().end().x, 320.0f);
    EXPECT_EQ(flat(row, "panel")->bg_color.to_hex(true), UIKit::PANEL_2.with_alpha(0.7f).to_hex(true));
    // The last argument decides the tint: true gives the row a translucent background and false
    // leaves it clear, so callers alternate it to get stripes.
    auto even = UIKit::table_row("a", "b", false);
    EXPECT_EQ(flat(even.get(), "panel")->bg_color.a, 0.0f);
}

TEST_F(Kit, OverlayPinsTheBadge) {
    // The badge sits 6 pixels in from its corner. With a 100 by 50 base and a 20 by 10 badge, the
    // right side gives x = 100 - 20 - 6 = 74 and the bottom gives y = 50 - 10 - 6 = 34.
    struct Case {
        eng::Corner corner;
        Vec2 at;
    } cases[] = {
        {eng::CORNER_TOP_RIGHT, {74, 6}},
        {eng::CORNER_TOP_LEFT, {6, 6}},
        {eng::CORNER_BOTTOM_RIGHT, {74, 34}},
        {eng::CORNER_BOTTOM_LEFT, {6, 34}},
    };
    for (const Case& c : cases) {
        auto base = std::make_unique<Control>();
        base->set_custom_minimum_size({100, 50});
        auto badge = std::make_unique<Control>();
        badge->set_custom_minimum_size({20, 10});
        // Taken before the move, because badge is empty once overlay() owns the control.
        Control* b = badge.get();
        auto* holder = add(UIKit::overlay(std::move(base), std::move(badge), c.corner));
        holder->layout({800, 600});
        // The holder takes the size of its base and does not grow into the 800 by 600 offered. The
        // corner positions are measured from this size.
        EXPECT_EQ(holder->size(), Vec2(100, 50));
        EXPECT_EQ(b->position(), c.at);
        EXPECT_EQ(b->size(), Vec2(20, 10));
    }
}

TEST_F(Kit, CardTakesEveryPressOnItsContent) {
    eng::Gui::for_tree(tree).set_size({800, 600});
    int calls = 0;
    auto content = std::make_unique<eng::VBoxContainer>();
    content->add_child(UIKit::label("Titre"));
    content->add_child(std::make_unique<tv::UIIcon>("fauna"));
    auto* card = add(UIKit::card(std::move(content), {200, 160}, true, UIKit::CYAN, [&] { ++calls; }));
    // Runs one frame before any position is read or any input is sent.
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(flat(card, "normal")->border_width(eng::SIDE_LEFT), 2);
    EXPECT_EQ(flat(card, "normal")->content_margin(eng::SIDE_LEFT), UIKit::PAD);
    auto* title = all_of<eng::Label>(card)[0];
    EXPECT_EQ(title->global_position(), Vec2(8, 8));
    // Aims at the label and not at bare card, so the press counts only if the content lets the
    // mouse through to the card.
    Vec2 p = title->global_rect().center();
    auto send = [&](eng::InputEvent::Type type, bool pressed) {
        eng::InputEvent ev;
        ev.type = type;
        ev.x = p.x;
        ev.y = p.y;
        ev.pressed = pressed;
        ev.button = 1;
        tree.dispatch_input(ev);
    };
    send(eng::InputEvent::Type::MouseMotion, false);
    send(eng::InputEvent::Type::MouseButton, true);
    // The move, the press and this release together make one click, and the callback must run
    // once, not once per event.
    send(eng::InputEvent::Type::MouseButton, false);
    EXPECT_EQ(calls, 1);
}

TEST_F(Kit, SplitShowsOneSideOnTouch) {
    // split() consumes both sides, so each call needs a new pair. The control names tell which
    // side came back.
    auto make = [] {
        auto l = std::make_unique<Control>("List");
        auto d = std::make_unique<Control>("Detail");
        return std::pair{std::move(l), std::move(d)};
    };
    auto [l1, d1] = make();
    auto row = UIKit::split(std::move(l1), std::move(d1), true);
    ASSERT_EQ(row->child_count(), 2);
    EXPECT_EQ(row->get_theme_constant("separation"), UIKit::GAP);
    auto* detail = static_cast<Control*>(row->child(1));
    EXPECT_EQ(detail->custom_minimum_size().x, 380);
    // The detail side keeps its minimum width of 380 and the list takes the remaining room.
    EXPECT_EQ(static_cast<Control*>(row->child(0))->size_flags_horizontal, eng::SIZE_EXPAND_FILL);
    touch();
    auto [l2, d2] = make();
    // On touch the last argument picks the side: true gives the detail and false the list. The
    // result is then that control itself, with no row around it.
    EXPECT_EQ(UIKit::split(std::move(l2), std::move(d2), true)->name(), "Detail");
    auto [l3, d3] = make();
    EXPECT_EQ(UIKit::split(std::move(l3), std::move(d3), false)->name(), "List");
}

TEST_F(Kit, SectionHeaderAndLabels) {
    auto section = UIKit::section_box("Récompenses");
    ASSERT_TRUE(section.box);
    EXPECT_EQ(section.list->parent(), section.box.get());
    // The list carries the id of its box, so code that holds only the list can still find the box
    // around it.
    EXPECT_EQ(section.list->get_meta("box"), section.box->object_id());
    auto* title = dynamic_cast<eng::Label*>(section.list->child(0));
    ASSERT_TRUE(title);
    // The capitals appear in the shown text, and accented letters have to change too: é becomes É.
    EXPECT_EQ(title->shown_text(), "RÉCOMPENSES");
    EXPECT_EQ(hex(title->get_theme_color("font_color")), hex(UIKit::TURQ));
    EXPECT_EQ(flat(section.box.get(), "panel")->corner_radius(eng::CORNER_TOP_LEFT), 8);

    auto header = UIKit::header("Codex", "Fermer", nullptr);
    ASSERT_EQ(header->child_count(), 2);
    EXPECT_EQ(static_cast<Control*>(header->child(0))->get_theme_font_size(), 24);
    EXPECT_EQ(static_cast<Button*>(header->child(1))->text(), "Fermer");

    auto empty = UIKit::empty_state("Rien ici");
    EXPECT_TRUE(empty->autowrap());
    // The label wraps, so the minimum width keeps its text from being squeezed into a very narrow
    // column.
    EXPECT_EQ(empty->custom_minimum_size().x, 120);
    EXPECT_EQ(empty->get_theme_font_size(), 15);
    EXPECT_EQ(hex(empty->get_theme_color("font_color")), hex(UIKit::MUTED));
    EXPECT_FALSE(UIKit::label("x")->autowrap());
}

}  // namespace
