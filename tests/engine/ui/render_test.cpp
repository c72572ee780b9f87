#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "gl_canvas.h"
#include "sample_panel.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;

int differing_pixels(const Image& img, const Rect2& r, Rgba8 base, int tolerance) {
    int n = 0;
    for (int y = int(r.position.y); y < int(r.end().y); ++y)
        for (int x = int(r.position.x); x < int(r.end().x); ++x) {
            Rgba8 c = img.get_pixel(x, y);
            if (std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > tolerance) ++n;
        }
    return n;
}

Rgba8 to8(Color c) { return {uint8_t(std::lround(c.r * 255)), uint8_t(std::lround(c.g * 255)), uint8_t(std::lround(c.b * 255)), 255}; }

TEST(Render, SamplePanelScreenshot) {
    uitest::GlCanvas canvas(900, 560);
    ASSERT_TRUE(canvas.ok()) << "no GL 3.3 context";
    SceneTree tree;
    PanelContainer* panel = uitest::build_sample_panel(tree.root());
    canvas.clear(0.02f, 0.03f, 0.05f);
    ui::draw_canvas(tree, canvas.width(), canvas.height());
    ui::draw_canvas(tree, canvas.width(), canvas.height());  // a second frame changes nothing
    Image img = canvas.read();
    ASSERT_TRUE(img.save_png(tvtest::output_dir("ui") + "/sample_panel.png"));

    EXPECT_EQ(panel->global_rect(), Rect2(20, 20, 860, 520));
    // Inside the panel: its background (PANEL at 0.94 over the clear colour).
    Rgba8 inside = img.get_pixel(40, 530);
    uitest::Palette p;
    Rgba8 expect = to8(p.panel.lerp(Color{0.02f, 0.03f, 0.05f, 1}, 0.06f));
    EXPECT_NEAR(inside.r, expect.r, 3);
    EXPECT_NEAR(inside.g, expect.g, 3);
    EXPECT_NEAR(inside.b, expect.b, 3);
    // The left border is drawn in the faint cyan, the rounded corner is not.
    Rgba8 border = img.get_pixel(20, 200);
    EXPECT_GT(border.g, inside.g + 10);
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
    EXPECT_GE(labels, 4);
}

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
    Rgba8 h = img.get_pixel(70, 10);
    EXPECT_EQ(h.r, 0);
    EXPECT_NEAR(h.g, 128, 2);
}

}  // namespace
