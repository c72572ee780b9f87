// The character choice screen through the main menu: "Jouer" opens it only while no character was
// chosen, the list and its texts, the three-character limit, refusals, creation on this device and
// online (refused, or answered by the web service stand-in's demo account), picking one, "Retour".
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "game/ui/character_select.h"
#include "tests/game/networking/net_world.h"
#include "tests/game/ui/menu_world.h"

namespace {

using eng::Variant;
using tv::AccessKey;
using tv::CharacterSelect;
using tvtest::MenuWorld;

Variant character(int64_t id, const std::string& name, Variant planet, bool local = false) {
    Variant c = {{"id", id}, {"name", name}, {"appearance", nullptr},
                 {"claim", {{"id", id}, {"planet_id", 1}, {"chunk_x", 0}, {"chunk_z", 0}, {"size", 3}}},
                 {"planet", planet}};
    if (local) c["local"] = true;
    return c;
}

// The screen's character buttons still standing (a refresh frees the old ones at the frame's end).
std::vector<std::string> listed(CharacterSelect* s) {
    std::vector<std::string> out;
    for (eng::Node* n : AccessKey::_list(*s)->children())
        if (auto* b = dynamic_cast<eng::Button*>(n); b && !b->is_queued_for_deletion()) out.push_back(b->text());
    return out;
}

eng::Button* button_with(eng::Node* n, const std::string& text) {
    eng::Button* found = nullptr;
    n->walk([&](eng::Node* c) {
        auto* b = dynamic_cast<eng::Button*>(c);
        if (!found && b && b->text() == text && !b->is_queued_for_deletion()) found = b;
    });
    return found;
}

struct SelectWorld {
    explicit SelectWorld(bool online = true, Variant characters = Variant::array()) {
        w.start_characters()->characters = characters;
        m = w.open_menu();
        // After the menu's first frames: the client's first calls found no service and left it offline.
        w.sign_in("orlene", online);
    }
    // "Jouer", then the screen it opened (or null).
    CharacterSelect* play() {
        const int worlds_before = w.worlds;
        m->btn_play->pressed.emit();
        w.lay_out();
        if (w.worlds != worlds_before) {  // the menu left for the planet: it is gone with its scene
            m = nullptr;
            return nullptr;
        }
        return m->find_child_of_type<CharacterSelect>();
    }
    void create(CharacterSelect* s, const std::string& name) {
        AccessKey::_name(*s)->set_text(name);
        AccessKey::_new_btn(*s)->pressed.emit();
    }
    MenuWorld w;
    tv::MainMenu* m = nullptr;
};

TEST(CharacterSelect, ButtonTexts) {
    struct Case {
        Variant record;
        std::string text;
    } cases[] = {
        {character(-1, "Aline", {{"id", 1}, {"name", "Tessa Prime"}}, true), "Aline  —  Tessa Prime  (hors ligne)"},
        {character(4, "Boris", {{"id", 1}, {"name", "Tessa Prime"}}), "Boris  —  Tessa Prime"},
        {character(4, "Boris", {{"id", 1}, {"name", ""}}), "Boris"},
        {character(4, "Boris", "Tessa Prime"), "Boris"},  // a planet that is not a record
        {character(4, "Boris", nullptr, true), "Boris  (hors ligne)"},
    };
    for (const Case& c : cases) EXPECT_EQ(CharacterSelect::button_text(c.record), c.text) << eng::to_json(c.record);
    Variant missing = character(4, "Boris", nullptr);
    missing.erase("planet");
    EXPECT_EQ(CharacterSelect::button_text(missing), "Boris");
}

TEST(CharacterSelect, JouerOpensItOnlyWhileNoCharacterIsChosen) {
    const Variant one = Variant::array({character(5, "Aline", nullptr)});
    struct Case {
        bool online;
        Variant characters;
        int64_t active;
        bool chosen;
        bool screen;
    } cases[] = {
        {true, Variant::array(), 0, false, true},
        {true, one, 5, false, true},     // online: the player picks each run
        {false, Variant::array(), 0, false, true},
        {false, one, 5, false, false},   // offline with an active character: straight on
        {true, one, 5, true, false},     // already chosen in this run
    };
    for (const Case& c : cases) {
        SelectWorld s(c.online, c.characters);
        s.w.cm->active_id = c.active;
        s.w.cm->chosen = c.chosen;
        CharacterSelect* screen = s.play();
        SCOPED_TRACE(std::to_string(c.online) + " " + eng::to_json(c.characters));
        EXPECT_EQ(screen != nullptr, c.screen);
        EXPECT_EQ(s.w.worlds, c.screen ? 0 : 1);
    }
}

TEST(CharacterSelect, NoCharacterThenACreatedOneOnThisDevice) {
    SelectWorld s(false);
    CharacterSelect* screen = s.play();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(listed(screen).empty());
    EXPECT_EQ(AccessKey::_name(*screen)->placeholder_text, "Nom du nouveau personnage");
    EXPECT_EQ(AccessKey::_name(*screen)->max_length, 24);
    EXPECT_FALSE(AccessKey::_new_btn(*screen)->disabled());
    EXPECT_TRUE(button_with(screen, "Retour"));

    s.create(screen, "Al");
    EXPECT_EQ(AccessKey::_msg(*screen)->text(), "Le nom doit faire 3 à 24 caractères.");
    EXPECT_FALSE(AccessKey::_new_btn(*screen)->disabled());
    EXPECT_TRUE(s.w.cm->characters.empty());
    EXPECT_EQ(s.w.worlds, 0);

    // Offline, the character is made at once and the world follows.
    s.create(screen, "  Aline ");
    s.w.lay_out();
    ASSERT_EQ(s.w.cm->characters.size(), 1u);
    EXPECT_EQ(s.w.cm->active()["name"], "Aline");
    EXPECT_TRUE(s.w.cm->chosen);
    EXPECT_EQ(s.w.worlds, 1);
    EXPECT_EQ(s.w.tree.current_scene()->name(), "PlanetStandIn");
}

TEST(CharacterSelect, ThreeCharactersAndPickingOne) {
    const Variant three = Variant::array({character(5, "Aline", {{"id", 1}, {"name", "Tessa Prime"}}),
                                          character(6, "Boris", nullptr),
                                          character(-1, "Chloé", {{"id", 2}, {"name", "Ivoria"}}, true)});
    SelectWorld s(true, three);
    s.w.cm->active_id = 5;
    s.m->btn_codex->pressed.emit();  // the codex card goes through the choice too
    s.w.lay_out();
    auto* screen = s.m->find_child_of_type<CharacterSelect>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(listed(screen),
              (std::vector<std::string>{"Aline  —  Tessa Prime", "Boris", "Chloé  —  Ivoria  (hors ligne)"}));
    EXPECT_TRUE(AccessKey::_new_btn(*screen)->disabled());
    EXPECT_EQ(AccessKey::_msg(*screen)->text(), "Maximum 3 personnages.");

    button_with(screen, "Boris")->pressed.emit();
    s.w.lay_out();
    EXPECT_EQ(s.w.cm->active_id, 6);
    EXPECT_TRUE(s.w.cm->chosen);
    EXPECT_EQ(s.w.worlds, 1);
    EXPECT_EQ(s.w.gm->open_panel_on_start, "codex");
}

TEST(CharacterSelect, OnlineCreationRefusedThenTheListChanges) {
    SelectWorld s(true);
    CharacterSelect* screen = s.play();
    ASSERT_TRUE(screen);
    s.create(screen, "Aline");
    EXPECT_EQ(AccessKey::_msg(*screen)->text(), "Création en cours…");
    EXPECT_TRUE(AccessKey::_new_btn(*screen)->disabled());
    EXPECT_EQ(s.w.worlds, 0);

    tv::AccessKey::_on_response(*s.w.cm, "uni_char_create", 409, eng::Variant{{"message", "Nom déjà pris."}});
    EXPECT_EQ(AccessKey::_msg(*screen)->text(), "Nom déjà pris.");
    EXPECT_FALSE(AccessKey::_new_btn(*screen)->disabled());
    EXPECT_EQ(s.w.worlds, 0);

    // A list arriving while the screen is open is shown; a background acceptance enters nothing.
    tv::AccessKey::_on_response(*s.w.cm, "uni_char_list", 200, eng::Variant{{"data", Variant::array({character(8, "Denis", nullptr)})}});
    EXPECT_EQ(listed(screen), std::vector<std::string>{"Denis"});
    s.w.cm->created.emit(true, "", false);
    s.w.lay_out();
    EXPECT_EQ(s.w.worlds, 0);
}

TEST(CharacterSelect, RetourShowsTheMenuAndLetsGoOfTheService) {
    SelectWorld s(true);
    const int changed = s.w.cm->changed.connection_count(), created = s.w.cm->created.connection_count();
    CharacterSelect* screen = s.play();
    ASSERT_TRUE(screen);
    EXPECT_EQ(s.w.cm->changed.connection_count(), changed + 1);
    button_with(screen, "Retour")->pressed.emit();
    s.w.lay_out();
    EXPECT_FALSE(s.m->find_child_of_type<CharacterSelect>());
    EXPECT_EQ(s.w.cm->changed.connection_count(), changed);
    EXPECT_EQ(s.w.cm->created.connection_count(), created);
    s.w.cm->changed.emit();  // nothing left to call
    EXPECT_TRUE(s.play());   // and "Jouer" opens a new one
}

// Leaves no signed-in session behind for the menu and HUD tests that follow.
class CharacterSelectOnline : public nettest::NetTest {
protected:
    void TearDown() override { SetUp(); }
};

// The whole path with the web service stand-in: sign in to the demo account on the menu's sheet,
// "Jouer", create a character on the service, and the planet scene follows.
TEST_F(CharacterSelectOnline, DemoAccountSignsInCreatesAndPlays) {
    MenuWorld w({"--tv-fresh"});
    w.nm->base_url = nettest::service().base();
    w.start_characters({"--tv-fresh"});
    tv::MainMenu* m = w.open_menu();
    auto run_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i) {
            w.tree.advance(0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    tv::AccessKey::_email(*m)->set_text(nettest::DEMO_EMAIL);
    tv::AccessKey::_password(*m)->set_text(nettest::DEMO_PASSWORD);
    button_with(tv::AccessKey::_login_sheet(*m), "Connexion")->pressed.emit();
    ASSERT_TRUE(run_until([&] { return w.nm->is_logged_in() && !tv::AccessKey::_busy(*w.nm); }));
    ASSERT_FALSE(m->btn_play->disabled());

    m->btn_play->pressed.emit();
    auto* screen = m->find_child_of_type<CharacterSelect>();
    ASSERT_TRUE(screen);
    AccessKey::_name(*screen)->set_text("Orlène");
    AccessKey::_new_btn(*screen)->pressed.emit();
    ASSERT_TRUE(run_until([&] { return w.worlds == 1; })) << AccessKey::_msg(*screen)->text();
    EXPECT_EQ(w.cm->active()["name"], "Orlène");
    EXPECT_GT(w.cm->active_id, 0) << "made by the service, not on this device";
    EXPECT_EQ(nettest::count_requests("POST me/characters"), 1);
}

}  // namespace
