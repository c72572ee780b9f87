// The mouse wheel scrolls the list under the pointer on every screen that has one, and a scroll
// bar follows the pointer that drags it: events pushed into SDL's queue as a player makes them.
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "engine/ui/scroll_container.h"
#include "game/ui/main_menu.h"
#include "game/ui/mc_chat.h"
#include "tests/game/ui/menu_world.h"
#include "tests/game/ui/player_screen.h"

namespace {

using eng::Vec2;
using tvtest::on_screen;

// The largest visible scroll area under `root` whose content overflows.
eng::ScrollContainer* overflowing_scroll(eng::Node* root) {
    eng::ScrollContainer* best = nullptr;
    root->walk([&](eng::Node* n) {
        auto* s = dynamic_cast<eng::ScrollContainer*>(n);
        if (!s || !s->is_visible_in_tree() || s->max_scroll() <= 0) return;
        if (!best || s->size().y * s->size().x > best->size().y * best->size().x) best = s;
    });
    return best;
}

// The HUD panels with long lists, opened by their keys.
struct Panel {
    const char* name;
    SDL_Scancode key;
};
const Panel PANELS[] = {
    {"codex grid", SDL_SCANCODE_C},
    {"quest list", SDL_SCANCODE_J},
    {"build list", SDL_SCANCODE_B},
};

// The menu's screens with lists, opened by clicking their card; the settings sheet overflows
// only in a low window.
struct MenuScreen {
    const char* name;
    const char* card;
    Vec2 window;
};
const MenuScreen MENU_SCREENS[] = {
    {"customisation lists", "Personnaliser", {1280, 720}},
    {"settings", "Paramètres", {1280, 400}},
};

// A planet scene with its HUD, a player's hands on it, and the panel's list once open.
struct HudPanelScene : tvtest::HudPlayer {
    explicit HudPanelScene(const Panel& panel) {
        player.key(panel.key);
        player.frame();
        scroll = overflowing_scroll(&scene.hud());
    }
    eng::ScrollContainer* scroll = nullptr;
};

struct MenuScreenScene {
    explicit MenuScreenScene(const MenuScreen& screen) {
        w.sign_in();
        tv::MainMenu* menu = w.open_menu(screen.window);
        player.frame();
        if (eng::Button* card = tvtest::shown_button(menu, screen.card)) player.click(on_screen(card, card->size() / 2.0f));
        player.frame();
        // The card's screen or sheet lies over the menu's own scroll area, as its last child.
        scroll = overflowing_scroll(menu->child(menu->child_count() - 1));
    }
    tvtest::MenuWorld w;
    tvtest::PlayerEvents player{w.tree};
    eng::ScrollContainer* scroll = nullptr;
};

// Wheel notches at the list's centre scroll it, elsewhere they leave it, and back up it stops at
// the top.
void wheel_scrolls(tvtest::PlayerEvents& player, eng::ScrollContainer* scroll, const char* name) {
    const Vec2 centre = on_screen(scroll, scroll->size() / 2.0f);
    player.wheel(centre, -2);
    EXPECT_GT(scroll->scroll_vertical(), 0.0f) << name;
    const float down = scroll->scroll_vertical();
    player.wheel({4, 4}, -2);
    EXPECT_EQ(scroll->scroll_vertical(), down) << name;
    player.wheel(centre, 50);
    EXPECT_EQ(scroll->scroll_vertical(), 0.0f) << name;
}

// The bar, grabbed at the right edge near the top, dragged to the bottom shows the end; a press
// on the track near the top brings it back there.
void bar_drags(tvtest::PlayerEvents& player, eng::ScrollContainer* scroll, const char* name) {
    const float right = scroll->size().x - 5.0f;
    player.drag(on_screen(scroll, {right, 4}), on_screen(scroll, {right, scroll->size().y + 40}));
    EXPECT_EQ(scroll->scroll_vertical(), scroll->max_scroll()) << name;
    player.click(on_screen(scroll, {right, 1}));
    EXPECT_EQ(scroll->scroll_vertical(), 0.0f) << name;
}

}  // namespace

TEST(WheelScroll, HudPanelsScrollUnderThePointer) {
    for (const Panel& p : PANELS) {
        HudPanelScene s(p);
        ASSERT_TRUE(s.player.ok());
        ASSERT_TRUE(s.scroll) << p.name << ": nothing to scroll";
        wheel_scrolls(s.player, s.scroll, p.name);
    }
}

TEST(WheelScroll, MenuListsScrollUnderThePointer) {
    for (const MenuScreen& m : MENU_SCREENS) {
        MenuScreenScene s(m);
        ASSERT_TRUE(s.player.ok());
        ASSERT_TRUE(s.scroll) << m.name << ": nothing to scroll";
        wheel_scrolls(s.player, s.scroll, m.name);
    }
}

TEST(WheelScroll, ScrollBarsAreDragged) {
    for (const Panel& p : PANELS) {
        HudPanelScene s(p);
        ASSERT_TRUE(s.scroll) << p.name;
        bar_drags(s.player, s.scroll, p.name);
    }
    for (const MenuScreen& m : MENU_SCREENS) {
        MenuScreenScene s(m);
        ASSERT_TRUE(s.scroll) << m.name;
        bar_drags(s.player, s.scroll, m.name);
    }
}

TEST(WheelScroll, TheOpenChatScrollsBackThroughItsLines) {
    tvtest::HudPlayer s;
    tvtest::PlayerEvents& player = s.player;
    ASSERT_TRUE(player.ok());
    tv::McChat* chat = s.scene.hud().mc_chat.get();
    ASSERT_TRUE(chat);
    for (int i = 1; i <= 30; ++i) chat->add_line("ligne " + std::to_string(i));
    player.frame();
    eng::ScrollContainer* history = overflowing_scroll(chat);
    const Vec2 over_history = on_screen(chat, {100, 100});
    // Closed, the chat lets the wheel through: its ten lines fit.
    EXPECT_FALSE(history) << "ten lines fit the closed chat";
    player.key(SDL_SCANCODE_T);
    ASSERT_TRUE(chat->open);
    player.frame();
    history = overflowing_scroll(chat);
    ASSERT_TRUE(history) << "twenty lines overflow the open chat";
    EXPECT_EQ(history->scroll_vertical(), history->max_scroll()) << "the latest line in view";
    player.wheel(over_history, 2);
    EXPECT_LT(history->scroll_vertical(), history->max_scroll());
    player.wheel(over_history, 100);
    EXPECT_EQ(history->scroll_vertical(), 0.0f);
    // A new line brings the end back into view only while the view is at the end.
    chat->add_line("ligne 31");
    player.frame();
    EXPECT_EQ(history->scroll_vertical(), 0.0f);
    player.wheel(over_history, -100);
    chat->add_line("ligne 32");
    player.frame();
    EXPECT_EQ(history->scroll_vertical(), history->max_scroll());
}
