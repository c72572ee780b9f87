// The HUD as the hub: interacting, boarding and entering through the links of the areas above,
// the laboratory stations with the analysis and storage bodies, ship mode, and the players and
// network bodies with the sign-in form.
#include <gtest/gtest.h>

#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "engine/ui/label.h"
#include "game/diagnostics/access_key.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/shared_ship.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using tvtest::HudScene;

// Every label and button text under a node, in tree order.
std::vector<std::string> texts_under(eng::Node* root) {
    std::vector<std::string> out;
    root->walk([&](eng::Node* n) {
        // Rebuilding a panel can leave its old widgets in the tree, queued for deletion, so they
        // are skipped here. A button without text adds no entry, while a label is listed even when
        // its text is empty.
        if (n->is_queued_for_deletion()) return;
        if (auto* l = dynamic_cast<eng::Label*>(n)) out.push_back(l->text());
        if (auto* b = dynamic_cast<eng::Button*>(n); b && !b->text().empty()) out.push_back(b->text());
    });
    return out;
}

// Collects the texts of the open panel's body in display order, passing over children already
// queued for deletion. Without that check, a body read just after a rebuild could list both its
// old and its new rows.
std::vector<std::string> body_texts(HudScene& s) {
    std::vector<std::string> out;
    for (auto* child : tv::AccessKey::_panel_body(s.hud())->children())
        if (!child->is_queued_for_deletion())
            for (auto& t : texts_under(child)) out.push_back(t);
    return out;
}

// Matches one whole text exactly. Checks on part of a line loop over body_texts with find or rfind
// instead.
bool body_has(HudScene& s, const std::string& text) {
    auto all = body_texts(s);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The local `inside` plays the current interior: the boarding and lab hooks set it and
// current_interior reports it, so one successful call closes the way for the next.
TEST(HudHub, BoardingAndEnteringGoThroughTheAreasAbove) {
    HudScene s;
    tv::UpwardHooks& links = tv::UpwardHooks::get();
    eng::Node* inside = nullptr;
    int boarded = 0, entered = 0, lab_signals = 0;
    std::string lab_id;
    links.current_interior = [&] { return inside; };
    links.board_cabin = [&](tv::World& w) {
        ++boarded;
        return inside = w.add_new_child<eng::Node>("Cabin");
    };
    links.enter_lab = [&](tv::World& w, const std::string& id) {
        ++entered;
        lab_id = id;
        return inside = w.add_new_child<eng::Node>("Lab");
    };
    s.gm->lab_entered.connect([&] { ++lab_signals; });
    // A panel is opened first, so that the empty _open after boarding proves that boarding closed
    // it.
    tv::AccessKey::_toggle(s.hud(), "codex");
    EXPECT_NE(s.hud().board_ship(), nullptr);
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "");
    // One interior at a time.
    EXPECT_EQ(s.hud().board_ship(), nullptr);
    EXPECT_EQ(s.hud().enter_lab("lab_1"), nullptr);
    // Clearing the pointer stands for walking out of the cabin. The counters below then end at one
    // each, which shows that the two refused calls never reached their hooks.
    inside = nullptr;
    EXPECT_NE(s.hud().enter_lab("lab_1"), nullptr);
    EXPECT_EQ(boarded, 1);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(lab_id, "lab_1");
    EXPECT_EQ(lab_signals, 1);
}

TEST(HudHub, CrewLeftBehindIsToldSo) {
    HudScene s;
    tv::UpwardHooks& links = tv::UpwardHooks::get();
    int boarded = 0;
    // The hook returns null just as a refusal does, so the counter is what tells a refused
    // boarding from one that was tried and gave nothing.
    links.board_cabin = [&](tv::World&) {
        ++boarded;
        return nullptr;
    };
    // The three answers count together: a shared ship, a player who is not the host, and a phase
    // other than the ground.
    links.shared_ship = [] { return true; };
    links.is_host = [] { return false; };
    links.ship_phase = [] { return std::string("flight"); };
    s.toasts.clear();
    EXPECT_EQ(s.hud().board_ship(), nullptr);
    EXPECT_EQ(boarded, 0);
    ASSERT_EQ(s.toasts.size(), 1u);
    EXPECT_EQ(s.toasts[0].text, "Le vaisseau est parti sans vous.");
    // The space view is refused to the same crew member, again with a null result.
    EXPECT_EQ(s.hud().open_space_view(false), nullptr);
}

