/*
 * Draws small control trees through a GL canvas and checks the pixels read back. The tests share
 * one sequence: open the canvas and stop if it has no context, build the tree, clear, draw, read.
 * The canvas is declared before the tree, so it outlives the nodes that were drawn with it.
 * Expected colours are worked out from the same palette and sizes that the controls were given, so
 * a change to the sample panel's margin or opacity has to be followed here.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "engine/ui/option_button.h"
#include "engine/ui/range_controls.h"
#include "gl_canvas.h"
#include "sample_panel.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;

// Counts the pixels of a rectangle that stand out from a base colour. The distance is the sum of
// the red, green and blue differences; alpha is ignored. The end row and column are excluded and
// fractions are cut off, so a rectangle ending at 30.9 is read up to row 29. The rectangle is not
// clipped to the image here.
int differing_pixels(const Image& img, const Rect2& r, Rgba8 base, int tolerance) {
    int n = 0;
    for (int y = int(r.position.y); y < int(r.end().y); ++y)
        for (int x = int(r.position.x); x < int(r.end().x); ++x) {
            Rgba8 c = img.get_pixel(x, y);
            // The comparison is strict: against {14, 22, 33}, a pixel of {34, 42, 53} differs by
            // 60 and does not count at a tolerance of 60.
            if (std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > tolerance) ++n;
        }
    return n;
}

// Rounds instead of truncating, so 0.5 becomes 128 and not 127. Channels must lie within 0 to 1,
// since larger values would wrap in eight bits; the result is opaque whatever the input's alpha.
Rgba8 to8(Color c) { return {uint8_t(std::lround(c.r * 255)), uint8_t(std::lround(c.g * 255)), uint8_t(std::lround(c.b * 255)), 255}; }

TEST(Render, SamplePanelScreenshot) {
    uitest::GlCanvas canvas(900, 700);
    ASSERT_TRUE(canvas.ok()) << "no GL 3.3 context";
    SceneTree tree;
    PanelContainer* panel = uitest::build_sample_panel(tree.root());
    canvas.clear(0.02f, 0.03f, 0.05f);
    ui::draw_canvas(tree, canvas.width(), canvas.height());
    ui::draw_canvas(tree, canvas.width(), canvas.height());  // a second frame changes nothing
    Image img = canvas.read();
    ASSERT_TRUE(img.save_png(tvtest::output_dir("ui") + "/sample_panel.png"));

    // The margin of 20 on each side of a 900 by 700 canvas leaves 860 by 660.
    EXPECT_EQ(panel->global_rect(), Rect2(20, 20, 860, 660));
    // Inside the panel: its background (PANEL at 0.94 over the clear colour).
    Rgba8 inside = img.get_pixel(40, 670);
    uitest::Palette p;
    // Going 6 % of the way to the clear colour equals blending the panel at 0.94 over it. For
    // green that is 22 * 0.94 + 7.65 * 0.06, about 21.
    Rgba8 expect = to8(p.panel.lerp(Color{0.02f, 0.03f, 0.05f, 1}, 0.06f));
    EXPECT_NEAR(inside.r, expect.r, 3);
    EXPECT_NEAR(inside.g, expect.g, 3);
    EXPECT_NEAR(inside.b, expect.b, 3);
    // The left border is drawn in the faint cyan, the rounded corner is not.
    Rgba8 border = img.get_pixel(20, 200);
    EXPECT_GT(border.g, inside.g + 10);
    // This is the first pixel of the panel's rectangle, outside the curve of its corner. The clear
    // colour's green is about 8 and the panel's about 21, so a value under 20 means that neither
    // background nor border reached it.
    Rgba8 corner = img.get_pixel(20, 20);
    EXPECT_LT(corner.g, 20);
    // Every label drew text inside its rectangle.
    int labels = 0;
    panel->walk([&](Node* n) {
        auto* l = dynamic_cast<Label*>(n);
        if (!l) return;
        ++labels;
        EXPECT_GT(differing_pixels(img, l->global_rect(), inside, 60), 20) << l->text();
    });
    // The builder adds four labels itself. Without this check, a walk that met no label would pass
    // in silence.
    EXPECT_GE(labels, 4);
}

// The holder covers 10 to 50 on both axes. The red square starts at 10 + 20 = 30 and would reach
// 90 if it were not cut, so (45, 45) is red while 55 on either axis stays black.
TEST(Render, ClipContentsCutsChildrenAndModulateDims) {
    uitest::GlCanvas canvas(100, 60);
    ASSERT_TRUE(canvas.ok());
    SceneTree tree;
    auto* holder = tree.root()->add_new_child<Control>();
    holder->set_position({10, 10});
    holder->set_size({40, 40});
    holder->clip_contents = true;
    auto* red = holder->add_new_child<ColorRect>(Color{1, 0, 0, 1});
    red->set_position({20, 20});
    red->set_size({60, 60});
    auto* half = tree.root()->add_new_child<ColorRect>(Color{1, 1, 1, 1});
    half->set_position({60, 0});
    half->set_size({20, 20});
    half->set_modulate(Color{0, 1, 0, 0.5f});
    canvas.clear(0, 0, 0);
    ui::draw_canvas(tree, 100, 60);
    Image img = canvas.read();
    EXPECT_EQ(img.get_pixel(45, 45), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(img.get_pixel(55, 45).r, 0);  // beyond the holder: cut
    EXPECT_EQ(img.get_pixel(45, 55).r, 0);
    // White times the modulate colour is green at half opacity; over black that gives 0.5 * 255,
    // about 128, and no red.
    Rgba8 h = img.get_pixel(70, 10);
    EXPECT_EQ(h.r, 0);
    EXPECT_NEAR(h.g, 128, 2);
}

TEST(Render, OffscreenViewWithOpenDropDown) {
    uitest::GlCanvas canvas(320, 240);
    ASSERT_TRUE(canvas.ok());
    SceneTree tree;
    auto* view = tree.root()->add_new_child<GuiView>("Ecran", Vec2(320, 240));
    auto* bg = view->add_new_child<ColorRect>(Color::hex("#0e1621"));
    bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* pick = view->add_new_child<OptionButton>();
    // The theme goes on the button itself because neither the view nor the root is given one here.
    pick->set_theme(uitest::sample_theme());
    pick->set_position({20, 20});
    pick->set_size({180, 40});
    for (const char* name : {"Général", "Planète", "Session"}) pick->add_item(name);
    ui::draw_view(*view, 320, 240);
    // Opened between two draws, so the list joins a view that was already drawn once. The clear
    // that follows wipes the first frame, and the image holds only the second.
    pick->show_popup();
    canvas.clear(0, 0, 0);
    ui::draw_view(*view, 320, 240);
    Image img = canvas.read();
    ASSERT_TRUE(img.save_png(tvtest::output_dir("ui") + "/view_dropdown.png"));
    // The view filled the target; the list opened below the button and drew its items.
    EXPECT_EQ(img.get_pixel(300, 230), (Rgba8{14, 22, 33, 255}));
    Rect2 list = view->gui().popups().at(0)->global_rect();
    // The expected top comes from the button's actual rectangle and not from 20 + 40, so the check
    // still holds if the button ends up taller than the size it was given.
    EXPECT_EQ(list.position, Vec2(20, pick->global_rect().end().y));
    EXPECT_GT(differing_pixels(img, list, Rgba8{14, 22, 33, 255}, 40), 100);
}

// Draws a style box alone on black and reads it back.
class BoxProbe : public Control {
public:
    std::shared_ptr<StyleBox> box;
    void draw() override { draw_style_box(box, Rect2({0, 0}, size())); }
};

// Builds a new tree for each call and clears the canvas, so one canvas can serve several boxes in
// turn. The probe fills the canvas, which makes the image's edges the box's edges. The caller may
// keep its own pointer to the box, change it and draw again.
Image draw_box(uitest::GlCanvas& canvas, std::shared_ptr<StyleBox> box) {
    SceneTree tree;
    auto* probe = tree.root()->add_new_child<BoxProbe>();
    probe->box = std::move(box);
    probe->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    canvas.clear(0, 0, 0);
    ui::draw_canvas(tree, canvas.width(), canvas.height());
    return canvas.read();
}

// Counts pixels from a start point until the red channel falls below 200 or the image ends. Only
// red is looked at, so white would count too. The step must not be zero, or a red start pixel
// would never end the loop.
int run_of_red(const Image& img, Vec2 from, Vec2 step) {
    int n = 0;
    for (Vec2 p = from; p.x >= 0 && p.y >= 0 && p.x < img.width() && p.y < img.height(); p += step, ++n)
        if (img.get_pixel(int(p.x), int(p.y)).r < 200) break;
    return n;
}

TEST(Render, StyleBoxBordersPerSideAndRoundedCorners) {
    uitest::GlCanvas canvas(100, 60);
    ASSERT_TRUE(canvas.ok());
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = Color{0, 0, 1, 1};
    box->border_color = Color{1, 0, 0, 1};
    // Each side gets a different width, so two sides swapped by mistake would show in the runs
    // measured below.
    box->set_border_width(SIDE_LEFT, 1);
    box->set_border_width(SIDE_TOP, 2);
    box->set_border_width(SIDE_RIGHT, 3);
    box->set_border_width(SIDE_BOTTOM, 4);
    Image img = draw_box(canvas, box);
    EXPECT_EQ(run_of_red(img, {0, 30}, {1, 0}), 1);
    EXPECT_EQ(run_of_red(img, {50, 0}, {0, 1}), 2);
    // Starts at the last column and walks left: 99, 98 and 97 are red, 96 is not.
    EXPECT_EQ(run_of_red(img, {99, 30}, {-1, 0}), 3);
    EXPECT_EQ(run_of_red(img, {50, 59}, {0, -1}), 4);
    EXPECT_EQ(img.get_pixel(50, 30), (Rgba8{0, 0, 255, 255}));
    // A border in a transparent colour is not drawn, whatever its width.
    box->border_color = Color{1, 0, 0, 0};
    // The same box with its four widths is drawn again. Blue in the outermost column shows that
    // the background fills the space the border leaves.
    img = draw_box(canvas, box);
    EXPECT_EQ(img.get_pixel(0, 30), (Rgba8{0, 0, 255, 255}));
    // A radius rounds the corners (the corner pixel stays empty) and is smooth (partial pixels).
    auto round = make_flat_box(Color{1, 1, 1, 1}, Color{0, 0, 0, 0}, 12, 0);
    img = draw_box(canvas, round);
    EXPECT_EQ(img.get_pixel(0, 0).r, 0);
    // Column 12 is the first one past the radius of 12, where the top edge is straight and fully
    // covered.
    EXPECT_EQ(img.get_pixel(12, 0).r, 255);
    EXPECT_EQ(img.get_pixel(50, 30).r, 255);
    int partial = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            int v = img.get_pixel(x, y).r;
            // Adds one for each pixel that is neither nearly black nor nearly white. A hard,
            // unsmoothed curve would leave only 0 and 255 in this corner and a count of zero.
            partial += v > 10 && v < 245;
        }
    EXPECT_GT(partial, 6);
}

// The layer with the higher number is added first, so tree order alone would leave green on top.
// Red shows while 5 stands against 2; once the number drops to 1, green covers it at the next draw
// without any node being moved.
TEST(Render, CanvasLayersDrawInOrderOfTheirNumber) {
    uitest::GlCanvas canvas(40, 40);
    ASSERT_TRUE(canvas.ok());
    SceneTree tree;
    auto* high = tree.root()->add_new_child<CanvasLayer>();
    high->layer = 5;
    auto* red = high->add_new_child<ColorRect>(Color{1, 0, 0, 1});
    red->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* low = tree.root()->add_new_child<CanvasLayer>();
    low->layer = 2;
    auto* green = low->add_new_child<ColorRect>(Color{0, 1, 0, 1});
    green->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    canvas.clear(0, 0, 0);
    ui::draw_canvas(tree, 40, 40);
    EXPECT_EQ(canvas.read().get_pixel(20, 20), (Rgba8{255, 0, 0, 255}));
    high->layer = 1;
    canvas.clear(0, 0, 0);
    ui::draw_canvas(tree, 40, 40);
    EXPECT_EQ(canvas.read().get_pixel(20, 20), (Rgba8{0, 255, 0, 255}));
}

TEST(Render, TexturesKeepTheirColoursAndFlip) {
    uitest::GlCanvas canvas(80, 40);
    ASSERT_TRUE(canvas.ok());
    // Two texels of each colour, so samples away from the edges see one colour only.
    Image img(4, 1);
    for (int x = 0; x < 4; ++x) img.set_pixel(x, 0, x < 2 ? Rgba8{200, 100, 50, 255} : Rgba8{10, 220, 130, 255});
    auto tex = std::make_shared<ImageTexture>(img);
    SceneTree tree;
    auto* plain = tree.root()->add_new_child<TextureRect>(tex);
    plain->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    plain->set_size({40, 40});
    auto* flipped = tree.root()->add_new_child<TextureRect>(tex);
    flipped->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    flipped->flip_h = true;
    flipped->set_position({40, 0});
    flipped->set_size({40, 40});
    canvas.clear(0, 0, 0);
    ui::draw_canvas(tree, 80, 40);
    Image out = canvas.read();
    auto near = [](Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; };
    // Four texels over 40 pixels make each one 10 wide: x = 5 falls in the middle of the first, x
    // = 32 in the last. The flipped copy starts at 40, so 45 and 72 are the same places within it
    // with the colours exchanged.
    EXPECT_TRUE(near(out.get_pixel(5, 20), {200, 100, 50, 255}));
    EXPECT_TRUE(near(out.get_pixel(32, 20), {10, 220, 130, 255}));
    EXPECT_TRUE(near(out.get_pixel(45, 20), {10, 220, 130, 255}));
    EXPECT_TRUE(near(out.get_pixel(72, 20), {200, 100, 50, 255}));
}

TEST(Render, LabelOutlineSurroundsTheText) {
    uitest::GlCanvas canvas(200, 60);
    ASSERT_TRUE(canvas.ok());
    SceneTree tree;
    auto* label = tree.root()->add_new_child<Label>("Écho ✔");
    label->set_position({10, 5});
    label->add_theme_font_size_override("font_size", 32);
    label->add_theme_color_override("font_color", Color{1, 1, 1, 1});
    label->add_theme_color_override("font_outline_color", Color{1, 0, 0, 1});
    label->add_theme_constant_override("outline_size", 3);
    // On a blue ground an untouched pixel counts neither as white text nor as red outline. Blended
    // edge pixels that miss the thresholds below are left out too.
    canvas.clear(0, 0, 1);
    ui::draw_canvas(tree, 200, 60);
    Image img = canvas.read();
    ASSERT_TRUE(img.save_png(tvtest::output_dir("ui") + "/outline.png"));
    int white = 0, red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            Rgba8 c = img.get_pixel(x, y);
            white += c.r > 230 && c.g > 230 && c.b > 230;
            red += c.r > 230 && c.g < 30 && c.b < 30;
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(red, 100);
}

}  // namespace
