// The HUD's panel host, pause menu and key routing on a real planet scene: keys through the tree's
// input path, the pause entries per situation, crafting through the host, the touch back button.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/building/building_placer.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "tests/engine/net/local_service.h"
#include "tests/game/ui/panel_host_stub.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using tvtest::HudScene;

TEST(HudKeys, PanelKeysOpenAndClose) {
    HudScene s;
    tv::Hud& hud = s.hud();
    struct Step {
        int key;
        std::string open, tab;
    };
    hud.inv_tab = "craft";
    const Step steps[] = {
        {SDL_SCANCODE_C, "codex", "craft"},   {SDL_SCANCODE_C, "", "craft"},
        {SDL_SCANCODE_I, "inventory", "items"}, {SDL_SCANCODE_B, "inventory", "build"},
        {SDL_SCANCODE_I, "", "build"},          {SDL_SCANCODE_J, "quests", "build"},
        {SDL_SCANCODE_N, "network", "build"},   {SDL_SCANCODE_TAB, "players", "build"},
        {SDL_SCANCODE_ESCAPE, "", "build"},
    };
    for (const Step& step : steps) {
        // press returns whether the key-down event was handled, so closing a panel must consume
        // its key just as opening one does.
        EXPECT_TRUE(s.press(step.key));
        EXPECT_EQ(tv::AccessKey::_open(hud), step.open) << step.key;
        EXPECT_EQ(hud.inv_tab, step.tab) << step.key;
        EXPECT_EQ(tv::AccessKey::_modal(hud)->visible(), !step.open.empty());
        EXPECT_EQ(hud.panel_open(), !step.open.empty());
        // The open name, the modal's visibility, the HUD's panel_open and the world's answer must
        // agree after every key.
        EXPECT_EQ(s.world->hud_panel_open(), !step.open.empty());
    }
    // The last Escape closed the players panel, and that same press must not go on to open the
    // pause menu.
    EXPECT_FALSE(hud.pause_active);
}

