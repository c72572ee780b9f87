// The game's text fields as a player uses them: clicks, drags and double clicks to select, the
// Ctrl keys to copy, cut and paste, and accented letters typed through the system's text input.
// Every event is pushed into SDL's queue and read by the frame loop.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/clipboard.h"
#include "engine/ui/font.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "game/ui/main_menu.h"
#include "game/ui/mc_chat.h"
#include "tests/game/ui/menu_world.h"
#include "tests/game/ui/player_screen.h"
#include "tests/support/headless_app.h"

namespace {

using eng::Vec2;
using tvtest::centre_of;
using tvtest::on_screen;

// The window point just inside the character at a column of a field's text.
Vec2 at_column(eng::LineEdit* f, int column) {
    auto font = f->get_theme_font();
    const std::string& t = f->text();
    size_t bytes = 0;
    for (int i = 0; i < column && bytes < t.size(); ++i) {
        ++bytes;
        while (bytes < t.size() && (static_cast<unsigned char>(t[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    const float left = f->get_theme_stylebox("focus")->offset().x;
    const float x = left + font->string_width(t.substr(0, bytes), f->get_theme_font_size()) + 1.0f;
    return on_screen(f, {x, f->size().y / 2.0f});
}

}  // namespace

TEST(TextFields, TheSignInSheetTakesAccentsSelectionsAndTheClipboard) {
    tvtest::MenuWorld w;
    tvtest::PlayerEvents player(w.tree);
    ASSERT_TRUE(player.ok());
    tv::MainMenu* menu = w.open_menu();
    player.frame();
    eng::LineEdit* email = tvtest::shown_field(menu, "E-mail");
    eng::LineEdit* password = tvtest::shown_field(menu, "Mot de passe");
    ASSERT_TRUE(email && password) << "the sign-in sheet is open at start";
    eng::clipboard::set_text("");

    player.click(centre_of(email));
    EXPECT_TRUE(email->has_focus());
    player.type("andré.lefèvre@forêt.fr");
    EXPECT_EQ(email->text(), "andré.lefèvre@forêt.fr");
    // A double click takes the word under the pointer; typing replaces it.
    player.double_click(at_column(email, 8));
    EXPECT_EQ(email->selected_text(), "lefèvre");
    player.type("çœur");
    EXPECT_EQ(email->text(), "andré.çœur@forêt.fr");
    // Shift with the arrows, then a cut and a paste at the start.
    player.key(SDL_SCANCODE_END);
    for (int i = 0; i < 3; ++i) player.key(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(email->selected_text(), ".fr");
    player.key(SDL_SCANCODE_X, KMOD_LCTRL);
    EXPECT_EQ(email->text(), "andré.çœur@forêt");
    player.key(SDL_SCANCODE_HOME);
    player.key(SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(email->text(), ".frandré.çœur@forêt");
    // A drag over the first three characters, and Ctrl+A.
    player.drag(at_column(email, 0) - Vec2(1, 0), at_column(email, 3) - Vec2(1, 0));
    EXPECT_EQ(email->selected_text(), ".fr");
    player.key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(email->text(), "andré.çœur@forêt");
    player.key(SDL_SCANCODE_A, KMOD_LCTRL);
    player.key(SDL_SCANCODE_C, KMOD_LCTRL);
    EXPECT_EQ(eng::clipboard::text(), "andré.çœur@forêt");

    // The password field takes the paste but never gives its text back.
    player.click(centre_of(password));
    EXPECT_TRUE(password->has_focus());
    EXPECT_FALSE(email->has_selection());
    player.key(SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(password->text(), "andré.çœur@forêt");
    player.type("è");
    player.key(SDL_SCANCODE_A, KMOD_LCTRL);
    player.key(SDL_SCANCODE_C, KMOD_LCTRL);
    player.key(SDL_SCANCODE_X, KMOD_LCTRL);
    EXPECT_EQ(eng::clipboard::text(), "andré.çœur@forêt");
    EXPECT_EQ(password->text(), "andré.çœur@forêtè");
}

TEST(TextFields, TheChatLineTakesAccentsAndTypedLettersStayOutOfPlay) {
    tvtest::HudPlayer s;
    tvtest::PlayerEvents& player = s.player;
    ASSERT_TRUE(player.ok());
    tv::McChat* chat = s.scene.hud().mc_chat.get();
    ASSERT_TRUE(chat);
    player.key(SDL_SCANCODE_T);
    ASSERT_TRUE(chat->open);
    eng::LineEdit* line = chat->input_line();
    EXPECT_EQ(line->text(), "") << "the key that opened the chat is not typed";
    // Letters that are also game keys (C: codex, I: inventory, J: quests) only type.
    player.type("ça c'est à l'œil : ji");
    EXPECT_EQ(line->text(), "ça c'est à l'œil : ji");
    EXPECT_FALSE(s.scene.hud().panel_open());
    player.key(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
    player.key(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
    player.key(SDL_SCANCODE_C, KMOD_LCTRL);
    EXPECT_EQ(eng::clipboard::text(), "ji");
    player.key(SDL_SCANCODE_HOME);
    player.key(SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(line->text(), "jiça c'est à l'œil : ji");
    EXPECT_FALSE(s.scene.hud().panel_open());
}

TEST(TextFields, TypedAccentsAndTheSelectionAreDrawn) {
    tvtest::MenuWorld w;
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL";
    tvtest::PlayerEvents player(w.tree, std::move(app));
    tv::MainMenu* menu = w.open_menu();
    player.frame();
    eng::LineEdit* email = tvtest::shown_field(menu, "E-mail");
    ASSERT_TRUE(email);
    player.click(centre_of(email));
    player.type("éèàçœ ÉÈÀÇŒ");
    player.double_click(at_column(email, 7));
    EXPECT_EQ(email->selected_text(), "ÉÈÀÇŒ");
    player.frame();
    EXPECT_TRUE(tvtest::save_frame(player.app(), "text_fields", "accents_selected"));
}
