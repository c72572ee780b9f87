/*
 * Checks the config store through its text form, its queries in memory and its files on disk. The
 * round-trip tests fill one ConfigFile, turn it into text or a file, read that into a second one
 * and compare the two. Others feed hand-written or broken text to parse and look at what the store
 * holds afterwards. The order of sections and keys counts, and so does the kind of each value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "tests/support/test_support.h"

namespace {

using eng::ConfigFile;
using eng::Variant;

// Signed and unsigned integers are one kind to readers.
int kind(const Variant& v) {
    // The value 100 stands for both integer types, so it must differ from the numbers type() gives
    // for other kinds.
    if (v.is_number_integer()) return 100;
    return int(v.type());
}

// The name is both the key in the section and the label of a failure. It has to be unique in the
// table, since a second value under one key replaces the first.
struct RoundTripCase {
    const char* name;
    Variant value;
};

TEST(ConfigFile, ValuesRoundTripWithTheirTypes) {
    // Several strings hold marks of the file syntax itself: quotes, equals signs, brackets,
    // comment signs and line breaks. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
    // a detour through floating point would change it.
    const std::vector<RoundTripCase> cases = {
        {"plain", "texte"},
        {"quotes", "il a dit \"bonjour\""},
        {"equals_and_brackets", "a=b [section] ; #"},
        {"line_breaks", "ligne 1\nligne 2\r\n"},
        {"unicode", "Découverte — œuvre ÿ 🚀"},
        {"empty_string", ""},
        {"url", "https://example.org/api/v1"},
        {"int", 7777},
        {"negative_int", -42},
        {"big_int", int64_t(9007199254740993)},
        {"float", 1.5},
        {"float_whole", 2.0},
        {"bool_true", true},
        {"bool_false", false},
        {"array", Variant::array({1, "deux", 3.5, false})},
        {"dict", Variant({{"id", "u1"}, {"name", "Zoé"}, {"tags", Variant::array()}})},
        {"null", nullptr},
    };
    ConfigFile cfg;
    for (const auto& c : cases) cfg.set_value("s", c.name, c.value);
    std::string text = cfg.to_text();

    ConfigFile back;
    ASSERT_TRUE(back.parse(text)) << text;
    for (const auto& c : cases) {
        // No case has the value "missing", so a lost key fails the comparison, the null case
        // included.
        Variant got = back.get_value("s", c.name, "missing");
        EXPECT_EQ(got, c.value) << c.name << " in\n" << text;
        EXPECT_EQ(kind(got), kind(c.value)) << c.name;
    }
    // A float without a fraction must not come back as an integer, so the text has to show that it
    // is one.
    EXPECT_TRUE(back.get_value("s", "float_whole").is_number_float());
    EXPECT_TRUE(back.get_value("s", "int").is_number_integer());
    EXPECT_EQ(back.to_text(), text);
}

TEST(ConfigFile, TextLayoutAndOrder) {
    ConfigFile cfg;
    cfg.set_value("server", "port", 7777);
    cfg.set_value("server", "address", "10.0.0.2");
    cfg.set_value("network", "base_url", "http://h/api/v1");
    cfg.set_value("server", "port", 7778);  // replaced in place
    // Order follows the first insertion. The second write turns 7777 into 7778 but leaves port
    // ahead of address, and server ahead of network.
    EXPECT_EQ(cfg.to_text(),
              "[server]\nport=7778\naddress=\"10.0.0.2\"\n\n[network]\nbase_url=\"http://h/api/v1\"\n");
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"server", "network"}));
    EXPECT_EQ(cfg.section_keys("server"), (std::vector<std::string>{"port", "address"}));
    EXPECT_TRUE(cfg.section_keys("nothing").empty());
}

TEST(ConfigFile, ParsesHandWrittenText) {
    ConfigFile cfg;
    ASSERT_TRUE(cfg.parse("; a comment\r\n"
                          "top = 1\n"
                          "# another\n"
                          "\n"
                          "[ touch ]\r\n"
                          "  force = true  \r\n"
                          "[patch]\n"
                          "version=\"1.2.0\"\n"
                          "sha256 = \"ab=cd\"\n"
                          "[touch]\n"
                          "size=0.5"));  // last line without a line break; section reopened
    // The key above the first header gets a section of its own, listed first. Reopening touch adds
    // size to the existing section, so touch appears once and stays ahead of patch.
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"", "touch", "patch"}));
    EXPECT_EQ(cfg.get_value("", "top"), 1);
    EXPECT_EQ(cfg.get_value("touch", "force"), true);
    EXPECT_EQ(cfg.get_value("touch", "size"), 0.5);
    EXPECT_EQ(cfg.get_value("patch", "sha256"), "ab=cd");

    ConfigFile back;
    ASSERT_TRUE(back.parse(cfg.to_text())) << cfg.to_text();
    EXPECT_EQ(back.sections(), cfg.sections());
    EXPECT_EQ(back.get_value("", "top"), 1);
}

TEST(ConfigFile, MalformedTextIsRefusedAndChangesNothing) {
    // Six of these texts open a valid section before the bad line, so a parser that applied lines
    // as it read them would leave that section behind.
    const char* bad[] = {
        "[unclosed\nk=1\n",
        "[s]\njust words\n",
        "[s]\n=1\n",
        "[s]\nk=\"unterminated\n",
        "[s]\nk=bare words\n",
        "[s]\nk=\n",
        "[s]\nk=1 2\n",
    };
    for (const char* text : bad) {
        ConfigFile cfg;
        cfg.set_value("keep", "me", 1);
        EXPECT_FALSE(cfg.parse(text)) << text;
        EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"keep"})) << text;
        EXPECT_EQ(cfg.get_value("keep", "me"), 1);
    }
}

TEST(ConfigFile, QueriesAndErasure) {
    ConfigFile cfg;
    // An absent key gives the caller's fallback, or null when none is passed.
    EXPECT_EQ(cfg.get_value("a", "x", 5), 5);
    EXPECT_TRUE(cfg.get_value("a", "x").is_null());
    cfg.set_value("a", "x", 1);
    cfg.set_value("a", "y", 2);
    cfg.set_value("b", "z", 3);
    EXPECT_TRUE(cfg.has_section("a"));
    EXPECT_TRUE(cfg.has_section_key("a", "y"));
    EXPECT_FALSE(cfg.has_section_key("a", "z"));
    EXPECT_FALSE(cfg.has_section_key("c", "x"));
    cfg.erase_section_key("a", "x");
    // Erasing a key or section that is not there does nothing.
    cfg.erase_section_key("a", "missing");
    cfg.erase_section_key("missing", "x");
    EXPECT_EQ(cfg.section_keys("a"), (std::vector<std::string>{"y"}));
    cfg.erase_section("a");
    cfg.erase_section("missing");
    EXPECT_FALSE(cfg.has_section("a"));
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"b"}));
}

TEST(ConfigFile, SaveAndLoad) {
    std::string dir = tvtest::make_temp_dir("cfg");
    std::string path = dir + "/session.cfg";
    ConfigFile cfg;
    cfg.set_value("session", "token", "t0k\"en");
    cfg.set_value("session", "user", Variant({{"id", 3}, {"name", "Élodie"}}));
    ASSERT_TRUE(cfg.save(path));

    ConfigFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.get_value("session", "user"), cfg.get_value("session", "user"));
    EXPECT_EQ(back.get_value("session", "token"), "t0k\"en");

    // A failed load keeps the old content. The corrupt file can be read, but its unclosed quote
    // makes the parse fail, and the earlier token must still be there.
    EXPECT_FALSE(back.load(dir + "/missing.cfg"));
    EXPECT_TRUE(back.has_section("session"));
    ASSERT_TRUE(eng::fs::write_text(dir + "/corrupt.cfg", "[session]\ntoken=\"cut"));
    EXPECT_FALSE(back.load(dir + "/corrupt.cfg"));
    EXPECT_EQ(back.get_value("session", "token"), "t0k\"en");
    // Saving does not create the missing folder.
    EXPECT_FALSE(cfg.save(dir + "/missing/x.cfg"));
}

}  // namespace
