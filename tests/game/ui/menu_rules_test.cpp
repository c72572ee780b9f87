/*
 * Checks the menu's rules and the shared server file, mostly by running tables of inputs through
 * static functions and comparing whole results. The rule tests need no scene tree, window or
 * network, and share no state. French texts are compared exactly, so their spacing and punctuation
 * are part of what is checked. Only the last test touches the disk: it rewrites one settings file
 * under the user path, removes it, then saves and reloads it.
 */
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "engine/ui/utf8.h"
#include "game/ui/menu_rules.h"

namespace {

using tv::MenuRules;

TEST(MenuRules, SmallWindowScale) {
    struct Case {
        int w, h;
        float expected;
    } cases[] = {
        {640, 360, 360.0f / 540.0f},  // the shorter side spans 540 units
        {360, 640, 360.0f / 540.0f},
        {540, 1170, 1.0f},
        {699, 1000, 699.0f / 540.0f},
        {1280, 720, 1.25f},  // shorter side >= 700: the saved factor stays
        {700, 700, 1.25f},
        {0, 720, 1.25f},  // a window not yet reported
        {-5, 720, 1.25f},
    };
    // The saved factor passed in is 1.25, so that value coming back means it was left alone. The
    // small-window scale is not capped by it: 699 / 540 is about 1.29, and one unit more on the
    // shorter side returns to 1.25.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MenuRules::phone_scale(c.w, c.h, 1.25f), c.expected) << c.w << "x" << c.h;
}

TEST(MenuRules, OrientationAndSheets) {
    EXPECT_FALSE(MenuRules::landscape({1100, 1000}));  // exactly 1.1 times is portrait
    EXPECT_TRUE(MenuRules::landscape({1101, 1000}));
    EXPECT_TRUE(MenuRules::phone_sheet(899));
    EXPECT_FALSE(MenuRules::phone_sheet(900));
    // The sheet is 600 wide and leaves 60 units of the menu's height free, up to a height of 720.
    // A menu 720 high gives 660, while one 900 high would give 840 and is held at 720.
    struct Case {
        eng::Vec2 menu;
        float height;
    } cases[] = {{{1280, 720}, 660}, {{1280, 900}, 720}, {{1600, 1200}, 720}, {{900, 500}, 440}};
    for (const Case& c : cases) {
        const eng::Rect2 r = MenuRules::centred_sheet(c.menu);
        EXPECT_FLOAT_EQ(r.size.x, 600) << c.menu.x;
        EXPECT_FLOAT_EQ(r.size.y, c.height) << c.menu.x << "x" << c.menu.y;
        // Half the sheet's size added to its corner must land on the middle of the menu. For 900 x
        // 500 the sheet runs from 150 to 750 across and from 30 to 470 down.
        EXPECT_FLOAT_EQ(r.position.x + 300, c.menu.x / 2);
        EXPECT_FLOAT_EQ(r.position.y + c.height / 2, c.menu.y / 2);
    }
}

// A Mo is 1048576 bytes here, so 1572864 bytes read as 1.5. A total of zero or less means the size
// is not known: the text shows a question mark and the percentage stays 0 instead of dividing by
// it.
TEST(MenuRules, DownloadProgress) {
    struct Case {
        int64_t done, total;
        const char* text;
        double percent;
    } cases[] = {
        {1572864, 3145728, "1.5 / 3.0 Mo", 50},
        {1572864, 0, "1.5 / ? Mo", 0},
        {0, -1, "0.0 / ? Mo", 0},
        {3145728, 3145728, "3.0 / 3.0 Mo", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuRules::progress_text(c.done, c.total), c.text);
        EXPECT_DOUBLE_EQ(MenuRules::progress_percent(c.done, c.total), c.percent) << c.text;
    }
}

TEST(MenuRules, NamesAreCutOnCharacters) {
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += (i % 2) ? "é" : "a";  // 2-byte letters every other place
    // The text holds 70 characters in 105 bytes, and the limit counts characters. Cutting at 60
    // bytes would keep only 40 of them, which the length check would catch.
    const std::string cut = MenuRules::cut_chars(seventy, 60);
    EXPECT_EQ(eng::utf8::length(cut), 60u);
    EXPECT_EQ(eng::utf8::encode(eng::utf8::decode(cut)), cut);  // no broken sequence
    EXPECT_EQ(MenuRules::cut_chars("Ünïcödé", 24), "Ünïcödé");
    EXPECT_EQ(MenuRules::cut_chars("ééé", 2), "éé");
    struct Case {
        const char* name;
        const char* initials;
    } cases[] = {{"a", "A"}, {"orlene", "OR"}, {"élodie", "ÉL"}, {"", "?"}};
    // Initials are the first two characters in capitals, accented letters included. A one-letter
    // name gives one letter and an empty name a question mark.
    for (const Case& c : cases) EXPECT_EQ(MenuRules::initials(c.name), c.initials) << c.name;
    EXPECT_EQ(MenuRules::display_name(eng::parse_json(R"({"name": "Orlène"})")), "Orlène");
    // An empty username and a null name both count as absent, which leads to the fallback word.
    EXPECT_EQ(MenuRules::display_name(eng::parse_json(R"({"username": "", "name": null})")), "joueur");
}

TEST(MenuRules, ServiceAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://service.example/api/v1", true},
        {"https://service.example/api/v1/", true},
        {"http://127.0.0.1:8000/api/v1", true},
        {"http://localhost:8000/api/v1", true},
        {"http://[::1]:8000/api/v1", true},
        {"http://service.example/api/v1", false},  // the password would cross the network in clear
        {"http://127.0.0.1.evil.example/api", false},  // a name, not this machine
        {"ftp://service.example/api", false},
        {"service.example/api", false},
        {"https://", false},
        {"https://a b/api", false},
    };
    // The function returns the reason for refusing, so an empty string means the address is
    // accepted. Plain http passes only for the loopback forms in the table, matched on the whole
    // host.
    for (const Case& c : cases) EXPECT_EQ(MenuRules::service_url_refusal(c.url).empty(), c.accepted) << c.url;
    EXPECT_EQ(MenuRules::service_url_refusal("ftp://x"), "L'URL doit commencer par http:// ou https://");
    // The sign-up page keeps the scheme, host and port of the service address and replaces its
    // whole path.
    EXPECT_EQ(MenuRules::signup_url("https://service.example:8443/api/v1"), "https://service.example:8443/inscription");
    EXPECT_EQ(MenuRules::signup_url("http://127.0.0.1:8121/api/v1"), "http://127.0.0.1:8121/inscription");
}

