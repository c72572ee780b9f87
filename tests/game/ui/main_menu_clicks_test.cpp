// The main menu as a player clicks it, through SDL's event queue: the codex card's trip given up
// leaves nothing behind, the sign-in sheet opens by itself once a run, and the multiplayer sheet
// says a server is unreachable only once a try failed.
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "game/core/session_service.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/character_select.h"
#include "game/ui/main_menu.h"
#include "tests/game/ui/menu_world.h"
#include "tests/game/ui/player_screen.h"

namespace {

using eng::Variant;
using eng::Vec2;

eng::Label* label_with(eng::Node* root, const std::string& text) {
    eng::Label* found = nullptr;
    root->walk([&](eng::Node* n) {
        auto* l = dynamic_cast<eng::Label*>(n);
        if (!found && l && l->text() == text) found = l;
    });
    return found;
}

// A click at the centre of the visible button with that text; false when there is none, or when
// what lies under its centre is something else (a sheet over it).
bool click_button(tvtest::PlayerEvents& player, eng::Node* root, const std::string& text) {
    eng::Button* b = root ? tvtest::shown_button(root, text) : nullptr;
    if (!b) return false;
    eng::Gui* gui = eng::Gui::of(b);
    const Vec2 centre = gui->transform_of(b).apply(b->size() / 2.0f);
    if (gui->control_at(centre) != b) return false;
    player.click(centre);
    player.frame();
    return true;
}

const char* const UNREACHABLE_NOTE = "Serveur injoignable : le jeu reste en solo, rien n'est perdu.";

// A session service that answers only when the test says so.
struct QuietSessions : tv::SessionService {
    void request_servers() override {}
    void request_list(int, bool) override {}
    void join_session(const Variant&) override {}
    bool join_ip(const std::string&, int) override { return true; }
    void join_by_code(const std::string&) override {}
    bool host(const std::string&, int, const std::string&) override { return false; }
    std::string my_name() const override { return "orlene"; }
};

}  // namespace

TEST(MainMenuClicks, TheCodexCardsTripGivenUpLeavesNoPanelBehind) {
    struct Case {
        const char* name;
        std::vector<std::string> clicks;  // on the menu, then on the choice screen
        std::string panel;
    } cases[] = {
        {"codex card, then a character", {"Codex", "Boris"}, "codex"},
        {"codex card given up, then Jouer and a character", {"Codex", "Retour", "Jouer", "Boris"}, ""},
        {"codex card given up, then the story", {"Codex", "Retour", "Solo — Histoire"}, ""},
    };
    for (const Case& c : cases) {
        tvtest::MenuWorld w;
        // A character, none chosen yet: "Jouer" and the codex card pass through the choice screen.
        w.start_characters()->characters = Variant::array({{{"id", 6}, {"name", "Boris"}, {"appearance", nullptr},
                                                            {"claim", nullptr}, {"planet", nullptr}}});
        w.sign_in();
        tvtest::PlayerEvents player(w.tree);
        ASSERT_TRUE(player.ok());
        w.open_menu();
        player.frame();
        for (const std::string& text : c.clicks)
            ASSERT_TRUE(click_button(player, w.tree.current_scene(), text)) << c.name << ": " << text;
        w.lay_out();
        EXPECT_EQ(w.worlds, 1) << c.name;
        EXPECT_EQ(w.gm->open_panel_on_start, c.panel) << c.name;
    }
}

TEST(MainMenuClicks, TheSignInSheetOpensByItselfOnceARun) {
    tvtest::MenuWorld w;
    tvtest::PlayerEvents player(w.tree);
    ASSERT_TRUE(player.ok());
    tv::MainMenu* menu = w.open_menu();
    player.frame();
    EXPECT_TRUE(tv::AccessKey::_login_sheet(*menu)->visible()) << "signed out at the first start";
    EXPECT_FALSE(click_button(player, menu, "Solo — Histoire")) << "the sheet lies over the menu";
    ASSERT_TRUE(click_button(player, menu, "‹ Retour"));
    ASSERT_TRUE(click_button(player, menu, "Solo — Histoire"));
    w.lay_out();
    EXPECT_EQ(w.worlds, 1);

    // Back from the world ("Menu principal"): the menu answers at once, with no sheet over it.
    menu = w.open_menu();
    player.frame();
    EXPECT_FALSE(tv::AccessKey::_login_sheet(*menu)->visible());
    ASSERT_TRUE(click_button(player, menu, "Solo — Histoire"));
    w.lay_out();
    EXPECT_EQ(w.worlds, 2);

    // The account button still opens it, and so does signing out.
    menu = w.open_menu();
    player.frame();
    ASSERT_TRUE(click_button(player, menu, "Se connecter"));
    EXPECT_TRUE(tv::AccessKey::_login_sheet(*menu)->visible());
    ASSERT_TRUE(click_button(player, menu, "‹ Retour"));
    w.sign_in();
    w.nm->logged_in.emit(w.nm->user);
    EXPECT_FALSE(tv::AccessKey::_login_sheet(*menu)->visible());
    w.nm->logout();
    player.frame();
    EXPECT_TRUE(tv::AccessKey::_login_sheet(*menu)->visible());
}

TEST(MainMenuClicks, TheMultiplayerSheetSaysUnreachableOnlyAfterAFailedTry) {
    struct Case {
        const char* name;
        std::function<void(QuietSessions&, tvtest::PlayerEvents&, tv::MainMenu*)> then;
        bool note;
    } cases[] = {
        {"nothing tried yet", [](QuietSessions&, tvtest::PlayerEvents&, tv::MainMenu*) {}, false},
        {"a server list", [](QuietSessions& s, tvtest::PlayerEvents&, tv::MainMenu*) {
             s.servers_received.emit(eng::parse_json(R"([{"name": "Monde", "ip": "10.0.0.5"}])"), true);
         }, false},
        {"no server online", [](QuietSessions& s, tvtest::PlayerEvents&, tv::MainMenu*) {
             s.servers_received.emit(Variant::array(), true);
         }, false},
        {"the list unreachable", [](QuietSessions& s, tvtest::PlayerEvents&, tv::MainMenu*) {
             s.servers_received.emit(Variant::array(), false);
         }, true},
        {"a join that failed", [](QuietSessions& s, tvtest::PlayerEvents& p, tv::MainMenu* m) {
             eng::LineEdit* address = tvtest::shown_field(m, "Adresse manuelle (hôte ou IP, facultatif)");
             ASSERT_TRUE(address);
             p.click(tvtest::centre_of(address));
             p.type("10.0.0.5");
             ASSERT_TRUE(click_button(p, m, "Rejoindre cette adresse"));
             s.join_result.emit(false, "Connexion impossible.");
         }, true},
    };
    for (const Case& c : cases) {
        tvtest::MenuWorld w;
        w.sign_in();
        QuietSessions sessions;
        tv::UpwardHooks::get().sessions = [&sessions] { return &sessions; };
        tvtest::PlayerEvents player(w.tree);
        ASSERT_TRUE(player.ok());
        tv::MainMenu* menu = w.open_menu();
        player.frame();
        ASSERT_TRUE(click_button(player, menu, "Multijoueur")) << c.name;
        eng::Label* note = label_with(menu, UNREACHABLE_NOTE);
        ASSERT_TRUE(note) << c.name;
        c.then(sessions, player, menu);
        player.frame();
        EXPECT_EQ(note->is_visible_in_tree(), c.note) << c.name;
        tv::UpwardHooks::get() = {};
    }
}
