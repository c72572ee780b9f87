/*
 * Runs the customisation screen in a menu world and checks its buttons, what picking does, its
 * orientation and its closing. ScreenWorld sets the window size, makes the screen the current
 * scene and lays it out, so tests start from a finished screen. Picks go through AccessKey to the
 * screen's own handlers; their effect is read from the appearance manager, the info line and the
 * buttons.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout_check.h"
#include "game/diagnostics/access_key.h"
#include "game/player/ship_catalogue.h"
#include "game/ui/customize_screen.h"
#include "game/ui/ui_theme.h"
#include "tests/game/ui/menu_world.h"

namespace {

using tv::CustomizeScreen;
using tvtest::MenuWorld;

struct ScreenWorld {
    ScreenWorld(eng::Vec2 size = {1280, 720}) {
        // The size comes first so that the screen is built and laid out for it from the start.
        eng::Gui::for_tree(w.tree).set_size(size);
        // The tree owns the screen; the pointer kept here is valid only while the scene stays
        // current.
        screen = static_cast<CustomizeScreen*>(w.tree.set_current_scene(std::make_unique<CustomizeScreen>()));
        w.lay_out();
    }
    MenuWorld w;
    CustomizeScreen* screen = nullptr;
};

// The first option of a slot whose rule asks for discoveries, and one that is free.
std::pair<std::string, std::string> options_of(const std::string& slot) {
    // An id left empty means the slot has no such option, which the callers assert against before
    // using it.
    std::string locked, free;
    for (const auto& o : tv::AppearanceManager::OPTIONS()) {
        if (o.slot != slot) continue;
        if (locked.empty() && eng::get_int(o.rule, "discoveries") > 0) locked = o.id;
        if (free.empty() && o.rule.is_null()) free = o.id;
    }
    return {locked, free};
}

TEST(CustomizeScreen, ButtonsForEverySlotShipAndCompanion) {
    ScreenWorld s;
    const size_t options = tv::AppearanceManager::OPTIONS().size();
    const eng::Variant companions = s.w.am->companions();
    // Keys join a kind and an id with a colon. The single button added here is "companion:" with
    // no code, the choice of none, which the companions list does not contain.
    EXPECT_EQ(s.screen->buttons.size(), options + 35 + 1 + companions.size());
    // No fauna discovered: every companion but "Aucun" is locked.
    EXPECT_EQ(s.screen->buttons.at("companion:")->text(), "Aucun");
    for (const eng::Variant& c : companions) {
        eng::Button* b = s.screen->buttons.at("companion:" + eng::get_string(c, "code"));
        EXPECT_EQ(b->text(), "? " + eng::get_string(c, "name"));
        EXPECT_FLOAT_EQ(b->modulate().a, 0.4f);
    }
    EXPECT_EQ(s.screen->buttons.at("ship:16")->text(), "Transport");
    EXPECT_EQ(s.screen->buttons.at("ship:1")->text(), "Éclaireur");
    // A ship number without a name of its own still gets a readable label.
    EXPECT_EQ(tv::ShipCatalogue::ship_name(99), "Vaisseau 99");
    EXPECT_EQ(tv::AccessKey::_hint(*s.screen)->text(), CustomizeScreen::NO_COMPANION_HINT);
}

// On a screen tall enough to show every option at once, each label reads whole and none runs
// over another.
TEST(CustomizeScreen, EveryOptionLabelReadsWhole) {
    ScreenWorld s({1280, 4000});
    // Each fault is reported as its own failure, so one run lists them all.
    for (const eng::LayoutFault& f : eng::check_layout(eng::Gui::for_tree(s.w.tree))) ADD_FAILURE() << f.describe();
}

TEST(CustomizeScreen, LockedOptionsSwatchesAndShips) {
    ScreenWorld s;
    const auto [locked, free] = options_of("helmet");
    ASSERT_FALSE(locked.empty());
    const eng::Variant before = s.w.am->look;
    tv::AccessKey::_pick(*s.screen, "helmet", locked);
    EXPECT_EQ(s.w.am->look, before);  // not applied
    EXPECT_EQ(s.screen->info->text(), s.w.am->hint("helmet", locked));
    // rfind with position 0 tests only the start of the text.
    EXPECT_TRUE(s.screen->buttons.at("helmet:" + locked)->text().rfind("? ", 0) == 0);
    EXPECT_FLOAT_EQ(s.screen->buttons.at("helmet:" + locked)->modulate().a, 0.4f);

    // The ids in this slot are colour codes, so the same string serves as key, as label and as the
    // expected background.
    const std::string swatch = options_of("suit").second;
    ASSERT_FALSE(swatch.empty());
    tv::AccessKey::_pick(*s.screen, "suit", swatch);
    EXPECT_EQ(s.screen->info->text(), tv::AppearanceManager::slot_label("suit") + " : " + swatch);
    auto framed = std::dynamic_pointer_cast<eng::StyleBoxFlat>(
        s.screen->buttons.at("suit:" + swatch)->get_theme_stylebox("normal"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->border_width(eng::SIDE_LEFT), 4);
    EXPECT_TRUE(eng::same_color(framed->border_color, tv::UITheme::CYAN));
    EXPECT_TRUE(eng::same_color(framed->bg_color, eng::Color::hex(swatch)));

    tv::AccessKey::_pick_ship(*s.screen, 16);
    // Picking the same ship twice keeps it selected instead of switching it off.
    tv::AccessKey::_pick_ship(*s.screen, 16);
    EXPECT_EQ(s.screen->info->text(), "Vaisseau : Transport");
    EXPECT_EQ(s.w.am->ship, 16);
    tv::AccessKey::_pick_companion(*s.screen, "", "");
    EXPECT_EQ(s.screen->info->text(), "Compagnon : aucun");
}

TEST(CustomizeScreen, OrientationAndClosing) {
    // The first two sizes sit on either side of the switch: 1100 by 1000 is still vertical, one
    // more pixel of width is not.
    struct Case {
        eng::Vec2 size;
        bool vertical;
    } cases[] = {{{1100, 1000}, true}, {{1101, 1000}, false}, {{540, 1170}, true}, {{1280, 720}, false}};
    for (const Case& c : cases) {
        ScreenWorld s(c.size);
        EXPECT_EQ(tv::AccessKey::_box(*s.screen)->vertical(), c.vertical) << c.size.x;
    }
    ScreenWorld s;
    int closed = 0;
    s.screen->closed.connect([&] { ++closed; });
    // Closing must work in a paused tree. Only the counter is read afterwards, not the screen,
    // which may be gone by then.
    s.w.tree.set_paused(true);
    s.screen->close();
    s.w.tree.advance(0.1);
    EXPECT_EQ(closed, 1);
}

}  // namespace