TEST(MenuRules, Ports) {
    struct Case {
        const char* text;
        std::optional<int> join;
        int host;
    } cases[] = {
        {"7777", 7777, 7777},  {" 17777 ", 17777, 17777}, {"80", 80, 1024},     {"70000", std::nullopt, 65535},
        {"0", std::nullopt, 1024}, {"-3", std::nullopt, 1024}, {"abc", std::nullopt, 1024}, {"", std::nullopt, 1024},
        {"65535", 65535, 65535}, {"1", 1, 1024},           {"99999999999999", std::nullopt, 1024},
    };
    // The same text is read under two policies. Joining refuses anything outside 1 to 65535, while
    // hosting always yields a port, held between 1024 and 65535: "80" joins on 80 but hosts on
    // 1024. The fourteen-digit entry hosts on 1024 rather than 65535, so it is treated like
    // unreadable text and not as a large number.
    for (const Case& c : cases) {
        EXPECT_EQ(MenuRules::join_port(c.text), c.join) << c.text;
        EXPECT_EQ(MenuRules::host_port(c.text), c.host) << c.text;
    }
}

TEST(MenuRules, Texts) {
    struct Case {
        const char* kind;
        const char* text;
    } cases[] = {
        {"invalid", "Identifiants invalides."},
        {"rate_limit", "Trop de tentatives : réessayez dans 60 s."},
        {"unreachable", "Serveur injoignable : connexion impossible pour l'instant."},
        {"error", "Connexion refusée : Compte suspendu"},
    };
    // All kinds receive the same message and delay. Only "error" quotes the message and only
    // "rate_limit" shows the 60 seconds.
    for (const Case& c : cases) EXPECT_EQ(MenuRules::login_failure_text(c.kind, "Compte suspendu", 60), c.text);
    EXPECT_EQ(MenuRules::session_label(eng::parse_json(
                  R"({"name": "Base", "host": "lia", "planet": null, "players_count": 2, "max_players": 4, "game_version": "1.0.0"})")),
              "Base · lia · ? · 2/4 · v1.0.0  — Rejoindre");
    // Missing fields become question marks and missing counts 0, and a planet given as a bare
    // number is printed as it is.
    EXPECT_EQ(MenuRules::session_label(eng::parse_json(R"({"planet": 3})")), "? · ? · 3 · 0/0 · v?  — Rejoindre");
    EXPECT_EQ(MenuRules::server_status(eng::parse_json(R"({"name": "Monde", "players_count": 5, "max_players": 16})")),
              "En ligne : Monde · 5/16 joueurs · v?");
    struct Char {
        const char* record;
        const char* label;
    } chars[] = {
        {R"({"id": 1, "name": "Lia", "local": true, "planet": {"name": "Vesta"}})", "Lia  —  Vesta  (hors ligne)"},
        {R"({"id": 2, "name": "Lia", "planet": "Vesta"})", "Lia"},
        {R"({"id": 3, "name": "Lia"})", "Lia"},
        {R"({"id": 4, "name": "Lia", "planet": {"name": ""}, "local": false})", "Lia"},
    };
    // The planet appears only when it is an object with a non-empty name; a plain string such as
    // "Vesta" is ignored. The offline mark depends on the local flag being true.
    for (const Char& c : chars) EXPECT_EQ(MenuRules::character_label(eng::parse_json(c.record)), c.label) << c.record;
}

TEST(SharedServerFile, ValuesAreCheckedWhenRead) {
    const std::string path = eng::fs::user_path("shared_test.cfg");
    struct Case {
        const char* text;
        const char* address;
        int port;
    } cases[] = {
        {"", "", 7777},
        {"[server]\naddress=\"monde.example\"\nport=17777\n", "monde.example", 17777},
        {"[server]\naddress=\"a b; rm -rf /\"\nport=0\n", "", 7777},
        {"[server]\naddress=12\nport=\"80\"\n", "", 7777},
        {"[server]\naddress=\"10.0.0.2\"\nport=70000\n", "10.0.0.2", 7777},
        {"not a settings file [[[", "", 7777},
    };
    for (const Case& c : cases) {
        eng::fs::write_text(path, c.text);
        const tv::SharedServerFile f = tv::SharedServerFile::load(path);
        EXPECT_EQ(f.address, c.address) << c.text;
        EXPECT_EQ(f.port, c.port) << c.text;
    }
    eng::fs::remove_file(path);
    // A file that does not exist loads as the defaults instead of failing.
    EXPECT_EQ(tv::SharedServerFile::load(path).port, 7777);
    // The extra parentheses are needed because the macro would otherwise split its argument at the
    // comma inside the braces.
    ASSERT_TRUE((tv::SharedServerFile{"monde.example", 17777}.save(path)));
    EXPECT_EQ(tv::SharedServerFile::load(path).address, "monde.example");
    EXPECT_EQ(tv::SharedServerFile::load(path).port, 17777);
}

}  // namespace
