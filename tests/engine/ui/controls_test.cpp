/*
 * Tests the interface controls that can be checked without a window: BBCode parsing and escaping,
 * rich text layout, progress ratios, picture placement, text alignment and the option list. Most
 * tests set a control up, read back a computed value and compare it with a table or with a few
 * fixed numbers. Where drawing matters, the recorded vertices or the computed rectangles are
 * examined, so no GL texture is needed.
 */
#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/ui/option_button.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/rich_text_label.h"

namespace {

using namespace eng;

// One expected run of text with a single style. A size of 0 means that no font size was set.
struct Span {
    std::string text;
    std::string color;  // "" for none
    int size;
};

// Writes a span's colour as #rrggbbaa so it can be compared as text. No colour gives "", which
// keeps it apart from black, #000000ff.
std::string hex_of(const RichSpan& s) {
    if (!s.color) return "";
    char buf[16];
    // Rounds instead of cutting: 0x34 is 52, and 52 / 255 * 255 in floats may land just under 52,
    // which a plain cast would turn into 51.
    auto c = [](float v) { return int(std::lround(v * 255)); };
    snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c(s.color->r), c(s.color->g), c(s.color->b), c(s.color->a));
    return buf;
}

struct BbcodeCase {
    const char* markup;
    std::vector<Span> spans;
};

class Bbcode : public ::testing::TestWithParam<BbcodeCase> {};

TEST_P(Bbcode, ParsesTheSubsetAndLeavesTheRestAsText) {
    const BbcodeCase& c = GetParam();
    auto spans = parse_bbcode(c.markup);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(spans.size(), c.spans.size()) << c.markup;
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].text, c.spans[i].text) << c.markup;
        EXPECT_EQ(hex_of(spans[i]), c.spans[i].color) << c.markup;
        EXPECT_EQ(spans[i].font_size, c.spans[i].size) << c.markup;
    }
}

// The rows fix these rules: #888 doubles each digit to #888888, and six digits get alpha ff. A tag
// left open lasts to the end of the text, and an inner tag keeps the outer colour. [lb] gives a
// plain "[" that opens nothing. An unknown tag or a bad value stays in the text as typed, together
// with its closing tag.
INSTANTIATE_TEST_SUITE_P(
    Markup, Bbcode,
    ::testing::Values(
        BbcodeCase{"plain", {{"plain", "", 0}}},
        BbcodeCase{"[color=#34d3a6]Prêt[/color] ok", {{"Prêt", "#34d3a6ff", 0}, {" ok", "", 0}}},
        BbcodeCase{"[color=#888]gris", {{"gris", "#888888ff", 0}}},
        BbcodeCase{"[color=#11223344]a", {{"a", "#11223344", 0}}},
        BbcodeCase{"[font_size=22]Titre[/font_size]\ntexte", {{"Titre", "", 22}, {"\ntexte", "", 0}}},
        BbcodeCase{"[color=#ff0000]a[font_size=30]b[/font_size][/color]",
                   {{"a", "#ff0000ff", 0}, {"b", "#ff0000ff", 30}}},
        BbcodeCase{"[lb]x] et [lb]/color]", {{"[x] et [/color]", "", 0}}},
        BbcodeCase{"[b]gras[/b] [url=x]l[/url]", {{"[b]gras[/b] [url=x]l[/url]", "", 0}}},
        BbcodeCase{"[color=rouge]a[/color]", {{"[color=rouge]a[/color]", "", 0}}},
        BbcodeCase{"[font_size=abc]a", {{"[font_size=abc]a", "", 0}}},
        BbcodeCase{"reste [ ouvert", {{"reste [ ouvert", "", 0}}}));

// Escaped plain text parses back to itself, uncoloured, whatever tags it holds.
TEST(Bbcode, EscapedTextShowsAsTypedAndOpensNoTag) {
    // Only "[" is replaced; a "]" with no opening bracket means nothing to the parser and stays.
    EXPECT_EQ(escape_bbcode("[b]x[/b]"), "[lb]b]x[lb]/b]");
    for (const char* plain : {"plain", "[[[", "[color=#ff0000]rouge[/color]", "[font_size=40]A", "a [lb] b", "]["}) {
        const auto spans = parse_bbcode(escape_bbcode(plain));
        // One span is not proof enough: the red sample left unescaped would also give one span,
        // but coloured and without its tags. That is why text, colour and size are checked too.
        ASSERT_EQ(spans.size(), 1u) << plain;
        EXPECT_EQ(spans[0].text, plain);
        EXPECT_FALSE(spans[0].color) << plain;
        EXPECT_EQ(spans[0].font_size, 0) << plain;
    }
}

