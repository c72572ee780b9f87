// Pictures of the panel bodies in the panel window of the HUD at the window's 1280 x 720, drawn
// headless with the packaged content: the codex list and an entry's page, the craft and build
// tabs, the research bench, the quests, and the codex in touch mode. Written under test-output/panels.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/gui.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/panels/quest_panel.h"
#include "game/ui/ui_kit.h"
#include "tests/engine/ui/gl_canvas.h"
#include "tests/game/exploration_fixture.h"
#include "tests/game/ui/panel_host_stub.h"

namespace {

using tv::UIKit;

// The GL canvas, the interface layout and the bounds checks share this size, so they have to
// change together.
constexpr int W = 1280, H = 720;

// Draws panel bodies in a frame like the HUD's. A test sets the selection fields of the stub host,
// builds a body from it and hands that to shoot(), which writes the picture and checks the frame.
// GoogleTest creates a new fixture per test, so selections and discoveries never carry over from
// one test to the next.
class PanelPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a machine without a
        // context fails these tests rather than skipping them.
        ASSERT_TRUE(canvas.ok()) << "no GL 3.3 context";
        eng::Gui::for_tree(w.tree).set_size({float(W), float(H)});
        for (const char* code : {"FLO-0001", "FLO-0002", "FAU-0001", "MIN-0001", "MAT-0001", "BIO-0001"})
            w.dm->register_code(code, "scan");
        // This entry gets partial progress but is not registered with the others, which provides
        // the unknown page drawn by the codex test.
        w.dm->add_progress("FAU-0002", 0.4);
        w.inv->add("quartz", 12);
        w.inv->add("fibre", 4);
        w.inv->add("fougere", 3);
    }

    // The panel window as the HUD shows it: dimmed scene, a centred frame, title and body.
    void shoot(const std::string& title, std::unique_ptr<eng::Control> body, const std::string& file) {
        // Children are drawn in the order they are added: the opaque backdrop, then black at 45 %
        // to dim it, then the centred panel on top.
        auto* root = w.tree.root()->add_new_child<eng::Control>("Screen");
        root->set_theme(UIKit::build());
        root->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
        root->add_new_child<eng::ColorRect>(eng::Color::hex("#0b1a24"))->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
        root->add_new_child<eng::ColorRect>(eng::Color{0, 0, 0, 0.45f})->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
        auto* centre = root->add_new_child<eng::CenterContainer>();
        centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
        auto* panel = centre->add_new_child<eng::PanelContainer>("Panel");
        const bool touch = UIKit::touch();
        // On this window the desktop frame is at least 1120 x 640, as both limits are below the
        // window less 40. Touch mode leaves a margin of 4 units a side, giving 1272 x 712.
        panel->set_custom_minimum_size(touch ? eng::Vec2(W - 8, H - 8) : eng::Vec2(std::min(1120, W - 40), std::min(640, H - 40)));
        panel->add_theme_stylebox_override("panel", UIKit::box(UIKit::PANEL.with_alpha(0.97f), UIKit::CYAN.with_alpha(0.3f), 14, 18));
        auto* column = panel->add_new_child<eng::VBoxContainer>();
        column->add_theme_constant_override("separation", UIKit::GAP);
        column->add_child(UIKit::header(title, "✕", nullptr));
        auto* holder = column->add_new_child<eng::MarginContainer>("Body");
        holder->set_v_size_flags(eng::SIZE_EXPAND_FILL);
        // The body is moved into the tree, so every call needs a newly built one.
        holder->add_child(std::move(body));
        // Each pass starts from a cleared canvas, so only the fourth drawing is kept. The tree is
        // not advanced between them, so no game time passes.
        for (int i = 0; i < 4; ++i) {
            canvas.clear(0.02f, 0.03f, 0.05f);
            eng::ui::draw_canvas(w.tree, W, H);
        }
        eng::Image img = canvas.read();
        ASSERT_TRUE(img.save_png(tvtest::output_dir("panels") + "/" + file));
        // The frame and its body stay inside the window.
        const eng::Rect2 r = panel->global_rect();
        // The size set above is only a minimum, so a body that needs more room can push the frame
        // past the window. At the desktop minimum it spans 80 to 1200 across and 40 to 680 down.
        EXPECT_GE(r.position.x, 0);
        EXPECT_LE(r.end().x, float(W));
        EXPECT_LE(r.end().y, float(H)) << file;
        // Without this, the next shoot() of the same test would add its screen beside this one
        // under the root.
        w.tree.root()->remove_child(root);
    }

    uitest::GlCanvas canvas{W, H};
    tvtest::ExplorationWorld w;
    tvtest::PanelHostStub h;
};

TEST_F(PanelPictures, CodexListAndPage) {
    shoot("Codex", tv::CodexPanel::build(h), "codex_list.png");
    // The selection has to be set before build() is called, because the body is made from the
    // host's state at that moment.
    h.codex_sel = "FLO-0001";
    h.reveal_code = "";
    shoot("Codex", tv::CodexPanel::build(h), "codex_page.png");
    h.codex_sel = "FAU-0002";
    shoot("Codex", tv::CodexPanel::build(h), "codex_page_unknown.png");
}

TEST_F(PanelPictures, CodexInTouchMode) {
    // Touch mode is switched on before the body is built and before shoot() chooses the frame
    // size.
    w.gm->is_touch = true;
    h.codex_sel = "FLO-0001";
    shoot("Codex", tv::CodexPanel::build(h), "codex_touch.png");
}

TEST_F(PanelPictures, InventoryTabs) {
    h.inv_sel["items"] = "quartz";
    shoot("Inventaire", tv::InventoryPanel::build(h), "inventory_items.png");
    h.inv_tab = "craft";
    const std::vector<std::string> recipes = tv::InventoryPanel::entries("craft", false);
    ASSERT_FALSE(recipes.empty());
    // An empty reason means the recipe can be made. The loop does not stop at the first match, so
    // the last such recipe ends up selected; with none, the selection is left untouched.
    for (const std::string& id : recipes)
        if (tv::InventoryPanel::craft_reason(*tv::InventoryPanel::recipe(id)).empty()) h.inv_sel["craft"] = id;
    shoot("Inventaire", tv::InventoryPanel::build(h), "craft.png");
    h.inv_tab = "build";
    h.inv_sel["build"] = tv::InventoryPanel::entries("build", false).front();
    shoot("Inventaire", tv::InventoryPanel::build(h), "build.png");
}

TEST_F(PanelPictures, ResearchBench) {
    w.place_building("laboratoire");
    // The same store name has to be used for the stock, the bench and the recipe list, so that the
    // bench draws on the quartz put in here.
    w.inv->storages["labo_1"]["quartz"] = 6;
    h.bench_mode = true;
    h.bench_store = "labo_1";
    h.inv_sel["craft"] = tv::InventoryPanel::entries("craft", true, "", "labo_1").front();
    shoot("Établi de recherche", tv::InventoryPanel::build(h), "bench.png");
}

TEST_F(PanelPictures, Quests) {
    // front() must not be called on an empty list, so without starter quests the panel is drawn
    // with nothing selected.
    h.quest_sel = w.qm->starters.empty() ? "" : w.qm->starters.front()->id;
    shoot("Quêtes", tv::QuestPanel::build(h), "quests.png");
}

}  // namespace