// The session and its shared ship started as the game starts them: a crew member boards only a
// ship still on the ground.
TEST(HudHub, CrewBoardsOnlyAShipOnTheGround) {
    struct Case {
        std::string phase;
        int boards;
        bool told;
    };
    // Only "ground" lets the crew member board, and without a message. Each of the other phases
    // keeps the boarding hook from being called and shows the toast.
    const Case cases[] = {{"ground", 1, false}, {"lifting", 0, true}, {"flight", 0, true}, {"descent", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        HudScene s;
        auto* mm = s.tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start({"--tv-fresh", "--tv-no-net"});
        mm->add_new_child<tv::SharedShip>()->start();
        // The session state is written directly, so the phase rule is tested with no connection
        // made.
        mm->active = true;
        mm->is_host = false;
        tv::SharedShip::get()->ship_state.phase = c.phase;
        int boards = 0;
        // The null result is of no interest here: the case only counts whether the request got as
        // far as the hook.
        tv::UpwardHooks::get().board_cabin = [&](tv::World&) {
            ++boards;
            return nullptr;
        };
        s.toasts.clear();
        s.hud().board_ship();
        EXPECT_EQ(boards, c.boards);
        // The empty check must come first, since back() on an empty list is undefined, and the
        // "ground" case may leave no toast at all.
        const bool told = !s.toasts.empty() && s.toasts.back().text == "Le vaisseau est parti sans vous.";
        EXPECT_EQ(told, c.told);
        // The session is switched off before the scene is destroyed at the end of this pass, so
        // the teardown does not run with a session still active.
        mm->active = false;
    }
}

// Each row pairs the default view and the current interior with the hooks that must run. On foot
// the player boards in both views, but stand_on_enter is called only when the outside view is not
// the default. From the cabin stand_in_cockpit runs only in that same view, and from the
// laboratory nothing happens.
TEST(HudHub, ReturnToCockpitPerSituation) {
    struct Case {
        std::string name;
        bool third_default;
        std::string inside;
        int boards, stands, stand_on_enter;
    };
    const Case cases[] = {
        {"outside view, on foot", true, "", 1, 0, 0},
        {"outside view, in the cabin", true, "ship", 0, 0, 0},
        {"on foot", false, "", 1, 0, 1},
        {"in the cabin", false, "ship", 0, 1, 0},
        {"in the laboratory", false, "lab", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudScene s;
        tv::UpwardHooks& links = tv::UpwardHooks::get();
        // An empty kind also means a null interior, so current_interior and interior_kind never
        // contradict each other within a case.
        eng::Node* inside = c.inside.empty() ? nullptr : s.world->add_new_child<eng::Node>("Inside");
        int boards = 0, stands = 0, on_enter = 0;
        links.ship_third_default = [&] { return c.third_default; };
        links.current_interior = [&] { return inside; };
        links.interior_kind = [&](eng::Node*) { return c.inside; };
        links.board_cabin = [&](tv::World& w) {
            ++boards;
            return w.add_new_child<eng::Node>("Cabin");
        };
        links.stand_in_cockpit = [&](eng::Node*) { ++stands; };
        links.stand_on_enter = [&](eng::Node*) { ++on_enter; };
        s.hud().return_to_cockpit();
        EXPECT_EQ(boards, c.boards);
        EXPECT_EQ(stands, c.stands);
        EXPECT_EQ(on_enter, c.stand_on_enter);
    }
}

TEST(HudHub, ShipModeHidesThePlanetReadOutsAndBringsThemBack) {
    HudScene s;
    bool flying = false;
    // The hook reads `flying` by reference, so changing the local is enough. The HUD takes up the
    // new value when _frame_refresh asks for it.
    tv::UpwardHooks::get().ship_mode = [&] { return flying; };
    flying = true;
    tv::AccessKey::_frame_refresh(s.hud());
    EXPECT_TRUE(s.hud().ship_mode);
    // The widgets have different types, and a braced list in a range-for needs one element type,
    // hence the casts to Control.
    for (eng::Control* c : {static_cast<eng::Control*>(s.hud().top_box), static_cast<eng::Control*>(tv::AccessKey::_bottom_bar(s.hud())),
                            static_cast<eng::Control*>(tv::AccessKey::_tracker(s.hud())), static_cast<eng::Control*>(tv::AccessKey::_prompt(s.hud()))})
        EXPECT_FALSE(c->visible());
    // The network button is the exception: it stays reachable in ship mode.
    EXPECT_TRUE(tv::AccessKey::_net_button(s.hud())->visible());
    flying = false;
    tv::AccessKey::_frame_refresh(s.hud());
    EXPECT_FALSE(s.hud().ship_mode);
    EXPECT_TRUE(s.hud().top_box->visible());
    EXPECT_TRUE(tv::AccessKey::_bottom_bar(s.hud())->visible());
    // Leaving ship mode does not force the tracker on. It shows only if something is tracked, so
    // the expected value is computed instead of fixed.
    EXPECT_EQ(tv::AccessKey::_tracker(s.hud())->visible(), s.qm->tracked() != nullptr);
    EXPECT_FALSE(tv::AccessKey::_hp_bar(s.hud())->visible());
}

TEST(HudHub, AnalysisWithoutDiscoveriesListsEveryCodeAsNotAnalysed) {
    HudScene s;
    s.dm->discoveries = eng::Variant::object();
    s.dm->progress = eng::Variant::object();
    // A progress of 0.42 on an undiscovered code must appear as "42 %" in its row.
    s.dm->progress["FLO-0001"] = 0.42;
    s.hud().open_lab_analysis();
    EXPECT_TRUE(body_has(s, "Aucune découverte à analyser. Identifiez des objets au scanner, puis revenez ici."));
    EXPECT_TRUE(body_has(s, "FLO-0001  ·  non analysé (42 %)"));
    bool indisponible = false;
    // The report is a RichTextLabel, which texts_under does not ask for by type, so it gets its
    // own walk. The flag is assigned, not accumulated, so the last live one decides.
    tv::AccessKey::_panel_body(s.hud())->walk([&](eng::Node* n) {
        if (auto* r = dynamic_cast<eng::RichTextLabel*>(n); r && !n->is_queued_for_deletion())
            indisponible = r->text() == "[color=#7f95a8]Rapport d'analyse indisponible : aucune donnée.[/color]";
    });
    EXPECT_TRUE(indisponible);
    // A discovered code becomes a button that selects it.
    s.dm->register_code("FLO-0001", "scan");
    s.hud().render_panel();
    EXPECT_FALSE(body_has(s, "FLO-0001  ·  non analysé (42 %)"));
    // The totals are counted from the discovery manager, leaving out generated codes, so the test
    // does not depend on the size of the catalogue.
    int codes = 0, done = 0;
    for (const auto& code : s.dm->all_codes())
        if (!s.dm->generated().contains(code)) {
            ++codes;
            done += s.dm->is_discovered(code) ? 1 : 0;
        }
    // Guards the next check: without it, a registration that had no effect could still match a "0
    // / n" line.
    EXPECT_GE(done, 1);
    EXPECT_TRUE(body_has(s, "Découvertes : " + std::to_string(done) + " / " + std::to_string(codes)));
    EXPECT_FALSE(body_has(s, "Aucune découverte à analyser. Identifiez des objets au scanner, puis revenez ici."));
}

TEST(HudHub, StorageMovesWholeStacksAndRefusesSilently) {
    HudScene s;
    s.item("quartz_t", "Quartz test");
    s.inv->items.clear();
    // The bag holds exactly five, which the moves below rely on: 1 and then 4 go into storage,
    // leaving none behind.
    s.inv->items["quartz_t"] = 5;
    s.hud().open_lab_storage("lab_7");
    EXPECT_TRUE(body_has(s, "Inventaire (déposer)"));
    EXPECT_TRUE(body_has(s, "Quartz test ×5"));
    EXPECT_TRUE(body_has(s, "Vide."));
    // The last argument gives the direction: true puts items into storage, false takes them back
    // to the bag.
    tv::AccessKey::_storage_move(s.hud(), "quartz_t", 1, true);
    EXPECT_EQ(s.inv->storage_of("lab_7")["quartz_t"], 1);
    tv::AccessKey::_storage_move(s.hud(), "quartz_t", 4, true);
    EXPECT_EQ(s.inv->storage_of("lab_7")["quartz_t"], 5);
    // A stack that reaches zero loses its entry in the bag; it does not stay there with a count of
    // 0.
    EXPECT_EQ(s.inv->items.count("quartz_t"), 0u);
    s.toasts.clear();
    // Nine are asked for while five are stored. The move is refused as a whole, not cut down to
    // five, and no toast is shown.
    tv::AccessKey::_storage_move(s.hud(), "quartz_t", 9, false);
    EXPECT_EQ(s.inv->storage_of("lab_7")["quartz_t"], 5);
    EXPECT_TRUE(s.toasts.empty());
    tv::AccessKey::_storage_move(s.hud(), "quartz_t", 5, false);
    EXPECT_EQ(s.inv->items["quartz_t"], 5);
}

TEST(HudPlayers, RowsSortedByPeerWithRolesAndPings) {
    struct Case {
        std::string name;
        bool host;
        int own;
        std::vector<std::string> expected;
    };
    // After the title each player gives three texts: name, ping and role. Peer 1 is "Hôte" in both
    // cases, and "(vous)" follows the player's own peer id, so it moves from Orlène to Brann when
    // that id is 7.
    const Case cases[] = {
        {"host", true, 1,
         {"Monde partagé · 3 joueur(s)", "Orlène  (vous)", "—", "Hôte", "Brann", "42 ms", "Joueur", "Cyl", "—", "Joueur"}},
        {"client", false, 7,
         {"Monde partagé · 3 joueur(s)", "Orlène", "35 ms", "Hôte", "Brann  (vous)", "—", "Joueur", "Cyl", "—", "Joueur"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudScene s;
        tv::UpwardHooks& links = tv::UpwardHooks::get();
        links.session_active = [] { return true; };
        // The map orders its keys, so the rows come out as 1, 7, 9 although 9 is written first.
        links.players = [] { return std::map<int, std::string>{{9, "Cyl"}, {1, "Orlène"}, {7, "Brann"}}; };
        links.session_name = [] { return std::string("Monde partagé"); };
        links.is_host = [&] { return c.host; };
        links.own_peer_id = [&] { return c.own; };
        // A ping of -1 means no measurement and is shown as "—", as for Cyl in both cases.
        links.ping_ms = [&](int peer) {
            if (c.host) return peer == 7 ? 42 : -1;
            return peer == 1 ? 35 : -1;
        };
        tv::AccessKey::_toggle(s.hud(), "players");
        // Comparing the whole list checks the order too, and that no extra text slips in.
        EXPECT_EQ(body_texts(s), c.expected);
    }
    // No session hook is set for this scene, so a single sentence takes the place of the title and
    // the rows.
    HudScene solo;
    tv::AccessKey::_toggle(solo.hud(), "players");
    EXPECT_EQ(body_texts(solo),
              std::vector<std::string>{"Vous jouez en solo. Hébergez ou rejoignez une session depuis le menu principal."});
}

TEST(HudNetwork, TextsOfTheSignedOutPanel) {
    HudScene s;
    tv::NetworkManager& nm = s.net();
    // An empty last_sync is what the panel words as "jamais".
    nm.last_sync = "";
    tv::AccessKey::_toggle(s.hud(), "network");
    EXPECT_TRUE(body_has(s, "Statut : Hors ligne (le jeu reste jouable, nouvelle tentative automatique)"));
    EXPECT_TRUE(body_has(s, "API : http://127.0.0.1:9/api/v1"));
    EXPECT_TRUE(body_has(s, "Connexion à l'Vevazudevaru (optionnelle)"));
    EXPECT_TRUE(body_has(s, "Requêtes en attente (file hors ligne) : " + std::to_string(nm.pending_count())));
    bool never = false;
    for (auto& t : body_texts(s)) never = never || t.find("dernière synchro : jamais") != std::string::npos;
    EXPECT_TRUE(never);
    // No built-in account: the e-mail field starts empty unless a setting names one.
    ASSERT_NE(tv::AccessKey::_email_field(s.hud()), nullptr);
    EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), "");
    EXPECT_TRUE(tv::AccessKey::_password_field(s.hud())->secret);
    // rfind with position 0 is a prefix test, so this holds only if no line starts with
    // "Événements".
    bool no_events = true;
    for (auto& t : body_texts(s)) no_events = no_events && t.rfind("Événements", 0) != 0;
    EXPECT_TRUE(no_events);

    // The "T" between date and time must become a space in the panel, as the last check of this
    // test looks for.
    nm.last_sync = "2026-12-31T04:05:06";
    nm.last_error = "Serveur injoignable";
    // Three entries cover the fallbacks for an event's label: its name, else its title, else "?".
    // Active events come before upcoming ones.
    nm.events = eng::parse_json(R"({"active": [{"name": "Éclipse"}], "upcoming": [{"title": "Pluie"}, {}]})");
    // Writing the fields does not redraw the open panel; the signal makes it rebuild with the new
    // values.
    nm.status_changed.emit(nm.status);
    EXPECT_TRUE(body_has(s, "Dernière erreur : Serveur injoignable"));
    EXPECT_TRUE(body_has(s, "Événements : Éclipse, Pluie, ?"));
    bool spaced = false;
    for (auto& t : body_texts(s)) spaced = spaced || t.find("dernière synchro : 2026-12-31 04:05:06") != std::string::npos;
    EXPECT_TRUE(spaced);
}

TEST(HudNetwork, SignedInShowsTheAccount) {
    HudScene s;
    tv::NetworkManager& nm = s.net();
    // A token that is not empty is enough for the panel to show the account in place of the form;
    // no server takes part.
    nm.token = "jeton-factice";
    // The user has no username, which is why the account line ends in "(@?)". Likewise the profile
    // below has no codex figure, and the panel shows 0.
    nm.user = eng::parse_json(R"({"name": "Orlène"})");
    nm.profile = eng::parse_json(R"({"stats": {"discoveries": 12, "regions_explored": 3, "regions_total": 9}})");
    nm.server_discoveries = eng::parse_json(R"([{"code": "FLO-0001"}, {"code": "MIN-0001"}])");
    tv::AccessKey::_toggle(s.hud(), "network");
    EXPECT_TRUE(body_has(s, "Connecté : Orlène (@?)"));
    EXPECT_TRUE(body_has(s, "Profil Vevazudevaru : 12 découvertes enregistrées, 3/9 régions explorées, Codex publié : "
                            "0 fiches"));
    EXPECT_TRUE(body_has(s, "Découvertes validées par le serveur : 2 (lecture seule)"));
    EXPECT_TRUE(body_has(s, "Se déconnecter"));
    // The form is not built while signed in, so the field pointer must be null and not point at a
    // widget of an earlier body.
    EXPECT_EQ(tv::AccessKey::_email_field(s.hud()), nullptr);
    nm.token = "";
}

TEST(HudNetwork, SignInFormWarnsKeepsTypedTextAndForgetsThePassword) {
    HudScene s;
    tv::AccessKey::_toggle(s.hud(), "network");
    // The spaces around the address are deliberate: the rebuild further down must give the text
    // back untrimmed.
    tv::AccessKey::_email_field(s.hud())->insert_text_at_caret("  joueuse@exemple.fr ");
    s.toasts.clear();
    tv::AccessKey::_do_login(s.hud());
    ASSERT_EQ(s.toasts.size(), 1u);
    EXPECT_EQ(s.toasts[0].text, "Renseignez l'e-mail et le mot de passe.");
    EXPECT_EQ(s.toasts[0].kind, "warning");
    // With the password missing, the attempt stops at the warning and no request is queued.
    EXPECT_EQ(s.net().pending_count(), 0);
    tv::AccessKey::_password_field(s.hud())->insert_text_at_caret("s3cret");
    // A status change rebuilds the body: what was typed stays.
    s.net().status_changed.emit(s.net().status);
    ASSERT_NE(tv::AccessKey::_email_field(s.hud()), nullptr);
    EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), "  joueuse@exemple.fr ");
    EXPECT_EQ(tv::AccessKey::_password_field(s.hud())->text(), "s3cret");
    s.toasts.clear();
    tv::AccessKey::_do_login(s.hud());
    // The password field is emptied as soon as the sign-in is sent, and the rebuild that follows
    // must not bring it back.
    EXPECT_EQ(tv::AccessKey::_password_field(s.hud())->text(), "");
    ASSERT_FALSE(s.toasts.empty());
    EXPECT_EQ(s.toasts.back().text, "Connexion en cours…");
    // Nothing typed is kept once the panel closes.
    s.net().status_changed.emit(s.net().status);
    EXPECT_EQ(tv::AccessKey::_password_field(s.hud())->text(), "");
    tv::AccessKey::_close(s.hud());
    tv::AccessKey::_toggle(s.hud(), "network");
    EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), "");
}

