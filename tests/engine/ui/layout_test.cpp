/*
 * Pins down the exact rectangles and minimum sizes that containers, anchors and scrolling produce.
 * A test builds controls with fixed minimum sizes, lays them out from a canvas of known size, then
 * reads back where they ended up; most do so on bare controls, without a scene tree. The small
 * factories set separations and margins explicitly so that the expected numbers do not hang on
 * theme defaults. Minimum sizes flow from the children up and rectangles from the parent down, and
 * the last test covers wrapped text, where the two depend on each other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/container.h"
#include "engine/ui/scroll_container.h"

namespace eng {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// `Rect2`. Without it a failed comparison could print raw bytes.
void PrintTo(const Rect2& r, std::ostream* os) {
    *os << "(" << r.position.x << ", " << r.position.y << " " << r.size.x << "x" << r.size.y << ")";
}
}  // namespace eng

namespace {

using namespace eng;

// Lays out a control as a canvas root that fills a canvas of the given size.
void lay(Control& c, Vec2 canvas) {
    // The preset replaces the anchors the control had, so tests about anchors put the control they
    // measure inside a parent and pass the parent here. Calling it again with another size acts as
    // a resize.
    c.set_anchors_preset(LayoutPreset::FullRect);
    c.layout(canvas);
}

// Makes a valid GoogleTest name out of a title: "row, stretch ratio 1:3" becomes
// "row__stretch_ratio_1_3". Two titles that differ only in punctuation would collide.
std::string case_name(const char* name) {
    std::string n = name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// By default a child fills the space it is given but does not ask for more, so a case writes only
// what differs.
struct Child {
    Vec2 min;
    int h_flags = SIZE_FILL;
    int v_flags = SIZE_FILL;
    // Weight among the expanding children. With ratios 1 and 3 in a 100 px row the shares are 25
    // and 75: the whole width is divided, not just what the minimum sizes leave over.
    float ratio = 1.0f;
    bool hidden = false;
};

struct ContainerCase {
    const char* name;
    // A function rather than a container, because test parameters are copied and a `unique_ptr`
    // cannot be. Each run gets a container of its own.
    std::function<std::unique_ptr<Container>()> make;
    std::vector<Child> children;
    Vec2 size;
    std::vector<Rect2> expected;  // for the visible children, in order
};

// In a 100 px row with 4 px gaps and minimums of 20, 10 and 10, 52 px are left over; an expanding
// middle child takes them and becomes 62 wide. With no expander, alignment places the group: two
// 10 px children start at 40 when centred and at 80 at the end.
std::unique_ptr<Container> box(bool vertical, int sep, BoxContainer::Alignment align = BoxContainer::Alignment::Begin) {
    auto b = std::make_unique<BoxContainer>(vertical);
    b->add_theme_constant_override("separation", sep);
    b->alignment = align;
    return b;
}

// A column is as wide as its widest minimum and a row as high as its highest. With minimums 10x10,
// 20x10, 10x30 and 10x10, two columns and 2 px gaps, the last cell is 20 x 30 at (12, 12).
std::unique_ptr<Container> grid(int columns, int sep) {
    auto g = std::make_unique<GridContainer>();
    g->columns = columns;
    g->add_theme_constant_override("h_separation", sep);
    g->add_theme_constant_override("v_separation", sep);
    return g;
}

// A line breaks when the next child no longer fits. In 100 px with 5 px gaps, two 40 px children
// use 85 and the third goes below, at y 17: the first line's height of 12 plus the gap.
std::unique_ptr<Container> flow(int sep) {
    auto f = std::make_unique<HFlowContainer>();
    f->add_theme_constant_override("h_separation", sep);
    f->add_theme_constant_override("v_separation", sep);
    return f;
}

// Margins come in the order left, top, right, bottom. With 1, 2, 3, 4 in 50 x 50, the child gets
// 46 x 44 at (1, 2).
std::unique_ptr<Container> margins(int l, int t, int r, int b) {
    auto m = std::make_unique<MarginContainer>();
    m->set_margins(l, t, r, b);
    return m;
}

// The last argument of the style box is the margin inside the panel on all four sides: 6 px in 50
// x 40 leaves 38 x 28.
std::unique_ptr<Container> panel(int margin) {
    auto p = std::make_unique<PanelContainer>();
    p->add_theme_stylebox_override("panel", make_flat_box(Color{0, 0, 0, 1}, Color{0, 0, 0, 0}, 0, margin));
    return p;
}

class ContainerLayout : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerLayout, PlacesFixedChildren) {
    const ContainerCase& c = GetParam();
    auto container = c.make();
    std::vector<Control*> visible;
    for (const Child& ch : c.children) {
        auto* k = container->add_new_child<Control>();
        k->set_custom_minimum_size(ch.min);
        k->size_flags_horizontal = ch.h_flags;
        k->size_flags_vertical = ch.v_flags;
        k->size_flags_stretch_ratio = ch.ratio;
        k->set_visible(!ch.hidden);
        // Hidden children are still added to the container but have no expected rectangle, so a
        // case lists fewer rectangles than children.
        if (!ch.hidden) visible.push_back(k);
    }
    container->set_size(c.size);
    container->layout(c.size);
    // Stops here on a badly written case, since the loop below indexes both lists together.
    ASSERT_EQ(visible.size(), c.expected.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_EQ(visible[i]->rect().position, c.expected[i].position) << c.name << " child " << i;
        EXPECT_EQ(visible[i]->rect().size, c.expected[i].size) << c.name << " child " << i;
    }
}

const Vec2 S10(10, 10);
// Twice as wide as `S10` but no higher.
const Vec2 S20(20, 10);

// An expander never gets less than its minimum: one needing 80 of 100 px keeps 80, though an equal
// share is 50, and the other gets 20. Expanding without filling reserves the share but leaves the
// child at its minimum, so in shares of 50 a centred 10 px child starts at 20 and an end-aligned
// one at 90. Odd leftovers round down: centring 10 in 31 gives 10, not 10.5. A hidden child also
// drops its gap, so the next one starts at 10 + 4 = 14.
INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerLayout,
    ::testing::Values(
        ContainerCase{"row, no expand", [] { return box(false, 4); }, {{S20}, {S10}}, {100, 30},
                      {{0, 0, 20, 30}, {24, 0, 10, 30}}},
        ContainerCase{"row, middle expands", [] { return box(false, 4); },
                      {{S20}, {S10, SIZE_EXPAND_FILL}, {S10}}, {100, 30},
                      {{0, 0, 20, 30}, {24, 0, 62, 30}, {90, 0, 10, 30}}},
        ContainerCase{"row, stretch ratio 1:3", [] { return box(false, 0); },
                      {{S10, SIZE_EXPAND_FILL, SIZE_FILL, 1}, {S10, SIZE_EXPAND_FILL, SIZE_FILL, 3}}, {100, 10},
                      {{0, 0, 25, 10}, {25, 0, 75, 10}}},
        ContainerCase{"row, expander whose share is below its minimum keeps it",
                      [] { return box(false, 0); },
                      {{{80, 10}, SIZE_EXPAND_FILL}, {S10, SIZE_EXPAND_FILL}}, {100, 10},
                      {{0, 0, 80, 10}, {80, 0, 20, 10}}},
        ContainerCase{"row, expand without fill shrinks in its share",
                      [] { return box(false, 0); },
                      {{S10, SIZE_EXPAND | SIZE_SHRINK_CENTER}, {S10, SIZE_EXPAND | SIZE_SHRINK_END}}, {100, 10},
                      {{20, 0, 10, 10}, {90, 0, 10, 10}}},
        ContainerCase{"row, cross axis shrink centre and end", [] { return box(false, 0); },
                      {{S10, SIZE_FILL, SIZE_SHRINK_CENTER}, {S10, SIZE_FILL, SIZE_SHRINK_END}, {S10, SIZE_FILL, 0}},
                      {100, 31}, {{0, 10, 10, 10}, {10, 21, 10, 10}, {20, 0, 10, 10}}},
        ContainerCase{"row, hidden child takes no space", [] { return box(false, 4); },
                      {{S10}, {S20, SIZE_FILL, SIZE_FILL, 1, true}, {S10}}, {100, 10},
                      {{0, 0, 10, 10}, {14, 0, 10, 10}}},
        ContainerCase{"row, centred", [] { return box(false, 0, BoxContainer::Alignment::Center); },
                      {{S10}, {S10}}, {100, 10}, {{40, 0, 10, 10}, {50, 0, 10, 10}}},
        ContainerCase{"row, at the end", [] { return box(false, 0, BoxContainer::Alignment::End); },
                      {{S10}, {S10}}, {100, 10}, {{80, 0, 10, 10}, {90, 0, 10, 10}}},
        ContainerCase{"column, last expands", [] { return box(true, 2); },
                      {{S10}, {S20, SIZE_FILL, SIZE_EXPAND_FILL}}, {50, 100},
                      {{0, 0, 50, 10}, {0, 12, 50, 88}}},
        ContainerCase{"grid of two columns", [] { return grid(2, 2); },
                      {{S10}, {S20}, {{10, 30}}, {S10}}, {40, 50},
                      {{0, 0, 10, 10}, {12, 0, 20, 10}, {0, 12, 10, 30}, {12, 12, 20, 30}}},
        ContainerCase{"grid, expanding column takes the rest", [] { return grid(2, 0); },
                      {{S10}, {S10, SIZE_EXPAND_FILL}, {S10}}, {100, 20},
                      {{0, 0, 10, 10}, {10, 0, 90, 10}, {0, 10, 10, 10}}},
        ContainerCase{"flow wraps onto a second line", [] { return flow(5); },
                      {{{40, 10}}, {{40, 12}}, {{40, 10}}}, {100, 40},
                      {{0, 0, 40, 12}, {45, 0, 40, 12}, {0, 17, 40, 10}}},
        ContainerCase{"flow, a child wider than the line stands alone", [] { return flow(0); },
                      {{{150, 10}}, {S10}}, {100, 40}, {{0, 0, 150, 10}, {0, 10, 10, 10}}},
        ContainerCase{"margin", [] { return margins(1, 2, 3, 4); }, {{S10}}, {50, 50}, {{1, 2, 46, 44}}},
        ContainerCase{"centre", [] { return std::make_unique<CenterContainer>(); }, {{S20}}, {51, 51},
                      {{15, 20, 20, 10}}},
        ContainerCase{"panel container inside its style margins", [] { return panel(6); }, {{S10}}, {50, 40},
                      {{6, 6, 38, 28}}}),
    [](const auto& info) { return case_name(info.param.name); });

TEST(ContainerLayout, BoxSwitchesDirectionAtRunTime) {
    auto b = box(false, 0);
    // The factory returns the base class; the cast holds because `box` creates a `BoxContainer`.
    auto* box_ptr = static_cast<BoxContainer*>(b.get());
    auto* a = b->add_new_child<Control>();
    auto* c = b->add_new_child<Control>();
    a->set_custom_minimum_size(S10);
    c->set_custom_minimum_size(S20);
    EXPECT_EQ(b->get_combined_minimum_size(), Vec2(30, 10));
    // The minimum has just been read as a row, 10 + 20 wide. After the switch it must be worked
    // out anew as a column: the wider child's 20 by 10 + 10.
    box_ptr->set_vertical(true);
    EXPECT_EQ(b->get_combined_minimum_size(), Vec2(20, 20));
    lay(*b, {40, 40});
    EXPECT_EQ(c->rect(), Rect2(0, 10, 40, 10));
}

// No layout runs in this test: minimum sizes have to be right as soon as they are asked for.
TEST(MinimumSize, PropagatesThroughNestedContainersAndFollowsChanges) {
    auto outer = std::make_unique<VBoxContainer>();
    outer->add_theme_constant_override("separation", 5);
    auto* p = outer->add_new_child<PanelContainer>();
    p->add_theme_stylebox_override("panel", make_flat_box(Color{0, 0, 0, 1}, Color{0, 0, 0, 0}, 0, 8));
    auto* row = p->add_new_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 2);
    auto* a = row->add_new_child<Control>();
    a->set_custom_minimum_size({30, 12});
    auto* b = row->add_new_child<Control>();
    b->set_custom_minimum_size({10, 20});
    auto* tail = outer->add_new_child<Control>();
    tail->set_custom_minimum_size({5, 5});
    // 30 + 2 + 10 wide, and as high as the taller child.
    EXPECT_EQ(row->get_combined_minimum_size(), Vec2(42, 20));
    // The style margin of 8 counts twice on each axis: 42 + 16 and 20 + 16.
    EXPECT_EQ(p->get_combined_minimum_size(), Vec2(58, 36));
    // The panel is the wider child; the height is 36 + 5 + 5.
    EXPECT_EQ(outer->get_combined_minimum_size(), Vec2(58, 46));
    b->set_custom_minimum_size({100, 20});  // a change deep inside reaches the top
    EXPECT_EQ(outer->get_combined_minimum_size(), Vec2(148, 46));
    // Hiding the child also removes the row's gap, so the width is 30 + 16 and the height 12 + 16
    // + 5 + 5.
    b->hide();
    EXPECT_EQ(outer->get_combined_minimum_size(), Vec2(46, 38));
    // A custom minimum larger than the content wins.
    outer->set_custom_minimum_size({200, 10});
    // The comparison is made for each axis: 200 beats 46 in width, while 38 beats 10 in height.
    EXPECT_EQ(outer->get_combined_minimum_size(), Vec2(200, 38));
}

TEST(MinimumSize, FlowReportsOneLineUntilItHasAWidth) {
    // Three children of widths 40, 30 and 50, 10 and 20 high, 4 px apart.
    struct Case {
        const char* name;
        float width;  // 0: never laid out
        Vec2 expected;
    } cases[] = {
        {"no width yet: one line", 0, {50, 20}},
        {"room for all", 200, {50, 20}},
        {"wraps after two", 80, {50, 44}},
        {"one per line", 50, {50, 58}},
    };
    for (const Case& c : cases) {
        // A new container for each case, since the minimum depends on the width of the last
        // layout.
        auto f = flow(4);
        for (Vec2 m : {Vec2(40, 10), Vec2(30, 20), Vec2(50, 20)}) f->add_new_child<Control>()->set_custom_minimum_size(m);
        if (c.width > 0) lay(*f, {c.width, 10});
        // Width is that of the widest child, 50. At 80 px the first two need 40 + 4 + 30 = 74 and
        // fit, so the height is 20 + 4 + 20 = 44. At 50 px it is 10 + 4 + 20 + 4 + 20 = 58.
        EXPECT_EQ(f->get_combined_minimum_size(), c.expected) << c.name;
    }
}

// `expected` is for a child whose minimum is 20 x 10, laid out in a parent of size `parent`.
struct AnchorCase {
    const char* name;
    LayoutPreset preset;
    int margin;
    Vec2 parent;
    Rect2 expected;
};

class Anchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchors, PresetPlacesAndFollowsParentResize) {
    const AnchorCase& c = GetParam();
    Control parent;
    auto* k = parent.add_new_child<Control>();
    // Set before the preset, which is given no size of its own to work with.
    k->set_custom_minimum_size({20, 10});
    k->set_anchors_and_offsets_preset(c.preset, c.margin);
    lay(parent, c.parent);
    EXPECT_EQ(k->rect(), c.expected) << c.name;
    // Twice the parent: the anchored edges move with it.
    lay(parent, c.parent * 2.0f);
    Rect2 grown = k->rect();
    // This parent has known only the doubled size. Matching it shows that nothing of the first
    // layout lingers in the resized one.
    Control probe;
    auto* k2 = probe.add_new_child<Control>();
    k2->set_custom_minimum_size({20, 10});
    k2->set_anchors_and_offsets_preset(c.preset, c.margin);
    lay(probe, c.parent * 2.0f);
    EXPECT_EQ(grown, k2->rect()) << c.name;
}

// The margin is measured inwards from the anchored edges: top right with margin 6 in 100 px gives
// x = 100 - 6 - 20 = 74, and 174 once the parent is 200 wide. Full rect with margin 4 loses it on
// both sides, leaving 92 x 42.
INSTANTIATE_TEST_SUITE_P(
    Presets, Anchors,
    ::testing::Values(AnchorCase{"top left", LayoutPreset::TopLeft, 5, {100, 50}, {5, 5, 20, 10}},
                      AnchorCase{"top right", LayoutPreset::TopRight, 6, {100, 50}, {74, 6, 20, 10}},
                      AnchorCase{"bottom right", LayoutPreset::BottomRight, 0, {100, 50}, {80, 40, 20, 10}},
                      AnchorCase{"centre", LayoutPreset::Center, 0, {100, 50}, {40, 20, 20, 10}},
                      AnchorCase{"full rect", LayoutPreset::FullRect, 4, {100, 50}, {4, 4, 92, 42}},
                      AnchorCase{"bottom wide", LayoutPreset::BottomWide, 0, {100, 50}, {0, 40, 100, 10}}),
    [](const auto& info) { return case_name(info.param.name); });

// The offsets span x 40 to 60, 20 px, while the minimum is 60, so 40 px must be added. Growing to
// the end keeps the left edge at 40, to the beginning keeps the right edge at 60 and starts at 0,
// and both ways adds 20 on each side.
TEST(Anchors, GrowDirectionDecidesWhereAGrowingMinimumGoes) {
    struct Case {
        GrowDirection dir;
        float x;
    } cases[] = {{GrowDirection::End, 40}, {GrowDirection::Begin, 0}, {GrowDirection::Both, 20}};
    for (const Case& c : cases) {
        Control parent;
        auto* k = parent.add_new_child<Control>();
        k->set_offset(SIDE_LEFT, 40);
        k->set_offset(SIDE_RIGHT, 60);
        k->set_offset(SIDE_BOTTOM, 10);
        k->h_grow = c.dir;
        k->set_custom_minimum_size({60, 10});
        lay(parent, {200, 100});
        EXPECT_EQ(k->rect(), Rect2(c.x, 0, 60, 10)) << int(c.dir);
    }
}

TEST(Anchors, SetPositionAndSizeKeepAnchorsAndSurviveLayout) {
    Control parent;
    auto* k = parent.add_new_child<Control>();
    // The parent needs a size first, because a position inside it is turned into offsets from
    // anchors that lie on its right edge.
    lay(parent, {200, 100});
    k->set_anchors_preset(LayoutPreset::TopRight);
    k->set_position({150, 10});
    // The right edge is now at 180, 20 px short of the parent's 200. At a width of 300 it moves to
    // 280, which puts the left edge at 250.
    k->set_size({30, 20});
    lay(parent, {200, 100});
    EXPECT_EQ(k->rect(), Rect2(150, 10, 30, 20));
    lay(parent, {300, 100});  // right-anchored: moves with the right edge
    EXPECT_EQ(k->rect(), Rect2(250, 10, 30, 20));
    // The parent starts at the origin, so the two rectangles agree.
    EXPECT_EQ(k->global_rect(), Rect2(250, 10, 30, 20));
}

TEST(ScrollContainer, ChildTakesFullWidthAndScrollClamps) {
    ScrollContainer scroll;
    auto* content = scroll.add_new_child<Control>();
    content->set_custom_minimum_size({50, 300});
    lay(scroll, {120, 100});
    EXPECT_EQ(content->size(), Vec2(120, 300));
    EXPECT_EQ(scroll.max_scroll(), 200);
    // With 300 px of content in a 100 px view the range is 0 to 200. The last case shows that
    // offsets are rounded to whole pixels.
    struct Case {
        float set, expect;
    } cases[] = {{50, 50}, {-10, 0}, {500, 200}, {199.6f, 200}};
    for (const Case& c : cases) {
        scroll.set_scroll_vertical(c.set);
        EXPECT_EQ(scroll.scroll_vertical(), c.expect) << c.set;
        // The content moves at once when the offset is set, without another layout.
        EXPECT_EQ(content->position().y, -c.expect);
    }
    // Content shrinking below the view clamps the scroll back to 0.
    content->set_custom_minimum_size({50, 80});
    lay(scroll, {120, 100});
    EXPECT_EQ(scroll.scroll_vertical(), 0);
    // Content lower than the view is stretched to the view's height.
    EXPECT_EQ(content->size(), Vec2(120, 100));
    // Only the width is asked of the parent.
    EXPECT_EQ(scroll.get_combined_minimum_size(), Vec2(50, 0));
}

TEST(ScrollContainer, FollowEndKeepsTheEndInViewOnlyWhenAtTheEnd) {
    ScrollContainer scroll;
    // Set before the first layout, which therefore already opens at the end.
    scroll.follow_end = true;
    auto* content = scroll.add_new_child<Control>();
    content->set_custom_minimum_size({10, 300});
    lay(scroll, {100, 100});
    EXPECT_EQ(scroll.scroll_vertical(), 200);
    content->set_custom_minimum_size({10, 400});
    // The view was at 200, the old maximum, so it counts as being at the end and moves to the new
    // maximum of 300. Comparing with the new maximum alone would lose this.
    lay(scroll, {100, 100});
    EXPECT_EQ(scroll.scroll_vertical(), 300);
    // Scrolled back up by the player: growth no longer moves the view.
    scroll.set_scroll_vertical(50);
    content->set_custom_minimum_size({10, 500});
    lay(scroll, {100, 100});
    EXPECT_EQ(scroll.scroll_vertical(), 50);
}

TEST(CustomContainer, PlacesChildrenFromItsSortSignal) {
    Container c;
    auto* a = c.add_new_child<Control>();
    auto* b = c.add_new_child<Control>();
    // A plain `Container` is placed by whoever listens to this signal. It fires during the layout,
    // once the container has its own size, so the handler can use it. The captured locals must
    // outlive the connection.
    c.sort_signal.connect([&] {
        auto kids = c.sortable_children();
        for (size_t i = 0; i < kids.size(); ++i)
            Container::fit_child_in_rect(kids[i], Rect2(float(i) * 50, 0, 50, c.size().y));
    });
    lay(c, {100, 30});
    EXPECT_EQ(a->rect(), Rect2(0, 0, 50, 30));
    EXPECT_EQ(b->rect(), Rect2(50, 0, 50, 30));
}

}  // namespace


namespace {

// Wrapped text asks for a height that depends on the width it is given: the canvas lays out
// again until the column holds it exactly.
TEST(MinimumSize, WrappedTextInAColumnSettlesAtItsWrappedHeight) {
    // A real tree is needed here, since advancing it runs the canvas layout that repeats until the
    // sizes agree.
    SceneTree tree;
    auto* col = tree.root()->add_new_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 0);
    // The width follows the canvas while the height is left to the content.
    col->set_anchors_and_offsets_preset(LayoutPreset::TopWide);
    auto* label = col->add_new_child<Label>("un deux trois quatre cinq six sept huit neuf dix onze douze");
    label->set_autowrap(true);
    auto* rich = col->add_new_child<RichTextLabel>("un deux trois quatre cinq six sept huit neuf dix onze douze");
    rich->set_fit_content(true);
    auto* tail = col->add_new_child<Control>();
    tail->set_custom_minimum_size({10, 10});
    Gui& gui = Gui::for_tree(tree);
    // Going back to 600 checks that the heights shrink again and that nothing is kept from the
    // narrow layout.
    for (float width : {600.0f, 150.0f, 600.0f}) {
        gui.set_size({width, 400});
        tree.advance(1.0 / 60.0);
        EXPECT_EQ(label->size().x, width);
        int lines = label->line_count();
        EXPECT_EQ(width < 300 ? lines > 2 : lines == 1, true) << width;
        // Three pixels separate two lines, so four lines add 9 px to four line heights. The sum is
        // rounded up to a whole pixel.
        float expect_h = std::ceil(lines * label->line_height() + (lines - 1) * 3);
        EXPECT_EQ(label->size().y, expect_h) << width;
        // The column has no separation, so each child starts exactly where the one above ends; a
        // stale height in one would shift those below it.
        EXPECT_EQ(rich->position().y, expect_h) << width;
        EXPECT_EQ(rich->size().y, rich->content_height()) << width;
        EXPECT_EQ(tail->position().y, expect_h + rich->content_height()) << width;
    }
}

}  // namespace
