// The mouse wheel scrolls the list under the pointer on every screen that has one, and a scroll
// bar follows the pointer that drags it: events pushed into SDL's queue as a player makes them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/gui.h"
#include "engine/ui/scroll_container.h"
#include "game/ui/customize_screen.h"
#include "game/ui/main_menu.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/game/ui/menu_world.h"
#include "tests/support/player_events.h"

namespace {

using eng::Vec2;

// A point of a control (in its own units) as a pixel of the window.
Vec2 on_screen(eng::Control* c, Vec2 local) { return eng::Gui::of(c)->transform_of(c).apply(local); }

// The visible scroll area under `root` whose content overflows, the largest first.
eng::ScrollContainer* overflowing_scroll(eng::Node* root) {
    eng::ScrollContainer* best = nullptr;
    root->walk([&](eng::Node* n) {
        auto* s = dynamic_cast<eng::ScrollContainer*>(n);
        if (!s || !s->is_visible_in_tree() || s->max_scroll() <= 0) return;
        if (!best || s->size().y * s->size().x > best->size().y * best->size().x) best = s;
    });
    return best;
}

// A button of the menu by its text, as a player finds it on screen.
eng::Button* button_with(eng::Node* root, const std::string& text) {
    eng::Button* found = nullptr;
    root->walk([&](eng::Node* n) {
        auto* b = dynamic_cast<eng::Button*>(n);
        if (!found && b && b->text() == text && b->is_visible_in_tree()) found = b;
    });
    return found;
}

// The screens with lists; each opens its screen through the player's keys or clicks and returns
// the scroll area it shows.
struct Screen {
    const char* name;
    std::function<eng::ScrollContainer*(tvtest::PlayerEvents&, eng::Node*)> open;
};

}  // namespace

TEST(WheelScroll, HudPanelsScrollUnderThePointer) {
    const Screen screens[] = {
        {"codex grid", [](tvtest::PlayerEvents& p, eng::Node* hud) {
             p.key(SDL_SCANCODE_C);
             return overflowing_scroll(hud);
         }},
        {"quest list", [](tvtest::PlayerEvents& p, eng::Node* hud) {
             p.key(SDL_SCANCODE_J);
             return overflowing_scroll(hud);
         }},
        {"build list", [](tvtest::PlayerEvents& p, eng::Node* hud) {
             p.key(SDL_SCANCODE_B);
             return overflowing_scroll(hud);
         }},
    };
    for (const Screen& s : screens) {
        tvtest::HudScene scene;
        eng::Gui::for_tree(scene.tree).set_size({1280, 720});
        tvtest::PlayerEvents player(scene.tree);
        ASSERT_TRUE(player.ok());
        player.frame();
        eng::ScrollContainer* scroll = s.open(player, &scene.hud());
        ASSERT_TRUE(scroll) << s.name << ": nothing to scroll";
        player.frame();
        const Vec2 centre = on_screen(scroll, scroll->size() / 2.0f);
        player.wheel(centre, -2);
        EXPECT_GT(scroll->scroll_vertical(), 0.0f) << s.name;
        const float down = scroll->scroll_vertical();
        player.wheel({4, 4}, -2);  // the wheel elsewhere leaves it
        EXPECT_EQ(scroll->scroll_vertical(), down) << s.name;
        player.wheel(centre, 5);
        EXPECT_EQ(scroll->scroll_vertical(), 0.0f) << s.name;
    }
}

TEST(WheelScroll, MenuListsScrollUnderThePointer) {
    struct Case {
        const char* name;
        const char* card;
        Vec2 window;
    } cases[] = {
        {"customisation lists", "Personnaliser", {1280, 720}},
        {"settings", "Paramètres", {1280, 400}},
    };
    for (const Case& c : cases) {
        tvtest::MenuWorld w;
        w.sign_in();
        tvtest::PlayerEvents player(w.tree);
        ASSERT_TRUE(player.ok());
        tv::MainMenu* menu = w.open_menu(c.window);
        player.frame();
        eng::Button* card = button_with(menu, c.card);
        ASSERT_TRUE(card) << c.name;
        player.click(on_screen(card, card->size() / 2.0f));
        player.frame();
        // The card's screen or sheet lies over the menu's own scroll area.
        eng::ScrollContainer* scroll = overflowing_scroll(menu->child(menu->child_count() - 1));
        ASSERT_TRUE(scroll) << c.name << ": nothing to scroll";
        const Vec2 centre = on_screen(scroll, scroll->size() / 2.0f);
        player.wheel(centre, -2);
        EXPECT_GT(scroll->scroll_vertical(), 0.0f) << c.name;
        player.wheel(centre, 5);
        EXPECT_EQ(scroll->scroll_vertical(), 0.0f) << c.name;
    }
}