TEST(HudKeys, EscapePausesAndResumesWhileToastsStillFade) {
    HudScene s;
    tv::Hud& hud = s.hud();
    s.press(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(hud.pause_active);
    EXPECT_TRUE(s.tree.paused());
    EXPECT_TRUE(tv::AccessKey::_pause_menu(hud)->visible());
    // Only the cancel key is handled while paused.
    EXPECT_FALSE(s.press(SDL_SCANCODE_C));
    EXPECT_EQ(tv::AccessKey::_open(hud), "");
    s.gm->toast("Pendant la pause", "info");
    int before = tv::AccessKey::_toasts(hud)->child_count();
    // Advances past a toast's whole life with the tree still paused. It can only disappear if the
    // HUD's timing goes on during the pause.
    s.advance(tv::Hud::TOAST_HOLD + tv::Hud::TOAST_FADE + 0.1);
    EXPECT_EQ(tv::AccessKey::_toasts(hud)->child_count(), before - 1);
    EXPECT_TRUE(s.press(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(hud.pause_active);
    EXPECT_FALSE(s.tree.paused());
    EXPECT_FALSE(tv::AccessKey::_pause_menu(hud)->visible());
}

TEST(HudKeys, APanelFromThePauseMenuClosesBackToIt) {
    HudScene s;
    tv::Hud& hud = s.hud();
    hud.open_pause_menu();
    tv::AccessKey::_pause_open(hud, "codex");
    // The menu makes room for the panel but the pause goes on. Escape then returns to the menu
    // rather than to the game, and the tree stays paused until resume_game.
    EXPECT_FALSE(tv::AccessKey::_pause_menu(hud)->visible());
    EXPECT_EQ(tv::AccessKey::_open(hud), "codex");
    s.press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(tv::AccessKey::_open(hud), "");
    EXPECT_TRUE(tv::AccessKey::_pause_menu(hud)->visible());
    EXPECT_TRUE(s.tree.paused());
    hud.resume_game();
    EXPECT_FALSE(s.tree.paused());
}

TEST(HudKeys, EscapeWhilePlacingCancelsThePlacementOnly) {
    HudScene s;
    const tv::BuildingData& lab = *s.inv->building_by_id("laboratoire");
    // Gives the player exactly the listed cost, so that the placement isn't turned down for lack
    // of items.
    for (const auto& [item, n] : lab.cost) s.inv->add(item, n);
    tv::BuildingPlacer& placer = *s.world->placer.get();
    // Collects each end of a placement with its result. The comparison below therefore checks that
    // cancelling signals once, with false for not placed.
    std::vector<bool> ended;
    placer.placement_ended.connect([&](bool placed) { ended.push_back(placed); });
    s.hud().do_place(lab);
    ASSERT_TRUE(placer.active);
    // The placement bar follows the placer's state as frames run, so some time must pass before it
    // is checked.
    s.advance(0.05);
    ASSERT_TRUE(tv::AccessKey::_placement_bar(s.hud())->visible());
    s.press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(placer.active);
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_FALSE(tv::AccessKey::_placement_bar(s.hud())->visible());
    // One Escape does one thing: while a placement is active it ends that and goes no further,
    // neither to a panel nor to the pause menu.
    EXPECT_FALSE(s.hud().pause_active);
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "");
    // The next Escape is the pause menu's again.
    s.press(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(s.hud().pause_active);
}

TEST(HudKeys, NothingWhileTyping) {
    HudScene s;
    tv::AccessKey::_toggle(s.hud(), "network");
    // The panel's content is looked up after a short advance. The field must exist before it can
    // take the focus.
    s.advance(0.05);
    ASSERT_NE(tv::AccessKey::_email_field(s.hud()), nullptr);
    tv::AccessKey::_email_field(s.hud())->grab_focus();
    // The rest means nothing unless the focused field counts as typing, so this stops the test
    // here if it doesn't.
    ASSERT_TRUE(s.gm->is_typing());
    for (int key : {SDL_SCANCODE_C, SDL_SCANCODE_I, SDL_SCANCODE_F}) s.press(key);
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "network");
    EXPECT_FALSE(s.hud().pause_active);
}

TEST(HudPause, EntriesPerSituation) {
    // The first flags and the interior describe the situation, and base, ship, exit and note are
    // the pause entries it must show. For example, "ship offline" has no character and no
    // connection, so the ship entry appears together with its offline note.
    struct Case {
        std::string name;
        bool character, online, space_view, crew;
        std::string interior;
        bool base, ship, exit, note;
        std::string exit_text, note_text;
    };
    const std::string OFFLINE = "Hors ligne : vous pouvez seulement piloter autour de la planète actuelle.";
    const Case cases[] = {
        {"base", true, true, false, false, "", true, false, false, false, "", ""},
        {"ship offline", false, false, false, false, "", false, true, false, true, "", OFFLINE},
        {"travel screen", true, false, true, false, "", false, false, false, false, "", ""},
        {"laboratory", false, true, false, false, "lab", false, true, true, false, "Sortir du laboratoire", ""},
        {"cabin", false, true, false, false, "ship", false, true, true, false, "Sortir du vaisseau", ""},
        {"crew", false, true, false, true, "", false, false, false, true, "", "Session : seul l'hôte peut voyager."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudScene s;
        tv::UpwardHooks& links = tv::UpwardHooks::get();
        // The hooks stand in for the services behind these questions. Those that capture by
        // reference use the current row, so they must not be called after the row's round is over.
        links.has_active_character = [&] { return c.character; };
        s.net().status = c.online ? tv::NetworkManager::ONLINE : tv::NetworkManager::OFFLINE;
        eng::Node* interior = c.interior.empty() ? nullptr : s.world->add_new_child<eng::Node>("Interior");
        links.current_interior = [interior] { return interior; };
        links.interior_kind = [&](eng::Node*) { return c.interior; };
        // Here a space view is recognised by its node name, so a plain node called "SpaceView"
        // beside the HUD is enough to play the travel screen.
        links.is_space_view = [](eng::Node* n) { return n->name() == "SpaceView"; };
        if (c.space_view) s.world->hud.get()->parent()->add_new_child<eng::Node>("SpaceView");
        links.shared_ship = [&] { return c.crew; };
        links.is_host = [] { return false; };
        s.hud().open_pause_menu();
        EXPECT_EQ(tv::AccessKey::_pause_base(s.hud())->visible(), c.base);
        EXPECT_EQ(tv::AccessKey::_pause_ship(s.hud())->visible(), c.ship);
        // Being offline does not grey the ship entry out: it stays usable around the current
        // planet, and the note explains the limit.
        EXPECT_FALSE(tv::AccessKey::_pause_ship(s.hud())->disabled());
        EXPECT_EQ(tv::AccessKey::_pause_exit(s.hud())->visible(), c.exit);
        if (c.exit) {
            EXPECT_EQ(tv::AccessKey::_pause_exit(s.hud())->text(), c.exit_text);
        }
        EXPECT_EQ(tv::AccessKey::_pause_ship_note(s.hud())->visible(), c.note);
        if (c.note) {
            EXPECT_EQ(tv::AccessKey::_pause_ship_note(s.hud())->text(), c.note_text);
        }
        // No row sets session_active, so the entry for leaving must stay hidden even for the crew
        // of a shared ship.
        EXPECT_FALSE(tv::AccessKey::_pause_leave(s.hud())->visible());
        s.hud().resume_game();
    }
}

TEST(HudPause, StoryModeHasNoPlayersNorSettings) {
    for (bool story : {false, true}) {
        HudScene s;
        s.gm->story_mode = story;
        // The World is rebuilt after the flag is set because the check is on which buttons the
        // pause box contains, not on whether they are visible.
        s.world = static_cast<tv::World*>(s.tree.set_current_scene(std::make_unique<tv::World>()));
        std::vector<std::string> texts;
        for (auto* n : tv::AccessKey::_pause_box(s.hud())->children())
            if (auto* b = dynamic_cast<eng::Button*>(n)) texts.push_back(b->text());
        bool players = std::find(texts.begin(), texts.end(), "Joueurs") != texts.end();
        bool settings = std::find(texts.begin(), texts.end(), "Paramètres") != texts.end();
        EXPECT_EQ(players, !story);
        EXPECT_EQ(settings, !story);
        s.gm->story_mode = false;
    }
}

TEST(HudPause, HostInvitesWithTheCodeAndPort) {
    HudScene s;
    tv::UpwardHooks& links = tv::UpwardHooks::get();
    // These hooks describe a host with a running session, so the menu can be tested without
    // opening a network connection.
    links.session_active = [] { return true; };
    links.shared_ship = [] { return true; };
    links.is_host = [] { return true; };
    links.join_code = [] { return std::string("K7QX"); };
    int left = 0;
    links.leave_session = [&] { ++left; };
    s.hud().open_pause_menu();
    EXPECT_TRUE(tv::AccessKey::_pause_invite(s.hud())->visible());
    EXPECT_TRUE(tv::AccessKey::_pause_leave(s.hud())->visible());
    // The code stays hidden until the host asks for it, and the press below reveals it.
    EXPECT_FALSE(tv::AccessKey::_pause_invite_note(s.hud())->visible());
    tv::AccessKey::_pause_invite(s.hud())->pressed.emit();
    EXPECT_TRUE(tv::AccessKey::_pause_invite_note(s.hud())->visible());
    EXPECT_EQ(tv::AccessKey::_pause_invite_note(s.hud())->text(), "Code d'invitation : K7QX  (port 7777)");
    // Leaving must call the hook exactly once and also close the menu and lift the pause, or the
    // player would be left in a frozen scene.
    tv::AccessKey::_pause_leave(s.hud())->pressed.emit();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(s.hud().pause_active);
    EXPECT_FALSE(s.tree.paused());
}

TEST(HudPause, SaveThenMainMenuRebuildsTheFirstScreen) {
    HudScene s;
    eng::Node* before = s.tree.current_scene();
    s.hud().open_pause_menu();
    tv::AccessKey::_pause_to_menu(s.hud());
    EXPECT_FALSE(s.tree.paused());
    // The new scene is checked after one frame, while the pause must already be lifted before it.
    s.advance(1.0 / 60.0);
    EXPECT_NE(s.tree.current_scene(), before);
    EXPECT_NE(dynamic_cast<tv::World*>(s.tree.current_scene()), nullptr);
    // The scene was replaced behind the fixture's back, so its world pointer is renewed before
    // anything else uses it.
    s.world = static_cast<tv::World*>(s.tree.current_scene());
}

TEST(HudHost, TouchCrossGoesBackFirstThenCloses) {
    HudScene s(true);
    tv::Hud& hud = s.hud();
    tv::AccessKey::_toggle(hud, "codex");
    // On touch, choosing an entry turns from the list to a detail page, which gives the cross two
    // levels to leave: the first press returns to the list with the codex still open, the second
    // closes the panel.
    hud.select_codex("FLO-0001");
    EXPECT_TRUE(hud.page_detail);
    EXPECT_TRUE(tv::AccessKey::_back_btn(hud)->visible());
    tv::AccessKey::_close_btn(hud)->pressed.emit();
    EXPECT_EQ(tv::AccessKey::_open(hud), "codex");
    EXPECT_FALSE(hud.page_detail);
    EXPECT_FALSE(tv::AccessKey::_back_btn(hud)->visible());
    tv::AccessKey::_close_btn(hud)->pressed.emit();
    EXPECT_EQ(tv::AccessKey::_open(hud), "");
}

TEST(HudHost, TitlesByPanelAndAnUnknownNameOpensAnEmptyHost) {
    HudScene s;
    tv::Hud& hud = s.hud();
    const std::pair<std::string, std::string> titles[] = {
        {"codex", "Codex"},       {"inventory", "Inventaire"},
        {"quests", "Quêtes"},     {"network", "Paramètres · Vevazudevaru"},
        {"analysis", "Terminal d'analyse"}, {"storage", "Rangement du laboratoire"},
        {"players", "Joueurs de la session"},
    };
    for (const auto& [name, title] : titles) {
        // Passing true asks for the panel to be open rather than flipped, so each name replaces
        // the panel before it.
        tv::AccessKey::_toggle(hud, name, true);
        EXPECT_EQ(tv::AccessKey::_panel_title(hud)->text(), title);
    }
    // The workbench reuses the inventory panel, and this flag alone changes its title.
    hud.bench_mode = true;
    tv::AccessKey::_toggle(hud, "inventory", true);
    EXPECT_EQ(tv::AccessKey::_panel_title(hud)->text(), "Établi de recherche");
    s.advance(0.05);
    // An unknown name is not refused: the modal opens, and the body must have lost the inventory's
    // content instead of keeping it under the wrong panel.
    tv::AccessKey::_toggle(hud, "inconnu", true);
    s.advance(0.05);
    EXPECT_TRUE(tv::AccessKey::_modal(hud)->visible());
    EXPECT_EQ(tv::AccessKey::_panel_body(hud)->child_count(), 0);
}

TEST(HudHost, PanelSizeFollowsTheViewport) {
    // With a mouse the panel leaves 40 px in each direction and stops at 1120 by 640: 1280 by 720
    // would allow 1240 by 680 and is capped, while 800 by 600 gives 760 by 560. On touch the
    // margin is 8 px, giving 792 by 592.
    EXPECT_EQ(tv::Hud::panel_size_for({1280, 720}, false), eng::Vec2(1120, 640));
    EXPECT_EQ(tv::Hud::panel_size_for({800, 600}, false), eng::Vec2(760, 560));
    EXPECT_EQ(tv::Hud::panel_size_for({800, 600}, true), eng::Vec2(792, 592));
    HudScene s;
    s.hud().layout({1280, 720});
    EXPECT_EQ(tv::AccessKey::_panel(s.hud())->custom_minimum_size(), eng::Vec2(1120, 640));
    // The second layout is smaller than the first, so the minimum size must shrink again: 900 by
    // 500 less 40 is 860 by 460.
    s.hud().layout({900, 500});
    EXPECT_EQ(tv::AccessKey::_panel(s.hud())->custom_minimum_size(), eng::Vec2(860, 460));
}

TEST(HudHost, CraftingThreeNamesTheCountAndClampsTheQuantity) {
    HudScene s;
    s.item("fibre_test", "Fibre test");
    s.item("corde_test", "Corde test");
    tv::RecipeData& r = s.recipe("corde_recipe", "Corde tressée", {{"fibre_test", 1}}, "corde_test");
    // One fibre per rope and three fibres in stock make three the most that can be crafted.
    s.inv->items["fibre_test"] = 3;
    ASSERT_EQ(s.inv->craft_max(r), 3);
    s.hud().set_craft_qty(r, 3);
    EXPECT_EQ(s.hud().craft_qty(r), 3);
    s.toasts.clear();
    s.hud().do_craft(r);
    EXPECT_EQ(s.toast_count("Corde tressée fabriqué ×3."), 1);
    // Crafting has used up the fibres, so craft_max would now be 0, yet the quantity is clamped to
    // 1 and not to 0. The next attempt therefore still runs and ends in a warning.
    EXPECT_EQ(s.hud().craft_qty(r), 1);
    s.toasts.clear();
    s.hud().do_craft(r);
    ASSERT_FALSE(s.toasts.empty());
    EXPECT_EQ(s.toasts.back().kind, "warning");
    EXPECT_EQ(s.toast_count("Corde tressée fabriqué"), 0);
}

TEST(HudHost, ClosingTheBenchForgetsItsStore) {
    HudScene s;
    s.hud().open_lab_bench("lab_1");
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "inventory");
    EXPECT_EQ(s.hud().inv_tab, "craft");
    EXPECT_EQ(s.hud().craft_store(), "lab_1");
    tv::AccessKey::_close(s.hud());
    // If the store outlived the panel, crafting from the ordinary inventory would still be tied to
    // lab_1. Closing has to reset bench_mode for the same reason.
    EXPECT_EQ(s.hud().craft_store(), "");
    EXPECT_FALSE(s.hud().bench_mode);
}

}  // namespace

namespace {

// The players panel and the pause menu with the game's own session service.
TEST(HudPause, TheSessionServiceFillsThePlayersAndLeaves) {
    HudScene s;
    auto* mm = s.tree.root()->add_new_child<tv::MultiplayerManager>();
    mm->start({"--tv-test"});
    // Hosts on a free UDP port, so that a port already in use on the machine doesn't fail the
    // test.
    ASSERT_TRUE(mm->host("Salon", nettest::free_udp_port(), "public", 4));
    tv::AccessKey::_toggle(s.hud(), "players", true);
    // Gathers the texts of the panel's labels. The host is alone in the session, so the count is 1
    // and the single player is marked both as oneself and as host.
    const std::vector<std::string> lines = tvtest::label_texts(tv::AccessKey::_panel_body(s.hud()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Salon · 1 joueur(s)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Joueur  (vous)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Hôte"), lines.end());
    tv::AccessKey::_toggle(s.hud(), "players", false);
    s.hud().open_pause_menu();
    // This test sets no hook by hand: the entry shows because the running session service answers,
    // and pressing it must end the session and empty its player list.
    ASSERT_TRUE(tv::AccessKey::_pause_leave(s.hud())->visible());
    tv::AccessKey::_pause_leave(s.hud())->pressed.emit();
    EXPECT_FALSE(mm->active);
    EXPECT_TRUE(mm->players.empty());
}

}  // namespace
