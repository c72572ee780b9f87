/*
 * Checks the UTF-8 string helpers by passing literals to them and comparing the results with fixed
 * values. The tests share no state, so they can run in any order. Most work is done by small
 * tables walked in a loop, with the input streamed into the failure message to show which row
 * broke. Inputs mix ASCII, multi-byte letters and broken bytes, because a helper that counts bytes
 * would pass on ASCII alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text.h"

namespace {

namespace text = eng::text;

TEST(Text, CaseMappingOfFrenchLetters) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"éèêë àâä îï ôö ùûü ç œ æ ÿ", "ÉÈÊË ÀÂÄ ÎÏ ÔÖ ÙÛÜ Ç Œ Æ Ÿ"},
        {"nouvelle découverte", "NOUVELLE DÉCOUVERTE"},
        {"cœur d'élève", "CŒUR D'ÉLÈVE"},
        {"ñ ø å ā ł ž", "Ñ Ø Å Ā Ł Ž"},
        {"123 - ×÷ € 🚀 ω", "123 - ×÷ € 🚀 ω"},  // no case, or outside the mapped blocks
        {"", ""},
    };
    // Rows are checked in both directions, so a row must map exactly each way. One-way letters
    // such as ß are tested below the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(text::to_upper(c.lower), c.upper) << c.lower;
        EXPECT_EQ(text::to_lower(c.upper), c.lower) << c.upper;
    }
    EXPECT_EQ(text::to_upper("straße"), "STRAßE");
    EXPECT_EQ(text::to_upper("ı"), "ı");  // dotless i has no partner in these blocks
    EXPECT_EQ(text::to_lower("İ"), "İ");
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that z does not continue.
    // Both bytes must pass through unchanged while a and z are still mapped.
    std::string invalid = "a\xff\xc3z";
    EXPECT_EQ(text::to_upper(invalid), "A\xff\xc3Z");
}

TEST(Text, CountsAndSlicesByCharacter) {
    EXPECT_EQ(text::char_count(""), 0u);
    EXPECT_EQ(text::char_count("abc"), 3u);
    EXPECT_EQ(text::char_count("Éœ€🚀"), 4u);
    // The literal is split because "\xffb" would read b as another hex digit. The stray byte
    // counts as one character.
    EXPECT_EQ(text::char_count("a\xff" "b"), 3u);
    EXPECT_EQ(text::substr_chars("Découverte", 1, 4), "écou");
    EXPECT_EQ(text::substr_chars("Découverte", 7), "rte");
    EXPECT_EQ(text::substr_chars("été", 5, 2), "");
    EXPECT_EQ(text::substr_chars("🚀x", 0, 1), "🚀");
    EXPECT_EQ(text::pad_left("7", 2, '0'), "07");
    // Width is in characters: é takes two bytes but one place, so two spaces are added.
    EXPECT_EQ(text::pad_left("é", 3), "  é");
    EXPECT_EQ(text::pad_left("long", 2), "long");
}

TEST(Text, TrimSplitJoinReplace) {
    EXPECT_EQ(text::trim("  \t\r\n base_url \n"), "base_url");
    EXPECT_EQ(text::trim(" \t "), "");
    EXPECT_EQ(text::trim("a b"), "a b");

    struct SplitCase {
        const char* s;
        const char* delim;
        bool allow_empty;
        std::vector<std::string> parts;
    };
    // Dropping empty parts can leave nothing at all, while an empty delimiter returns the text
    // whole.
    const SplitCase cases[] = {
        {"a,b,,c", ",", true, {"a", "b", "", "c"}},
        {"a,b,,c", ",", false, {"a", "b", "c"}},
        {",", ",", true, {"", ""}},
        {"", ",", true, {""}},
        {"", ",", false, {}},
        {"un::deux::trois", "::", true, {"un", "deux", "trois"}},
        {"abc", "", true, {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::split(c.s, c.delim, c.allow_empty), c.parts) << c.s;
    EXPECT_EQ(text::join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(text::join({}, ", "), "");
    EXPECT_EQ(text::join(text::split("x-y-z", "-"), "-"), "x-y-z");

    // Replaced text is not scanned again, otherwise this call would never end.
    EXPECT_EQ(text::replace_all("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(text::replace_all("{n} et {n}", "{n}", "3"), "3 et 3");
    EXPECT_EQ(text::replace_all("abc", "", "x"), "abc");
    EXPECT_TRUE(text::starts_with("res://a", "res://"));
    EXPECT_FALSE(text::starts_with("re", "res://"));
    EXPECT_TRUE(text::ends_with("save.json", ".json"));
    EXPECT_FALSE(text::ends_with("json", ".json"));
}

TEST(Text, NaturalOrderReadsNumbersAndIgnoresCaseAndAccents) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Spore 2", "Spore 10", -1},
        {"spore 10", "Spore 2", 1},
        {"SPORE 2", "spore 2", 0},
        {"Spore 02", "Spore 2", 0},
        {"Éclat", "Ecorce", -1},   // é sorts as e: "ecla" < "ecor"
        {"Écorce", "Fougère", -1},
        {"Zinc", "émeraude", 1},
        {"Œil", "Oeil", 0},
        {"Çà", "Ca", 0},
        {"a9", "a10b", -1},
        {"Lot 1", "Lot", 1},
        {"", "a", -1},
        {"99999999999999999999999", "100000000000000000000000", -1},  // longer than any integer type
    };
    for (const Case& c : cases) {
        const int got = text::natural_compare(c.a, c.b);
        // Only the sign matters, so any result is reduced to -1, 0 or 1 first.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(text::fold_for_sort("Élégant Noël ŒUVRE"), "elegant noel oeuvre");
}

}  // namespace
