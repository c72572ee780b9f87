/*
 * Checks the main menu from outside: a case builds a MenuWorld, prepares the sign-in, update or
 * session state, opens the menu, then presses buttons or emits signals and reads the labels
 * through AccessKey. State and hooks the menu reads while it opens have to be in place before
 * open_menu. Most multiplayer cases put FakeSessions behind the UpwardHooks sessions hook, so
 * requests land in a log and replies come only when the test emits them; a later case runs the
 * sheet against MultiplayerManager itself. Going on to the planet shows as a count in w.worlds.
 * Window sizes are given in each case because sheet size, orientation and margins depend on them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/fs.h"
#include "game/diagnostics/access_key.h"
#include "game/core/session_service.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ui/customize_screen.h"
#include "game/ui/menu_rules.h"
#include "tests/engine/net/local_service.h"
#include "tests/game/ui/menu_world.h"

namespace {

using tv::MainMenu;
using tvtest::MenuWorld;

// A session service that records the calls and answers only when told to.
struct FakeSessions : tv::SessionService {
    // Requests in call order, each a short word followed by its arguments: planet 0 without the
    // free filter gives "list 0", with it "list 0 free". Tests compare the last entry, or the size
    // when nothing may have been sent.
    std::vector<std::string> calls;
    bool host_ok = true;
    // Only logs the request; the reply is a separate servers_received signal, which lets a test
    // look at the waiting state first.
    void request_servers() override { calls.push_back("servers"); }
    void request_list(int planet, bool free) override {
        calls.push_back("list " + std::to_string(planet) + (free ? " free" : ""));
    }
    // Logs just the ip field of the record, which is enough to tell which server of a list was
    // chosen.
    void join_session(const eng::Variant& r) override { calls.push_back("join " + eng::get_string(r, "ip")); }
    // Reports the attempt as accepted; whether the join worked is told apart from this, through
    // join_result.
    bool join_ip(const std::string& a, int p) override {
        calls.push_back("ip " + a + ":" + std::to_string(p));
        return true;
    }
    // The code is logged as received, so spaces the menu leaves around it stay visible in the log.
    void join_by_code(const std::string& c) override { calls.push_back("code " + c); }
    // The bars keep the three arguments apart, so a name that was trimmed or cut short shows
    // exactly, as in "host Base|1024|public".
    bool host(const std::string& n, int p, const std::string& v) override {
        calls.push_back("host " + n + "|" + std::to_string(p) + "|" + v);
        return host_ok;
    }
    // The host sheet builds its proposed session name from this, "Session de orlene".
    std::string my_name() const override { return "orlene"; }
};

// Finds a button by its exact caption. The walk goes over the whole subtree, and the test on found
// keeps the first match. Hidden buttons are skipped, so a caption used in several places resolves
// to the one on screen. Returns null when nothing matches, so the sheet or mode must be open
// before a caller presses the result.
eng::Button* button_with(eng::Node* n, const std::string& text) {
    eng::Button* found = nullptr;
    n->walk([&](eng::Node* c) {
        auto* b = dynamic_cast<eng::Button*>(c);
        if (!found && b && b->text() == text && b->is_visible_in_tree()) found = b;
    });
    return found;
}

// Same search for text fields, by placeholder because the text itself changes during a test.
// "Port" is the placeholder in the shared, host and ip modes alike, so the result depends on which
// mode is showing.
eng::LineEdit* field_with(eng::Node* n, const std::string& placeholder) {
    eng::LineEdit* found = nullptr;
    n->walk([&](eng::Node* c) {
        auto* f = dynamic_cast<eng::LineEdit*>(c);
        if (!found && f && f->placeholder_text == placeholder && f->is_visible_in_tree()) found = f;
    });
    return found;
}

// Gives the child named "Sheet", which carries the size and the panel style; the outer control is
// what gets shown and hidden. The cast is unchecked, so that child has to be a Control.
eng::Control* sheet_of(eng::Control* root) { return static_cast<eng::Control*>(root->get_node("Sheet")); }

TEST(MainMenu, RunModesPassStraightToThePlanet) {
    struct Case {
        std::vector<std::string> args;
        // Whether the menu is the tree's current scene or just a node within another one.
        bool current;
        // True only when a recognised option and a current menu come together; "--tv-shot-menu"
        // alone keeps the menu, but beside "--tv-shot" the menu is passed.
        bool passes;
    } cases[] = {
        {{"--tv-test"}, true, true},
        {{"--tv-shot"}, true, true},
        {{"--tv-mp-probe"}, true, true},
        {{"--tv-shot", "--tv-shot-menu"}, true, true},
        {{"--tv-shot-menu"}, true, false},
        {{"--tv-test-x"}, true, false},  // whole options only
        {{"--tv-test"}, false, false},   // a menu inside another scene never jumps
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--tv-fresh");
        MenuWorld w(args);
        // The returned pointer is left alone: when the menu passes, the planet has already taken
        // its place as current scene. The other branch looks the menu up in the tree again.
        MainMenu* m = w.open_menu({1280, 720}, c.current);
        (void)m;
        EXPECT_EQ(w.worlds, c.passes ? 1 : 0) << c.args[0];
        if (c.passes) {
            EXPECT_EQ(w.tree.current_scene()->name(), "PlanetStandIn");
        } else {
            auto* menu = w.tree.root()->find_child_of_type<MainMenu>();
            ASSERT_TRUE(menu);
            // An existing play button shows that the menu was really built, not merely left in the
            // tree.
            EXPECT_TRUE(menu->btn_play) << c.args[0];
        }
    }
}

TEST(MainMenu, CaptureModeSignsInWithoutSendingOrWriting) {
    MenuWorld w({"--tv-shot-menu", "--tv-fresh", "--tv-no-net"});
    int captures = 0;
    // The hook has to be set before open_menu, which calls it once while opening and adopts the
    // returned node as a child of the menu.
    tv::UpwardHooks::get().make_menu_capture = [&] {
        ++captures;
        return std::make_unique<eng::Node>("shot_menu");
    };
    // Any session file left on disk goes first; otherwise the last check could not tell an old
    // file from one written here.
    const std::string session = eng::fs::user_path(w.nm->session_path);
    eng::fs::remove_file(session);
    MainMenu* m = w.open_menu();
    EXPECT_EQ(captures, 1);
    EXPECT_TRUE(m->get_node("shot_menu"));
    // Holding is what keeps requests from leaving: they may be queued but are not sent.
    EXPECT_TRUE(w.nm->hold_sending);
    EXPECT_EQ(tv::AccessKey::_acct_name(*m)->text(), "orlene");
    // The initials are the first two letters in capitals, so "orlene" gives "OR"; a one-letter
    // name gives one capital.
    EXPECT_EQ(tv::AccessKey::_acct_initials(*m)->text(), "OR");
    EXPECT_EQ(tv::AccessKey::_account_label(*m)->text(), "Connecté : orlene");
    EXPECT_FALSE(tv::AccessKey::_login_sheet(*m)->visible());
    // Even a refused call of the stand-in token writes nothing and sends nothing.
    w.nm->refresh_profile();
    // Called directly, to show that the writing step itself declines in this mode and does not
    // depend on its callers.
    tv::AccessKey::_write_session(*w.nm);
    // Thirty steps of 0.05 make 1.5 s of tree time, so a request that was going to start has the
    // chance to do so before the check.
    for (int i = 0; i < 30; ++i) w.tree.advance(0.05);
    EXPECT_FALSE(tv::AccessKey::_busy(*w.nm));
    EXPECT_FALSE(eng::fs::exists(session));
}

TEST(MainMenu, WindowScaleFollowsOnlyTheCurrentScene) {
    struct Case {
        eng::Vec2 window;
        bool current;
        // A small window shrinks the content: a height of 360 gives 360 / 540, about 0.67. A
        // larger one does not enlarge it: 720 stays at 1, not 1.33. A menu that is not the current
        // scene leaves the scale at 1.
        float scale;
    } cases[] = {
        {{640, 360}, true, 360.0f / 540.0f},
        {{1280, 720}, true, 1.0f},
        {{640, 360}, false, 1.0f},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.open_menu(c.window, c.current);
        EXPECT_FLOAT_EQ(eng::Gui::for_tree(w.tree).content_scale(), c.scale) << c.window.x << " " << c.current;
    }
    MenuWorld w;
    w.open_menu({640, 360});
    // The scale belongs to the whole tree's Gui, so without being reset the next scene would be
    // drawn at the menu's 0.67.
    w.tree.set_current_scene(std::make_unique<eng::Node>("Elsewhere"));
    EXPECT_FLOAT_EQ(eng::Gui::for_tree(w.tree).content_scale(), 1.0f);  // put back on leaving
}

TEST(MainMenu, SheetsAndOrientationFollowTheSize) {
    struct Case {
        eng::Vec2 size;
        // Below a width of 900 the sheet fills the window; from 900 on it is 600 wide. The pair
        // 899 and 900 pins the limit.
        bool full_screen;
        // Height of a sheet that does not fill the window: the window's less 60, at most 720. So
        // 700 gives 640, 720 gives 660, and 900 would give 840 but is held to 720.
        float sheet_h;
        // The main box turns vertical when the width is at most 1.1 times the height. 1100 by 1000
        // is exactly on the limit and still counts; 1101 does not.
        bool vertical_main;
    } cases[] = {
        {{899, 700}, true, 700, false},
        {{900, 700}, false, 640, false},
        {{1280, 720}, false, 660, false},
        {{1280, 900}, false, 720, false},
        {{1100, 1000}, false, 720, true},  // exactly 1.1 times as wide: portrait
        {{1101, 1000}, false, 720, false},
        {{540, 1170}, true, 1170, true},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        // Opened as a non-current scene, so the content scale stays 1 and the sizes measured below
        // are in the same units as the window.
        MainMenu* m = w.open_menu(c.size, false);
        tv::AccessKey::_show_sheet(*m, tv::AccessKey::_settings_panel(*m));
        // Rectangles are only meaningful after a layout pass, and the sheet has just been shown.
        w.lay_out();
        const eng::Rect2 r = sheet_of(tv::AccessKey::_settings_panel(*m))->global_rect();
        EXPECT_FLOAT_EQ(r.size.x, c.full_screen ? c.size.x : 600) << c.size.x << "x" << c.size.y;
        EXPECT_FLOAT_EQ(r.size.y, c.sheet_h) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(tv::AccessKey::_main(*m)->vertical(), c.vertical_main) << c.size.x << "x" << c.size.y;
    }
}

TEST(MainMenu, AccountAndFooterStates) {
    struct Case {
        const char* name;
        // Being signed in decides what may be used; being online only changes the wording, so an
        // offline player who is signed in can still play.
        bool signed_in, online;
        const char* username;
        // The status line stays empty except for the player who is signed in but offline, who is
        // told that updates were not checked.
        const char* acct_name, *initials, *state, *server, *status;
    } cases[] = {
        {"signed out", false, false, "", "Non connecté", "?", "● Hors ligne", "Serveur : non connecté", ""},
        {"signed in offline", true, false, "orlene", "orlene", "OR", "● Hors ligne", "Serveur : hors ligne",
         "Hors ligne : jeu disponible, mises à jour non vérifiées"},
        {"signed in online", true, true, "a", "a", "A", "● En ligne", "Serveur : en ligne", ""},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        // Signing in comes before opening, so the menu has to read the existing state, with no
        // sign-in signal to help it.
        if (c.signed_in) w.sign_in(c.username, c.online);
        MainMenu* m = w.open_menu();
        EXPECT_EQ(tv::AccessKey::_acct_name(*m)->text(), c.acct_name) << c.name;
        EXPECT_EQ(tv::AccessKey::_acct_initials(*m)->text(), c.initials) << c.name;
        EXPECT_EQ(tv::AccessKey::_acct_state(*m)->text(), c.state) << c.name;
        EXPECT_EQ(tv::AccessKey::_server(*m)->text(), c.server) << c.name;
        EXPECT_EQ(tv::AccessKey::_status(*m)->text(), c.status) << c.name;
        // Without an account the sign-in sheet opens by itself.
        EXPECT_EQ(tv::AccessKey::_login_sheet(*m)->visible(), !c.signed_in) << c.name;
        // Play and codex stay in view but disabled when signed out, whereas the multiplayer button
        // is hidden altogether.
        EXPECT_EQ(m->btn_play->disabled(), !c.signed_in) << c.name;
        EXPECT_EQ(m->btn_codex->disabled(), !c.signed_in) << c.name;
        EXPECT_EQ(m->btn_mp->visible(), c.signed_in) << c.name;
        EXPECT_EQ(tv::AccessKey::_play_hint(*m)->text(), c.signed_in ? "" : "Connectez-vous pour jouer.") << c.name;
        EXPECT_EQ(tv::AccessKey::_acct_btn(*m)->text(), c.signed_in ? "Se déconnecter" : "Se connecter") << c.name;
    }
}

// The footer follows a sign-out and a sign-in made while the menu shows, as it does at start.
TEST(MainMenu, TheFooterFollowsSigningOutAndIn) {
    MenuWorld w;
    w.sign_in();
    MainMenu* m = w.open_menu();
    EXPECT_EQ(tv::AccessKey::_server(*m)->text(), "Serveur : en ligne");
    tv::AccessKey::_acct_action(*m);  // "Se déconnecter"
    EXPECT_FALSE(w.nm->is_logged_in());
    EXPECT_EQ(tv::AccessKey::_server(*m)->text(), "Serveur : non connecté");
    // Imitates a sign-in without any request. The token is set before the signal, so a listener
    // that looks at it finds it in place.
    w.nm->token = "jeton-de-test";
    w.nm->logged_in.emit(w.nm->user);
    EXPECT_EQ(tv::AccessKey::_server(*m)->text(), "Serveur : en ligne");
}

TEST(MainMenu, UpdateFooterLines) {
    struct Case {
        // The update manager's answer as JSON. "mandatory" alters the button's caption but not the
        // status line; without an update the button is hidden and the status says the game is up
        // to date.
        const char* info;
        bool shown;
        const char* button, *status;
    } cases[] = {
        {R"({"update_available": true, "download_url": "https://x/t.pck", "latest": "1.2.0", "mandatory": false})", true, "Mettre à jour · v1.2.0", "Version 1.2.0 disponible"},
        {R"({"update_available": true, "download_url": "https://x/t.pck", "latest": "1.2.0", "mandatory": true})", true, "Mise à jour obligatoire · v1.2.0", "Version 1.2.0 disponible"},
        {R"({"update_available": false, "latest": "1.0.0"})", false, "", "Jeu à jour"},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.sign_in();
        // Given to the update manager before the menu opens, so the footer is drawn from an answer
        // already held.
        w.um->info = eng::parse_json(c.info);
        MainMenu* m = w.open_menu();
        EXPECT_EQ(m->btn_update->visible(), c.shown) << c.info;
        // The caption is compared only when the button shows; on a hidden one it has no meaning
        // for the player.
        if (c.shown) {
            EXPECT_EQ(m->btn_update->text(), c.button);
        }
        EXPECT_EQ(tv::AccessKey::_status(*m)->text(), c.status) << c.info;
    }
}

TEST(MainMenu, ALongUpdateOfferFitsAPhone) {
    MenuWorld w;
    // Long name, long version and the longer "obligatoire" caption come together here, to make the
    // widest footer in the narrowest window of these tests.
    w.sign_in("explorateur-au-nom-vraiment-tres-long");
    w.um->info = eng::parse_json(R"({"update_available": true, "download_url": "https://x/t.pck",
        "latest": "12.345.678-beta", "mandatory": true})");
    MainMenu* m = w.open_menu({360, 640}, false);
    EXPECT_TRUE(m->btn_update->visible());
    // A container cannot be laid out narrower than its combined minimum, so one caption that
    // refuses to shrink would push the whole menu past 360. The next check measures the button's
    // own right edge.
    EXPECT_LE(tv::AccessKey::_margin(*m)->get_combined_minimum_size().x, 360.0f);
    EXPECT_LE(m->btn_update->global_rect().end().x, 360.0f);
}

TEST(MainMenu, SignOutOpensTheSignInSheet) {
    MenuWorld w;
    w.sign_in();
    MainMenu* m = w.open_menu();
    // Another sheet is open first, so the test shows that signing out replaces it and does not
    // leave two on top of each other.
    tv::AccessKey::_show_sheet(*m, tv::AccessKey::_settings_panel(*m));
    tv::AccessKey::_acct_action(*m);
    EXPECT_TRUE(tv::AccessKey::_login_sheet(*m)->visible());
    EXPECT_FALSE(tv::AccessKey::_settings_panel(*m)->visible());
    EXPECT_TRUE(m->btn_play->disabled());
    EXPECT_FALSE(m->btn_mp->visible());
}

TEST(MainMenu, SignInFailures) {
    MenuWorld w;
    w.nm->hold_sending = true;  // the queue keeps what the menu asked for
    MainMenu* m = w.open_menu();
    // Blanks count as an empty e-mail: the text is trimmed before it is judged, so no request is
    // queued.
    tv::AccessKey::_email(*m)->set_text("   ");
    tv::AccessKey::_password(*m)->set_text("secret");
    tv::AccessKey::_login(*m);
    EXPECT_EQ(tv::AccessKey::_login_msg(*m)->text(), "Renseignez l'e-mail et le mot de passe.");
    // Tells whether a sign-in request is waiting. It works because hold_sending keeps the queue
    // from draining.
    auto login_queued = [&] {
        // Kept in a variable so that begin and end below come from the same list.
        const std::vector<std::string> tags = w.nm->queued_tags();
        return std::find(tags.begin(), tags.end(), "login") != tags.end();
    };
    EXPECT_FALSE(login_queued());

    tv::AccessKey::_email(*m)->set_text(" lia@example.org ");
    tv::AccessKey::_password(*m)->set_text("secret");
    tv::AccessKey::_password(*m)->text_submitted.emit("secret");  // Enter in the password field
    EXPECT_EQ(tv::AccessKey::_login_msg(*m)->text(), "Connexion…");
    // The password leaves the field as soon as the request is queued, before any answer.
    EXPECT_EQ(tv::AccessKey::_password(*m)->text(), "");
    // An assertion that stops the test, since the next line reads the front of the queue and an
    // empty one has none.
    ASSERT_TRUE(login_queued());
    EXPECT_EQ(eng::get_string(tv::AccessKey::_queue(*w.nm).front().item["body"], "email"), "lia@example.org");

    // A refused sign-in with a wait time: the 60 ends up in the sentence, and both the sign-in
    // sheet and the network message show it.
    w.nm->login_failed.emit("rate_limit", "", 60);
    EXPECT_EQ(tv::AccessKey::_login_msg(*m)->text(), "Trop de tentatives : réessayez dans 60 s.");
    EXPECT_EQ(tv::AccessKey::_net_msg(*m)->text(), "Trop de tentatives : réessayez dans 60 s.");
    // For a plain error the service's own text is appended to the refusal.
    w.nm->login_failed.emit("error", "Compte suspendu", 0);
    EXPECT_EQ(tv::AccessKey::_login_msg(*m)->text(), "Connexion refusée : Compte suspendu");

    // A plain-http service elsewhere never receives the password.
    tv::AccessKey::_queue(*w.nm).clear();
    w.nm->base_url = "http://service.example/api/v1";
    tv::AccessKey::_email(*m)->set_text("lia@example.org");
    tv::AccessKey::_password(*m)->set_text("secret");
    tv::AccessKey::_login(*m);
    EXPECT_FALSE(login_queued());
    // Refusing the address clears the field too, so the password does not linger after an attempt
    // that went nowhere.
    EXPECT_EQ(tv::AccessKey::_password(*m)->text(), "");
}

TEST(MainMenu, ServiceAddressAndSignUpLink) {
    struct Case {
        const char* typed;
        const char* message;
        // Address in force afterwards. A refused one leaves the previous value; an accepted one is
        // stored without outer blanks and without its final slash.
        const char* stored;
    } cases[] = {
        {"ftp://service.example/api", "L'URL doit commencer par http:// ou https://", "http://127.0.0.1:9/api/v1"},
        {"  https://service.example/api/v1/ ", "URL enregistrée.", "https://service.example/api/v1"},
        {"http://service.example/api/v1",
         "Adresse refusée : en http://, le mot de passe circulerait en clair. Utilisez https://",
         "http://127.0.0.1:9/api/v1"},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        MainMenu* m = w.open_menu();
        tv::AccessKey::_url_edit(*m)->set_text(c.typed);
        // Two refusals are told apart: an unknown scheme, and plain http to another host. The
        // address already in force is itself http, but on the local machine.
        tv::AccessKey::_save_url(*m);
        EXPECT_EQ(tv::AccessKey::_net_msg(*m)->text(), c.message) << c.typed;
        EXPECT_EQ(w.nm->base_url, c.stored) << c.typed;
    }
    MenuWorld w;
    w.nm->base_url = "https://service.example:8443/api/v1";
    MainMenu* m = w.open_menu();
    // The sign-up page is derived from the service address: scheme, host and port 8443 are kept,
    // and the path "/api/v1" gives way to "/inscription".
    tv::AccessKey::_open_signup(*m);
    EXPECT_EQ(tv::AccessKey::_opened_url(*m), "https://service.example:8443/inscription");
}

TEST(MainMenu, PlayStoryCodexAndCustomise) {
    {
        MenuWorld w;
        MainMenu* m = w.open_menu();
        // Emitting the signal goes round the button's disabled state, so it is the handler that
        // must refuse; the codex is called directly for the same reason.
        m->btn_play->pressed.emit();
        tv::AccessKey::_open_codex(*m);
        EXPECT_EQ(w.worlds, 0);  // signed out: nothing
        m->btn_custom->pressed.emit();
        EXPECT_TRUE(m->find_child_of_type<tv::CustomizeScreen>());  // works signed out
        // Story mode needs no account either: it goes on to the planet from the same signed-out
        // menu.
        m->btn_story->pressed.emit();
        EXPECT_EQ(w.worlds, 1);
        EXPECT_TRUE(w.gm->story_mode);
    }
    {
        MenuWorld w;
        w.sign_in();
        MainMenu* m = w.open_menu();
        m->btn_codex->pressed.emit();
        EXPECT_EQ(w.worlds, 1);
        // The codex has no page in the menu: the planet is entered with a note of which panel to
        // open on arrival.
        EXPECT_EQ(w.gm->open_panel_on_start, "codex");
    }
    {
        MenuWorld w;
        // Story mode is on before the menu opens, as after coming back from a story game.
        w.gm->set_story_mode(true, true);
        MainMenu* m = w.open_menu();
        EXPECT_FALSE(w.gm->story_mode);  // the menu switches story mode off
        EXPECT_TRUE(m->btn_story);
    }
}

TEST(MainMenu, UpdateSheet) {
    MenuWorld w;
    w.sign_in();
    // Notes given as null must read like missing ones and lead to the fallback sentence.
    w.um->info = eng::parse_json(R"({"latest": "1.2.0", "notes": null})");
    MainMenu* m = w.open_menu();
    tv::AccessKey::_open_update(*m);
    EXPECT_EQ(tv::AccessKey::_upd_title(*m)->text(), "Mise à jour · v1.0.0 → v1.2.0");
    EXPECT_EQ(tv::AccessKey::_upd_notes(*m)->text(), "Pas de notes de version.");
    EXPECT_EQ(tv::AccessKey::_upd_action(*m)->text(), "Télécharger");
    struct Case {
        bool downloading;
        // Path of the finished download, which picks the label once nothing is downloading: a .pck
        // is installed with a restart, another file is just installed, and an empty path offers
        // the download. A running download wins over all of these with "Annuler".
        const char* path;
        const char* label;
    } cases[] = {
        {true, "", "Annuler"},
        {false, "updates/p.pck", "Installer et redémarrer"},
        {false, "updates/tessaroven.AppImage", "Installer"},
        {false, "", "Télécharger"},
    };
    for (const Case& c : cases) {
        w.um->downloading = c.downloading;
        w.um->downloaded_path = c.path;
        // The fields were written directly, with no signal to announce it, so the label is
        // recomputed by hand.
        tv::AccessKey::_set_action(*m);
        // On Android these labels are not compared.
        if (tv::UpdateManager::platform() != "android") {
            EXPECT_EQ(tv::AccessKey::_upd_action(*m)->text(), c.label) << c.label;
        }
    }
    w.um->downloading = false;
    // 1572864 of 3145728 bytes: divided by 1048576 that is 1.5 of 3.0, and half on the bar.
    w.um->download_progress.emit(1572864, 3145728);
    EXPECT_DOUBLE_EQ(tv::AccessKey::_upd_bar(*m)->value(), 50);
    EXPECT_EQ(tv::AccessKey::_upd_msg(*m)->text(), "1.5 / 3.0 Mo");
    // A total of 0 means the size is unknown: the bar stays at 0, with no division by it, and the
    // text shows a question mark.
    w.um->download_progress.emit(1572864, 0);
    EXPECT_DOUBLE_EQ(tv::AccessKey::_upd_bar(*m)->value(), 0);
    EXPECT_EQ(tv::AccessKey::_upd_msg(*m)->text(), "1.5 / ? Mo");
    // A failed download hides the bar and shows the reason. The path is still empty, so the button
    // offers the download again.
    w.um->download_finished.emit(false, "Empreinte SHA-256 refusée.");
    EXPECT_FALSE(tv::AccessKey::_upd_bar(*m)->visible());
    EXPECT_EQ(tv::AccessKey::_upd_msg(*m)->text(), "Empreinte SHA-256 refusée.");
    EXPECT_EQ(tv::AccessKey::_upd_action(*m)->text(), "Télécharger");
}

// A signed-in menu whose session service is the fake one. A test opens a mode, reads the calls,
// and emits the reply itself on sessions.
struct MpWorld {
    // The members declared below are already built when this body runs, so the menu and the fake
    // can be used here.
    MpWorld() {
        w.sign_in();
        // Set before the menu opens. The hook keeps this object's address, so an MpWorld has to
        // stay where it was created.
        tv::UpwardHooks::get().sessions = [this] { return &sessions; };
        m = w.open_menu();
    }
    MenuWorld w;
    FakeSessions sessions;
    MainMenu* m = nullptr;
};

TEST(MainMenuMultiplayer, SharedWorld) {
    // The last manual address is remembered in a file; without removing it the fields could start
    // from an earlier run's values and not from empty and 7777.
    eng::fs::remove_file(eng::fs::user_path(tv::SharedServerFile::FILE_NAME));
    MpWorld mp;
    MainMenu* m = mp.m;
    m->btn_mp->pressed.emit();
    EXPECT_EQ(tv::AccessKey::_mp_shared_status(*m)->text(), "Recherche du serveur…");
    // Joining stays disabled while no server is known; the list received below enables it in
    // effect.
    EXPECT_TRUE(tv::AccessKey::_mp_shared_btn(*m)->disabled());
    eng::LineEdit* address = field_with(tv::AccessKey::_mp_panel(*m), "Adresse manuelle (hôte ou IP, facultatif)");
    eng::LineEdit* port = field_with(tv::AccessKey::_mp_panel(*m), "Port");
    ASSERT_TRUE(address && port);
    EXPECT_EQ(address->text(), "");
    EXPECT_EQ(port->text(), "7777");

    // Two servers arrive and the first is the one shown and joined. The second lacks most fields
    // and must not disturb that.
    mp.sessions.servers_received.emit(eng::parse_json(R"([{"name": "Monde", "players_count": 3, "max_players": 16,
        "version": "1.0.0", "ip": "10.0.0.5", "port": 7777}, {"name": "Autre", "ip": "10.0.0.6"}])"), true);
    EXPECT_EQ(tv::AccessKey::_mp_shared_status(*m)->text(), "En ligne : Monde · 3/16 joueurs · v1.0.0");
    tv::AccessKey::_mp_shared_btn(*m)->pressed.emit();
    EXPECT_EQ(mp.sessions.calls.back(), "join 10.0.0.5");

    address->set_text("  monde.example ");
    port->set_text("17777");
    button_with(tv::AccessKey::_mp_panel(*m), "Rejoindre cette adresse")->pressed.emit();
    // Blanks around the host are dropped and the port becomes a number before the request goes
    // out.
    EXPECT_EQ(mp.sessions.calls.back(), "ip monde.example:17777");
    port->set_text("70000");
    button_with(tv::AccessKey::_mp_panel(*m), "Rejoindre cette adresse")->pressed.emit();
    EXPECT_EQ(mp.sessions.calls.back(), "ip monde.example:17777");  // refused, never sent
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Port invalide : un nombre de 1 à 65535.");
    mp.w.tree.advance(0.0);
    tv::AccessKey::_open_mp(*m, "shared");
    mp.w.lay_out();
    // Reopening the mode brings back the last address that was sent. The fields are looked up
    // again, as the earlier pointers may belong to the previous build of the sheet. The port is
    // 17777: the refused 70000 was not kept.
    EXPECT_EQ(field_with(tv::AccessKey::_mp_panel(*m), "Adresse manuelle (hôte ou IP, facultatif)")->text(), "monde.example");
    EXPECT_EQ(field_with(tv::AccessKey::_mp_panel(*m), "Port")->text(), "17777");
    // An empty list is still an answer, so the text says no server is online and does not keep
    // searching.
    mp.sessions.servers_received.emit(eng::Variant::array(), true);
    EXPECT_EQ(tv::AccessKey::_mp_shared_status(*m)->text(), "Aucun serveur en ligne pour le moment. Vous restez en solo.");
}

TEST(MainMenuMultiplayer, HostNameAndPort) {
    struct Case {
        // Trimmed, then cut to 60 characters: seventy x's arrive as sixty.
        std::string name;
        // A hosting port is pulled into 1024 to 65535 and not refused: 80 becomes 1024, 70000
        // becomes 65535, and text that is no number also gives 1024. Joining treats a bad port
        // differently and sends nothing.
        const char* port;
        std::string call;
    } cases[] = {
        {std::string(70, 'x'), "80", "host " + std::string(60, 'x') + "|1024|public"},
        {"  Base  ", "70000", "host Base|65535|public"},
        {"Base", "abc", "host Base|1024|public"},
    };
    for (const Case& c : cases) {
        // A new world for each case, because hosting leaves the menu and the count of worlds must
        // be exactly one.
        MpWorld mp;
        tv::AccessKey::_open_mp(*mp.m, "host");
        field_with(tv::AccessKey::_mp_panel(*mp.m), "Nom de la session")->set_text(c.name);
        field_with(tv::AccessKey::_mp_panel(*mp.m), "Port")->set_text(c.port);
        button_with(tv::AccessKey::_mp_panel(*mp.m), "Lancer l'hébergement")->pressed.emit();
        EXPECT_EQ(mp.sessions.calls.back(), c.call);
        EXPECT_EQ(mp.w.worlds, 1);  // hosting goes on as "Jouer"
    }
    MpWorld mp;
    tv::AccessKey::_open_mp(*mp.m, "host");
    EXPECT_EQ(field_with(tv::AccessKey::_mp_panel(*mp.m), "Nom de la session")->text(), "Session de orlene");
}

TEST(MainMenuMultiplayer, ListsJoinsAndTimeOuts) {
    MpWorld mp;
    MainMenu* m = mp.m;
    tv::AccessKey::_open_mp(*m, "list");
    EXPECT_EQ(mp.sessions.calls.back(), "list 0");
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Chargement…");
    // A null planet is shown as a question mark in the row's caption, which button_with must match
    // to the letter.
    mp.sessions.list_received.emit(eng::parse_json(R"([{"name": "Base", "host": "lia", "planet": null,
        "players_count": 1, "max_players": 4, "game_version": "1.0.0", "ip": "10.0.0.9"}])"));
    EXPECT_TRUE(button_with(tv::AccessKey::_mp_panel(*m), "Base · lia · ? · 1/4 · v1.0.0  — Rejoindre"));
    mp.sessions.list_received.emit(eng::Variant::array());
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Aucune session en cours.");
    // The service gives only the reason; the menu adds that the player stays in solo.
    mp.sessions.join_result.emit(false, "Connexion impossible.");
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Connexion impossible. Vous restez en solo.");

    // A dropped list call ends after its own time-out.
    tv::AccessKey::_mp_refresh(*m);
    // One second short of the limit the call is still pending; the two seconds after it go one
    // past the limit.
    mp.w.tree.advance(tv::MainMenu::SESSION_REPLY_TIMEOUT - 1);
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Chargement…");
    mp.w.tree.advance(2);
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), MainMenu::NO_REPLY_TEXT);
    // And so does a dropped join by code.
    field_with(tv::AccessKey::_mp_panel(*m), "Code d'invitation")->set_text(" abcd ");
    button_with(tv::AccessKey::_mp_panel(*m), "Rejoindre par code")->pressed.emit();
    // The code goes to the service with its blanks, unlike the manual address, which is trimmed
    // first.
    EXPECT_EQ(mp.sessions.calls.back(), "code  abcd ");
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Recherche…");
    mp.w.tree.advance(tv::MainMenu::SESSION_REPLY_TIMEOUT + 1);
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), std::string(MainMenu::NO_REPLY_TEXT) + " Vous restez en solo.");

    // A late server list meant for a closed mode is ignored.
    tv::AccessKey::_open_mp(*m, "shared");
    tv::AccessKey::_open_mp(*m, "list");
    mp.sessions.servers_received.emit(eng::parse_json(R"([{"name": "Tard"}])"), true);
    // The shared mode's label is gone once the mode is closed, so a late answer must check for
    // null before writing to it, and must not store its data either.
    EXPECT_FALSE(tv::AccessKey::_mp_shared_status(*m));
    EXPECT_TRUE(tv::AccessKey::_mp_shared_info(*m).empty());

    // Joining by address: a port outside 1..65535 is refused, never sent.
    tv::AccessKey::_open_mp(*m, "ip");
    field_with(tv::AccessKey::_mp_panel(*m), "Adresse IP ou nom d'hôte")->set_text("10.0.0.7");
    field_with(tv::AccessKey::_mp_panel(*m), "Port")->set_text("70000");
    // The size is compared, since the last entry alone could not tell a repeated call from none.
    const size_t calls = mp.sessions.calls.size();
    button_with(tv::AccessKey::_mp_panel(*m), "Rejoindre")->pressed.emit();
    EXPECT_EQ(mp.sessions.calls.size(), calls);
    // A successful join result by itself takes the player on to the planet.
    mp.sessions.join_result.emit(true, "");
    EXPECT_EQ(mp.w.worlds, 1);
}

TEST(MainMenuMultiplayer, WithoutASessionServiceTheSheetAnswersOffline) {
    MenuWorld w;
    w.sign_in();
    MainMenu* m = w.open_menu();
    tv::AccessKey::_open_mp(*m, "shared");
    EXPECT_EQ(tv::AccessKey::_mp_shared_status(*m)->text(),
              "Hors ligne : liste des serveurs inaccessible. Utilisez l'adresse manuelle ou jouez en solo.");
    // With nobody to ask, the list is reported empty at once and does not wait for a time-out.
    tv::AccessKey::_open_mp(*m, "list");
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Aucune session en cours.");
    tv::AccessKey::_open_mp(*m, "ip");
    field_with(tv::AccessKey::_mp_panel(*m), "Adresse IP ou nom d'hôte")->set_text("10.0.0.7");
    button_with(tv::AccessKey::_mp_panel(*m), "Rejoindre")->pressed.emit();
    EXPECT_EQ(tv::AccessKey::_mp_msg(*m)->text(), "Connexion impossible. Vous restez en solo.");
    tv::AccessKey::_acct_action(*m);  // signing out hides the sheet
    EXPECT_FALSE(tv::AccessKey::_mp_panel(*m)->visible());
}

}  // namespace

namespace {

// The sheet with the game's own session service: hosting opens the session and goes on to the
// planet; a join while it runs is refused with the service's reason.
TEST(MainMenuMultiplayer, TheSessionServiceHostsAndRefusesASecondSession) {
    MenuWorld w;
    w.sign_in();
    // The manager is in the tree before the menu opens, so the sheet finds a service to talk to.
    auto* mm = w.tree.root()->add_new_child<tv::MultiplayerManager>();
    mm->start({"--tv-test"});
    // Asks for a port that is free now, since a fixed one could be taken by another program or
    // test run.
    const int port = nettest::free_udp_port();
    MainMenu* m = w.open_menu();
    tv::AccessKey::_open_mp(*m, "host");
    field_with(tv::AccessKey::_mp_panel(*m), "Nom de la session")->set_text("Salon");
    field_with(tv::AccessKey::_mp_panel(*m), "Port")->set_text(std::to_string(port));
    button_with(tv::AccessKey::_mp_panel(*m), "Lancer l'hébergement")->pressed.emit();
    EXPECT_TRUE(mm->active && mm->is_host);
    EXPECT_EQ(mm->session_name, "Salon");
    // The host is the player with id 1 and enters the list under the account's name.
    EXPECT_EQ(mm->players.at(1), "orlene");
    EXPECT_EQ(w.worlds, 1);
    w.tree.advance(0.0);
    // A second menu is opened while the first session still runs, which is the state the refusal
    // needs.
    MainMenu* again = w.open_menu();
    tv::AccessKey::_open_mp(*again, "shared");
    w.lay_out();
    field_with(tv::AccessKey::_mp_panel(*again), "Adresse manuelle (hôte ou IP, facultatif)")->set_text("127.0.0.1");
    field_with(tv::AccessKey::_mp_panel(*again), "Port")->set_text(std::to_string(port));
    button_with(tv::AccessKey::_mp_panel(*again), "Rejoindre cette adresse")->pressed.emit();
    // Address and port are both well formed here, so it is the active session that makes the join
    // fail; one sentence covers both reasons.
    EXPECT_EQ(tv::AccessKey::_mp_msg(*again)->text(), "Adresse invalide ou session déjà active. Vous restez en solo.");
    // Ends the hosted session before the world is torn down.
    mm->leave();
    EXPECT_FALSE(mm->active);
}

}  // namespace

namespace {

// A display with a notch on the left and rounded corners below: the menu, its phone sheets and the
// customisation screen keep their margins clear of it.
TEST(MainMenu, MarginsKeepClearOfTheSafeArea) {
    struct Case {
        eng::Vec2 size;
        int left, top, right, bottom;  // insets of that view: the area scaled to it, cut to whole units
    } cases[] = {
        {{1280, 720}, 23, 0, 71, 53},
        {{540, 1170}, 10, 0, 30, 86},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        tv::UpwardHooks::get().platform_safe_area = [] {
            // The area starts at 40, 0 and measures 2000 by 1000 on a 2160 by 1080 display,
            // leaving 40 on the left, 120 on the right and 80 below. In a 1280 by 720 view, 40 *
            // 1280 / 2160 = 23.7 is cut to 23, 120 becomes 71 and 80 becomes 53.
            return tv::UpwardHooks::SafeArea{40, 0, 2000, 1000, 2160, 1080};
        };
        MainMenu* m = w.open_menu(c.size);
        SCOPED_TRACE(c.size.x);
        // The insets are added to the menu's own margins of 16, 12, 16 and 10; they do not replace
        // them.
        EXPECT_EQ(tv::AccessKey::_margin(*m)->get_theme_constant("margin_left"), 16 + c.left);
        EXPECT_EQ(tv::AccessKey::_margin(*m)->get_theme_constant("margin_top"), 12 + c.top);
        EXPECT_EQ(tv::AccessKey::_margin(*m)->get_theme_constant("margin_right"), 16 + c.right);
        EXPECT_EQ(tv::AccessKey::_margin(*m)->get_theme_constant("margin_bottom"), 10 + c.bottom);
        auto look = sheet_of(tv::AccessKey::_login_sheet(*m))->get_theme_stylebox("panel");
        // Only a sheet that fills the window touches the edges, so only below 900 is its padding
        // checked for the insets.
        if (c.size.x < 900) {
            EXPECT_FLOAT_EQ(look->content_margin(eng::SIDE_LEFT), 16 + c.left);
            EXPECT_FLOAT_EQ(look->content_margin(eng::SIDE_BOTTOM), 12 + c.bottom);
        }
        tv::AccessKey::_open_customize(*m);
        w.lay_out();
        auto* screen = m->find_child_of_type<tv::CustomizeScreen>();
        ASSERT_TRUE(screen);
        // The customisation screen has its own base margins, 12 and 10 here, and adds the same
        // insets.
        EXPECT_EQ(tv::AccessKey::_margin(*screen)->get_theme_constant("margin_left"), 12 + c.left);
        EXPECT_EQ(tv::AccessKey::_margin(*screen)->get_theme_constant("margin_bottom"), 10 + c.bottom);
    }
}

}  // namespace