TEST(HudNetwork, TheEmailPrefillIsASetting) {
    HudScene s;
    eng::ConfigFile settings;
    // The setting has to be on disk before the panel opens, because the field is filled when the
    // form is built.
    settings.set_value("network", tv::Hud::EMAIL_SETTING, "demo@exemple.fr");
    ASSERT_TRUE(settings.save(eng::fs::user_path(tv::NetworkManager::SETTINGS_FILE)));
    tv::AccessKey::_toggle(s.hud(), "network");
    EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), "demo@exemple.fr");
    // The file would outlast this test and could prefill the address in others that expect an
    // empty field.
    eng::fs::remove_file(eng::fs::user_path(tv::NetworkManager::SETTINGS_FILE));
}

// After a sign-out the form offers the address that last signed in; a refused sign-in changes nothing.
TEST(HudNetwork, TheLastSignInPrefillsTheFormAfterASignOut) {
    struct Case {
        const char* what;
        eng::Variant reply;
        const char* prefill;
    } cases[] = {
        {"signed in", {{"token", "jeton"}, {"user", {{"name", "Joueuse"}, {"username", "joueuse"}}}}, "joueuse@exemple.fr"},
        {"a reply without a token", {{"user", eng::Variant::object()}}, ""},
    };
    // Both replies arrive with status 200, so the token alone decides whether the address is
    // remembered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudScene s;
        tv::AccessKey::_toggle(s.hud(), "network");
        ASSERT_NE(tv::AccessKey::_email_field(s.hud()), nullptr);
        // The field starts empty, so an address found at the end can only come from the sign-in.
        EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), "");
        // The address is in the request, not in the reply, so the request must be handed over
        // together with its answer.
        const eng::Variant sent = {{"tag", "login"}, {"body", {{"email", "joueuse@exemple.fr"}, {"password", "s3cret"}}}};
        tv::AccessKey::_handle_reply(s.net(), sent, 200, c.reply, eng::HttpResponse{});
        s.net().logout();
        // Closing and reopening builds the form afresh, which is when the remembered address is
        // filled in.
        tv::AccessKey::_close(s.hud());
        tv::AccessKey::_toggle(s.hud(), "network");
        ASSERT_NE(tv::AccessKey::_email_field(s.hud()), nullptr);
        EXPECT_EQ(tv::AccessKey::_email_field(s.hud())->text(), c.prefill);
    }
}

TEST(HudNetwork, SyncNowAsksTheClient) {
    HudScene s;
    s.toasts.clear();
    // Exactly one toast confirms the request, whether or not a server ever answers.
    tv::AccessKey::_sync_now(s.hud());
    ASSERT_EQ(s.toasts.size(), 1u);
    EXPECT_EQ(s.toasts[0].text, "Synchronisation demandée.");
}

}  // namespace
