/*
 * Pins the game's theme to exact values, so an accidental change of colour, radius or margin fails
 * here. The palette and box() are checked first, since the styles that build() returns are
 * compared with palette colours. Those styles are read straight from the theme object, while text
 * colours and the font are read from controls placed under a themed root, which also proves that
 * the theme reaches its descendants.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/rich_text_label.h"
#include "game/ui/ui_theme.h"

namespace {

using eng::Color;
using tv::UITheme;

std::string hex(Color c) { return c.to_hex(); }

TEST(UITheme, PaletteIsOpaqueAndExact) {
    struct Case {
        Color colour;
        const char* hex;
    } cases[] = {
        {UITheme::BG, "#05080d"},    {UITheme::PANEL, "#0e1621"}, {UITheme::PANEL_2, "#132030"},
        {UITheme::CYAN, "#2dd4e0"},  {UITheme::TURQ, "#34d3a6"},  {UITheme::TEXT, "#d8e6f0"},
        {UITheme::MUTED, "#7f95a8"}, {UITheme::WARN, "#f5a524"},  {UITheme::DANGER, "#ff6b6b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(c.colour), c.hex);
        // hex() leaves alpha out, so opacity needs its own check.
        EXPECT_EQ(c.colour.a, 1.0f) << c.hex;
    }
}

// The arguments after the two colours are radius, margin and border width. A transparent border
// forces the width to 0 even though 3 is asked for, so an invisible border leaves no trace in the
// box.
TEST(UITheme, BoxBorderOnlyWhenVisible) {
    auto plain = UITheme::box(UITheme::PANEL, UITheme::TRANSPARENT, 10, 12, 3);
    auto framed = UITheme::box(UITheme::PANEL, UITheme::CYAN, 0, 0, 2);
    // One counter serves as both side and corner, which works because each has four values
    // numbered from 0.
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(plain->border_width(eng::Side(side)), 0);
        EXPECT_EQ(framed->border_width(eng::Side(side)), 2);
        EXPECT_EQ(plain->content_margin(eng::Side(side)), 12);
        EXPECT_EQ(framed->content_margin(eng::Side(side)), 0);
        EXPECT_EQ(plain->corner_radius(eng::Corner(side)), 10);
        EXPECT_EQ(framed->corner_radius(eng::Corner(side)), 0);
    }
    auto defaults = UITheme::box(UITheme::BG);
    EXPECT_EQ(defaults->corner_radius(eng::CORNER_TOP_LEFT), 10);
    EXPECT_EQ(defaults->content_margin(eng::SIDE_LEFT), 12);
    EXPECT_EQ(defaults->border_width(eng::SIDE_LEFT), 0);
    // Every call makes a new box, so a caller can change its own without altering another's. Both
    // are alive during the comparison, so equal addresses would mean a shared box.
    EXPECT_NE(UITheme::box(UITheme::BG).get(), defaults.get());
}

TEST(UITheme, BuiltStyles) {
    auto theme = UITheme::build();
    EXPECT_NE(UITheme::build().get(), theme.get());
    EXPECT_EQ(theme->default_font_size, 17);
    ASSERT_TRUE(theme->default_font);
    // A row gives the style's type and state, its fill, its border, its corner radius and its
    // margin. The border's alpha also decides the expected width: 1 when visible, 0 when
    // transparent, as for the progress bar's fill.
    struct Case {
        const char* type;
        const char* name;
        Color bg;
        Color border;
        int radius;
        int margin;
    } cases[] = {
        {"PanelContainer", "panel", UITheme::PANEL.with_alpha(0.94f), UITheme::CYAN.with_alpha(0.25f), 12, 16},
        {"Panel", "panel", UITheme::PANEL.with_alpha(0.94f), UITheme::CYAN.with_alpha(0.25f), 12, 16},
        {"Button", "normal", UITheme::PANEL_2, UITheme::CYAN.with_alpha(0.35f), 8, 10},
        {"Button", "hover", Color::hex("#18324a"), UITheme::CYAN, 8, 10},
        {"Button", "pressed", Color::hex("#0f4a55"), UITheme::TURQ, 8, 10},
        {"Button", "focus", UITheme::TRANSPARENT, UITheme::CYAN.with_alpha(0.6f), 8, 10},
        {"Button", "disabled", UITheme::PANEL_2.with_alpha(0.5f), UITheme::MUTED.with_alpha(0.2f), 8, 10},
        {"LineEdit", "normal", UITheme::BG, UITheme::CYAN.with_alpha(0.3f), 8, 10},
        {"LineEdit", "focus", UITheme::BG, UITheme::CYAN, 8, 10},
        {"ProgressBar", "background", UITheme::BG, UITheme::CYAN.with_alpha(0.2f), 6, 0},
        {"ProgressBar", "fill", UITheme::CYAN, UITheme::TRANSPARENT, 6, 0},
        {"TooltipPanel", "panel", UITheme::BG, UITheme::CYAN, 6, 8},
    };
    for (const Case& c : cases) {
        // Names the style in each failure message. A missing style, or one that is not flat, ends
        // the whole test, so later rows are then not checked.
        SCOPED_TRACE(std::string(c.type) + "/" + c.name);
        auto flat = std::dynamic_pointer_cast<eng::StyleBoxFlat>(theme->stylebox(c.type, c.name));
        ASSERT_TRUE(flat);
        EXPECT_TRUE(eng::same_color(flat->bg_color, c.bg));
        EXPECT_EQ(flat->border_width(eng::SIDE_TOP), c.border.a > 0 ? 1 : 0);
        // With a transparent border the width is already 0, so the colour stored in the box does
        // not matter and is not compared.
        if (c.border.a > 0) {
            EXPECT_TRUE(eng::same_color(flat->border_color, c.border));
        }
        EXPECT_EQ(flat->corner_radius(eng::CORNER_BOTTOM_RIGHT), c.radius);
        EXPECT_EQ(flat->content_margin(eng::SIDE_RIGHT), c.margin);
    }
    auto scroll = theme->stylebox("ScrollContainer", "panel");
    ASSERT_TRUE(scroll);
    // The style must exist but must not be a flat box, so a scroll area adds no filled panel
    // behind its content.
    EXPECT_FALSE(std::dynamic_pointer_cast<eng::StyleBoxFlat>(scroll));
}

TEST(UITheme, TextColoursAndInheritance) {
    eng::SceneTree tree;
    auto* root = tree.root()->add_new_child<eng::Control>();
    // Only the root gets the theme. The controls sit two levels below it, so each colour has to be
    // found by looking up through the parents.
    root->set_theme(UITheme::build());
    auto* holder = root->add_new_child<eng::VBoxContainer>();
    auto* label = holder->add_new_child<eng::Label>("texte");
    auto* button = holder->add_new_child<eng::Button>("bouton");
    auto* field = holder->add_new_child<eng::LineEdit>();
    auto* bar = holder->add_new_child<eng::ProgressBar>();
    auto* rich = holder->add_new_child<eng::RichTextLabel>();
    struct Case {
        eng::Control* control;
        const char* name;
        Color colour;
    } cases[] = {
        {label, "font_color", UITheme::TEXT},         {button, "font_color", UITheme::TEXT},
        {button, "font_hover_color", UITheme::CYAN},  {button, "font_pressed_color", UITheme::TURQ},
        {button, "font_focus_color", UITheme::TEXT},  {field, "font_color", UITheme::TEXT},
        {field, "font_placeholder_color", UITheme::MUTED}, {bar, "font_color", UITheme::BG},
        {rich, "default_color", UITheme::TEXT},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.control->get_theme_color(c.name)), hex(c.colour)) << c.name;
    EXPECT_EQ(label->get_theme_font_size(), 17);
    auto font = label->get_theme_font();
    ASSERT_TRUE(font);
    const auto& families = eng::Font::default_families();
    // A machine may have none of the wanted fonts. The font object must exist even then, but its
    // family is checked only when a face was really loaded.
    if (font->valid()) {
        EXPECT_NE(std::find(families.begin(), families.end(), font->family()), families.end());
    }
}

}  // namespace
