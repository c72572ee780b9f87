/*
 * Checks how the codex mosaic packs cards into a grid, and how the art of an entry changes while
 * it is undiscovered. The Mosaic helper adds plain controls, takes their spans from the panel's
 * own card_mode rule, hides some, sets the size and only then runs the layout, so the tests read
 * finished rectangles. The expected numbers follow from a 12 px gap and rows of 232 px, or 272 px
 * when there is a single column.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/codex_art.h"
#include "game/ui/codex_mosaic.h"
#include "game/ui/panels/codex_panel.h"

namespace {

using eng::Rect2;
using tv::CodexMosaic;

// A mosaic of the given width holding n plain controls with the codex's card spans.
struct Mosaic {
    explicit Mosaic(float width, int n, std::vector<int> hidden = {}, int min_col = 200) {
        m.min_col = min_col;
        for (int i = 0; i < n; ++i) {
            auto* c = m.add_new_child<eng::Control>();
            const std::string mode = tv::CodexPanel::card_mode(i);
            c->set_meta("sx", mode.empty() ? 1 : 2);
            c->set_meta("sy", mode == "feature" ? 2 : 1);
            kids.push_back(c);
        }
        for (int i : hidden) kids[size_t(i)]->hide();
        // The height of 600 does not limit the rows: nine cards at width 900 run down to 964.
        m.set_size({width, 600});
        tv::AccessKey::_layout(m);
    }
    CodexMosaic m;
    std::vector<eng::Control*> kids;
};

// Each column takes at least 200 px and each one after the first adds a 12 px gap: two need 2 *
// 200 + 12 = 412, three 624, four 836. The count stays at 1 even for width 0 and at 4 even for
// 5000.
TEST(CodexMosaic, ColumnsFollowTheWidth) {
    CodexMosaic m;
    const std::pair<float, int> cases[] = {{0, 1},   {200, 1}, {411, 1}, {412, 2},  {623, 2},
                                           {624, 3}, {835, 3}, {836, 4}, {900, 4}, {5000, 4}};
    for (auto [w, cols] : cases) EXPECT_EQ(m.columns_for(w), cols) << w;
}

// Four columns share 900 - 3 * 12 = 864 px, 216 each. A double span also covers the gap inside it:
// 2 * 216 + 12 = 444 wide, 2 * 232 + 12 = 476 high. Four rows end at 4 * 232 + 3 * 12 = 964, while
// the minimum width stays at one column's 200.
TEST(CodexMosaic, WorkedExampleAt900) {
    Mosaic mo(900, 9);
    const Rect2 expected[] = {
        {0, 0, 444, 476},     // feature: 2 x 2
        {456, 0, 216, 232},   {684, 0, 216, 232},
        {456, 244, 216, 232},
        {0, 488, 444, 232},   // wide: no two free cells in rows 0-1
        {684, 244, 216, 232}, // fills the hole left in row 1
        {456, 488, 216, 232}, {684, 488, 216, 232},
        {0, 732, 216, 232},
    };
    for (size_t i = 0; i < mo.kids.size(); ++i) EXPECT_EQ(mo.kids[i]->rect(), expected[i]) << "card " << i;
    EXPECT_EQ(mo.m.get_combined_minimum_size().y, 964);
    EXPECT_EQ(mo.m.get_combined_minimum_size().x, 200);
}

// In a single column the spans are cut to one cell. At 420 the columns are (420 - 12) / 2 = 204
// px, and five rows need 5 * 232 + 4 * 12 = 1208.
TEST(CodexMosaic, NarrowWidths) {
    struct Case {
        const char* name;
        float width;
        int n;
        std::vector<int> hidden;
        std::vector<Rect2> rects;  // of the visible children, in order
        float min_h;
    } cases[] = {
        {"one column: every card 1x1, rows of 272", 200, 3, {}, {{0, 0, 200, 272}, {0, 284, 200, 272}, {0, 568, 200, 272}}, 840},
        {"two columns: feature and wide take the whole width", 420, 5, {},
         {{0, 0, 420, 476}, {0, 488, 204, 232}, {216, 488, 204, 232}, {0, 732, 204, 232}, {0, 976, 420, 232}}, 1208},
        {"hidden children take no cell", 200, 3, {0, 2}, {{0, 0, 200, 272}}, 272},
        {"no children", 900, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        Mosaic mo(c.width, c.n, c.hidden);
        std::vector<eng::Control*> shown;
        for (auto* k : mo.kids)
            if (k->visible()) shown.push_back(k);
        ASSERT_EQ(shown.size(), c.rects.size()) << c.name;
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i]->rect(), c.rects[i]) << c.name << " #" << i;
        EXPECT_EQ(mo.m.get_combined_minimum_size().y, c.min_h) << c.name;
    }
}

TEST(CodexMosaic, ColumnsNeverNarrowerThan40) {
    // The cards keep 40 px and stick out of the 30 px mosaic.
    Mosaic mo(30, 2, {}, 20);  // a narrower minimum column lets the mosaic be 30 px wide
    EXPECT_EQ(mo.kids[0]->rect(), Rect2(0, 0, 40, 272));
    EXPECT_EQ(mo.kids[1]->rect(), Rect2(0, 284, 40, 272));
}

TEST(CodexMosaic, MinimumHeightIsWrittenOnlyWhenItChanges) {
    Mosaic mo(900, 3);
    int changes = 0;
    // Connected after the helper's own layout, so only changes from the repeated layouts are
    // counted.
    mo.m.minimum_size_changed.connect([&] { ++changes; });
    tv::AccessKey::_layout(mo.m);
    tv::AccessKey::_layout(mo.m);
    EXPECT_EQ(changes, 0);
    // Falling from four columns to one raises the height from 476 to 840.
    mo.m.set_size({200, 600});
    tv::AccessKey::_layout(mo.m);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(mo.m.get_combined_minimum_size().y, 272 * 3 + 12 * 2);
}

TEST(CodexArt, UndiscoveredArtIsDarkWithAMutedCodeAndAccentMarks) {
    const eng::Color accent = eng::Color::hex("#b28cff");
    struct Case {
        bool known;
        eng::Color tint, code;
    } cases[] = {
        {true, accent, accent.with_alpha(0.85f)},
        {false, tv::CodexArt::UNKNOWN_TINT, tv::UITheme::MUTED.with_alpha(0.8f)},
    };
    for (const Case& c : cases) {
        tv::CodexArt art(std::make_unique<tv::UIIcon>("fauna"), accent, c.known, "FAU-0001", "Faune", {0, 0}, true);
        EXPECT_EQ(art.tint(), c.tint);
        EXPECT_EQ(art.code_color(), c.code);
        EXPECT_EQ(art.accent, accent);  // the marks keep the rarity colour
        ASSERT_NE(art.icon, nullptr);
        EXPECT_TRUE(art.icon->plain);
        EXPECT_EQ(art.icon->custom_minimum_size(), eng::Vec2(0, 0));
        EXPECT_EQ(art.mouse_filter, eng::MouseFilter::Ignore);
        EXPECT_TRUE(art.clip_contents);
    }
}

}  // namespace