TEST(RichTextLabel, FitContentGrowsAndFollowingScrollKeepsTheEnd) {
    RichTextLabel fit("[font_size=22]Titre[/font_size]\nune ligne");
    fit.set_fit_content(true);
    // The height is left at 0, since the needed height is read from the minimum size, which
    // fit_content makes follow the text.
    fit.set_size({300, 0});
    EXPECT_EQ(fit.line_count(), 2);
    float two = fit.get_combined_minimum_size().y;
    fit.append_text("\nencore une");
    EXPECT_GT(fit.get_combined_minimum_size().y, two);
    EXPECT_EQ(fit.get_parsed_text(), "Titre\nune ligne\nencore une");

    RichTextLabel log;
    log.scroll_following = true;
    log.set_size({200, 60});
    // Twenty lines are far more than 60 units can show, so the view has to scroll to keep the end
    // visible. The square brackets must come through as typed.
    for (int i = 0; i < 20; ++i) log.add_text("ligne [" + std::to_string(i) + "]\n");
    EXPECT_EQ(log.get_parsed_text().substr(0, 10), "ligne [0]\n");
    EXPECT_GT(log.content_height(), 60);
    // The furthest scroll is the content height less the 60 of the view, so equality means the
    // last line is in sight.
    EXPECT_FLOAT_EQ(log.scroll(), log.content_height() - 60);
    // Without fit_content the text asks for no height, however long the log grows.
    EXPECT_EQ(log.get_combined_minimum_size().y, 0);
}

TEST(RichTextLabel, WrapsLongTextAtTheWidth) {
    RichTextLabel r("un deux trois quatre cinq six sept huit neuf dix");
    // The same ten words are laid out twice, so the second set_size() must wrap them anew and not
    // keep the narrow lines.
    r.set_size({90, 100});
    EXPECT_GT(r.line_count(), 3);
    r.set_size({2000, 100});
    EXPECT_EQ(r.line_count(), 1);
}

// An empty range gives 0 instead of dividing by zero. The range of 0.0001 is small but not empty:
// 0.00005 / 0.0001 must still give 0.5, so the test for emptiness cannot use a coarse tolerance.
TEST(ProgressBar, RatioClampsAndSurvivesEmptyRanges) {
    struct Case {
        double min, max, value, ratio;
    } cases[] = {{0, 100, 25, 0.25}, {0, 1, 2, 1.0}, {0, 1, -1, 0.0}, {0, 0, 0, 0.0}, {10, 20, 15, 0.5},
                 {0, 0.0001, 0.00005, 0.5}};
    for (const Case& c : cases) {
        ProgressBar bar;
        bar.set_range(c.min, c.max);
        bar.set_value(c.value);
        EXPECT_DOUBLE_EQ(bar.ratio(), c.ratio) << c.min << " " << c.max << " " << c.value;
    }
    ProgressBar bar;
    // NaN compares false with everything, so an ordinary clamp could let it through; the bar must
    // read 0 afterwards.
    bar.set_value(std::nan(""));
    EXPECT_EQ(bar.value(), 0);
}

// A texture with a size and no pixels: enough for placement.
struct SizedTexture : Texture {
    int w, h;
    SizedTexture(int w_, int h_) : w(w_), h(h_) {}
    int width() const override { return w; }
    int height() const override { return h; }
    // No GL object stands behind it; the tests here ask only for the width and the height.
    unsigned gl_texture() override { return 0; }
};

