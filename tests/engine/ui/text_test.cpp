/*
 * Checks fonts and labels by measuring and laying out text, with nothing drawn and no scene tree.
 * Expected sizes are mostly computed from the default font's own measurements, so the label tests
 * do not rest on the pixel widths of one particular font. The wrapping cases form a table that a
 * single parameterised test runs through.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/utf8.h"

namespace {

using namespace eng;

// Each entry must be a single code point: the test below looks up only the first one and expects
// exactly one glyph.
const char* SYMBOLS[] = {"✕", "‹", "←", "●", "☾", "☀", "✔", "✖", "▾", "→", "−", "×", "…", "·", "—",
                         "◆", "◇", "«", "»", "🔒", "é", "è", "à", "ç", "ô", "œ", "É"};

TEST(Font, FirstInstalledFamilyOfTheListWins) {
    const auto& font = Font::get_default();
    ASSERT_TRUE(font->valid());
    // The build machines have "Noto Sans" and "DejaVu Sans" (and usually not "Inter").
    const std::vector<std::string> named = {"Inter", "Noto Sans"};
    EXPECT_NE(std::find(named.begin(), named.end(), font->family()), named.end()) << font->family();
    // The first name matches nothing, so the second must win even though the third is installed as
    // well.
    Font missing({"No Such Family Anywhere", "DejaVu Sans", "Noto Sans"});
    EXPECT_EQ(missing.family(), "DejaVu Sans");
}

TEST(Font, EverySymbolTheInterfaceUsesHasAGlyph) {
    const auto& font = Font::get_default();
    for (const char* s : SYMBOLS) {
        char32_t cp = utf8::decode(s)[0];
        EXPECT_TRUE(font->has_char(cp)) << s;
        ShapedText shaped = font->shape(s, 17);
        // Stops the test here when the count is wrong, because the next check reads the first
        // glyph.
        ASSERT_EQ(shaped.glyphs.size(), 1u) << s;
        EXPECT_NE(shaped.glyphs[0].glyph, 0u) << s << " drew the missing-glyph box";
        EXPECT_GT(shaped.width, 0) << s;
    }
}

TEST(Font, MetricsScaleWithSize) {
    const auto& font = Font::get_default();
    for (int size : {11, 17, 46}) {
        EXPECT_GT(font->height(size), size * 0.9f) << size;
        EXPECT_LT(font->height(size), size * 1.8f) << size;
    }
    // The sizes differ by 46 / 17, about 2.7. Asking for 2.5 leaves room for widths that do not
    // scale exactly.
    EXPECT_GT(font->string_width("Codex", 46), 2.5f * font->string_width("Codex", 17));
}

// Measures at size 16, the size the label tests set on their labels; the two must stay equal for
// the computed widths to fit.
float width_of(const std::string& s) { return Font::get_default()->string_width(s, 16); }

struct WrapCase {
    const char* name;
    std::string text;
    std::vector<std::string> width_of;  // the label's width: these texts' widths plus one pixel
    bool wrap, ellipsis;
    // The cases use -1 for no limit.
    int max_lines;
    std::vector<std::string> lines;
};

class LabelLines : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LabelLines, BreaksAsExpected) {
    const WrapCase& c = GetParam();
    Label label(c.text);
    label.add_theme_font_size_override("font_size", 16);
    label.set_autowrap(c.wrap);
    label.set_ellipsis(c.ellipsis);
    label.set_max_lines_visible(c.max_lines);
    // The spare pixel keeps rounding from breaking a line that should just fit. For {"bbb", "…"}
    // the label is as wide as both texts plus one: enough for "bbb…" but not for another letter.
    float w = 1;
    for (const std::string& part : c.width_of) w += width_of(part);
    label.set_size({w, 200});
    EXPECT_EQ(label.visible_lines(), c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelLines,
    ::testing::Values(
        WrapCase{"wraps at spaces", "aaa bbb ccc", {"aaa bbb"}, true, false, -1, {"aaa bbb", "ccc"}},
        WrapCase{"breaks a word longer than the line", "mmmmmmmmmm", {"mmmm"}, true, false, -1, {"mmmm", "mmmm", "mm"}},
        WrapCase{"keeps explicit line breaks", "un\ndeux trois", {"deux trois"}, true, false, -1, {"un", "deux trois"}},
        WrapCase{"no wrap keeps one line", "aaa bbb ccc", {"aaa"}, false, false, -1, {"aaa bbb ccc"}},
        WrapCase{"ellipsis cuts a long line", "Bonjour le monde", {"Bonjour", "…"}, false, true, -1, {"Bonjour…"}},
        WrapCase{"max lines drops the rest", "a\nb\nc", {"a"}, false, false, 2, {"a", "b"}},
        WrapCase{"max lines with ellipsis marks the cut", "aaa bbb ccc", {"bbb", "…"}, true, true, 2, {"aaa", "bbb…"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "wraps at spaces" becomes
        // "wraps_at_spaces". Two cases must not end up with the same name after this.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Label, MinimumSizeFollowsTextWrapAndEllipsis) {
    Label label("Scanner la flore");
    label.add_theme_font_size_override("font_size", 16);
    float line = label.line_height();
    Vec2 m = label.get_combined_minimum_size();
    EXPECT_EQ(m.x, std::ceil(width_of("Scanner la flore")));
    EXPECT_EQ(m.y, std::ceil(line));
    // Wrapping asks for no width; the height follows the lines at the current width.
    label.set_autowrap(true);
    // Wide enough for "Scanner la" but not for the whole text, so "flore" moves to a second line.
    label.set_size({width_of("Scanner la") + 1, 10});
    EXPECT_EQ(label.get_combined_minimum_size().x, 0);
    EXPECT_EQ(label.line_count(), 2);
    // Two lines have one gap of 3 pixels between them.
    EXPECT_EQ(label.get_combined_minimum_size().y, std::ceil(2 * line + 3));
    label.set_autowrap(false);
    label.set_ellipsis(true);
    // Text that may be cut needs little room, so the minimum falls below even the first four
    // letters.
    EXPECT_LT(label.get_combined_minimum_size().x, width_of("Scan"));
}

// Only the shown text changes; the stored text keeps its case. The accented letters and "œ" take
// several bytes in UTF-8, so converting byte by byte would not do.
TEST(Label, UpperCaseHandlesFrenchAccents) {
    Label label("été à l'œil, ça dégèle");
    label.set_uppercase(true);
    EXPECT_EQ(label.shown_text(), "ÉTÉ À L'ŒIL, ÇA DÉGÈLE");
    EXPECT_EQ(label.text(), "été à l'œil, ça dégèle");
}

}  // namespace