// Covered scales by the larger ratio and crops the rest: 128 x 64 in 64 x 64 keeps scale 1 and
// shows the middle 64 columns, from x 32. A 100 x 100 picture in 200 x 100 is doubled, so 50 of
// its rows fit, from y 25. Centered takes the smaller ratio, 1, and leaves 50 free on each side.
TEST(TextureRect, StretchModesPlaceAndCropThePicture) {
    struct Case {
        TextureRect::StretchMode mode;
        Vec2 rect, picture;
        Rect2 dest, source;
    } cases[] = {
        {TextureRect::StretchMode::KeepAspectCovered, {64, 64}, {128, 64}, {0, 0, 64, 64}, {32, 0, 64, 64}},
        {TextureRect::StretchMode::KeepAspectCovered, {200, 100}, {100, 100}, {0, 0, 200, 100}, {0, 25, 100, 50}},
        {TextureRect::StretchMode::KeepAspectCentered, {200, 100}, {100, 100}, {50, 0, 100, 100}, {0, 0, 100, 100}},
        {TextureRect::StretchMode::KeepCentered, {100, 100}, {20, 10}, {40, 45, 20, 10}, {0, 0, 20, 10}},
        {TextureRect::StretchMode::Scale, {30, 40}, {10, 10}, {0, 0, 30, 40}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        TextureRect t(std::make_shared<SizedTexture>(int(c.picture.x), int(c.picture.y)));
        // Otherwise the picture's own size is the minimum, as the last check shows, and 128 x 64
        // is wider than the 64 x 64 rectangle of the first case.
        t.set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
        t.stretch_mode = c.mode;
        t.set_size(c.rect);
        Rect2 dest, source;
        t.picture_rects(dest, source);
        EXPECT_TRUE(dest == c.dest) << int(c.mode) << " dest " << dest.position.x << "," << dest.position.y;
        EXPECT_TRUE(source == c.source) << int(c.mode) << " source " << source.position.x << "," << source.position.y;
    }
    TextureRect keep(std::make_shared<SizedTexture>(48, 24));
    EXPECT_EQ(keep.get_combined_minimum_size(), Vec2(48, 24));
}

// Where the text drawn by draw_string ends on the right.
struct StringProbe : Control {
    std::string text;
    float width = -1;
    HAlign align = HAlign::Left;
    // Text starts at x 0, so a vertex's x is directly the distance to compare with the width. The
    // size of 16 must match the one used to measure the full text in the test.
    void draw() override { draw_string(nullptr, {0, 20}, text, align, width, 16, Color{1, 1, 1, 1}); }
    // Refreshes the recorded drawing and returns the largest x in it, or 0 if nothing was drawn.
    float right_edge() {
        update_draw_list();
        float x = 0;
        for (const UiVertex& v : recorded().vertices()) x = std::max(x, v.pos.x);
        return x;
    }
};

TEST(CanvasItem, DrawStringAlignsInsideItsWidthAndNeverPassesIt) {
    float full = Font::get_default()->string_width("Glisser : déplacer", 16);
    StringProbe p;
    p.text = "Glisser : déplacer";
    // With 40 to spare, text aligned left would end near full, well outside the tolerance of 3.
    p.width = full + 40;
    p.align = HAlign::Right;
    EXPECT_NEAR(p.right_edge(), full + 40, 3);
    p.width = full / 2;
    // width is a plain field, so assigning it cannot tell the item to redraw; without this call
    // the old recording could be measured again.
    p.queue_redraw();
    EXPECT_LE(p.right_edge(), full / 2 + 1);
    // The lower bound makes sure some text is left: drawing nothing would give 0 and pass the
    // check above.
    EXPECT_GT(p.right_edge(), full / 4);
}

TEST(OptionButton, ItemsWithIdsAndSelection) {
    OptionButton o;
    o.add_item("Facile", 10);
    o.add_item("Normal", 20);
    o.add_item("Difficile");
    EXPECT_EQ(o.selected(), 0);  // the first item is selected when added
    EXPECT_EQ(o.text(), "Facile");
    EXPECT_EQ(o.item_id(2), 2);  // no id: its index
    EXPECT_EQ(o.item_index(20), 1);
    EXPECT_EQ(o.item_index(99), -1);
    int signalled = 0;
    // Connected only now, so the selection made by the first add_item() is not part of the count.
    o.item_selected.connect([&](int) { ++signalled; });
    o.select(1);
    EXPECT_EQ(o.selected_id(), 20);
    EXPECT_EQ(o.text(), "Normal");
    EXPECT_EQ(signalled, 0);  // select() is silent
    // Index 7 is past the three items and clears the selection, and the id then reads -1 as well.
    o.select(7);
    EXPECT_EQ(o.selected(), -1);
    EXPECT_EQ(o.selected_id(), -1);
    o.clear();
    EXPECT_EQ(o.item_count(), 0);
}

}  // namespace
