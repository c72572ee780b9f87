// Pictures of the main menu, its multiplayer sheet, the character choice and customisation screens
// and the update prompt, rendered headless for a look (build/test-output/menu/).
#include <gtest/gtest.h>

#include "engine/scene/sub_viewport.h"
#include "engine/ui/ui.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/character_select.h"
#include "game/ui/customize_screen.h"
#include "game/ui/update_popup.h"
#include "tests/engine/ui/gl_canvas.h"
#include "tests/game/ui/menu_world.h"
#include "tests/support/test_support.h"

namespace {

using tvtest::MenuWorld;

// Draws the tree's canvas at the window size and writes it; the share of pixels that are not
// the plain background (something was drawn).
double snap(MenuWorld& w, int width, int height, const std::string& name) {
    // With no GL context the function returns -1 before touching the tree. A real share is never
    // negative, so callers test for a value below zero and skip.
    uitest::GlCanvas canvas(width, height);
    if (!canvas.ok()) return -1;
    // Every pass moves time on by 1/30 s, renders the sub-viewports, then clears and redraws the
    // canvas. The sub-viewports come first so that the interface is drawn after their image for
    // that frame exists. Only the third drawing survives to be read.
    for (int i = 0; i < 3; ++i) {
        w.tree.advance(1.0 / 30.0);
        w.tree.root()->walk([](eng::Node* n) {
            if (auto* v = dynamic_cast<eng::SubViewport*>(n)) v->render(1.0);
        });
        canvas.clear(0.0f, 0.0f, 0.0f);
        eng::ui::draw_canvas(w.tree, width, height);
    }
    eng::Image img = canvas.read();
    EXPECT_TRUE(img.save_png(tvtest::output_dir("menu") + "/" + name + ".png"));
    // One pixel in four is sampled along both axes, so a 1280 x 720 picture is judged on 320 x 180
    // = 57600 samples.
    int lit = 0;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4) {
            const eng::Rgba8 p = img.get_pixel(x, y);
            // The three channels must add up to more than 60: (20, 20, 20) still counts as
            // background, (21, 20, 20) as lit.
            lit += (p.r + p.g + p.b) > 60 ? 1 : 0;
        }
    return double(lit) / double((width / 4) * (height / 4));
}

TEST(MenuPictures, MenuAtPhoneAndDesktopSizes) {
    struct Case {
        int w, h;
        bool signed_in;
        const char* name;
    } cases[] = {
        {540, 1170, true, "menu_540x1170"},
        {360, 640, true, "menu_360x640"},
        {1280, 720, true, "menu_1280x720"},
        {1280, 720, false, "menu_signed_out_1280x720"},
    };
    // A new world for each case keeps the session of a signed-in case out of the signed-out one.
    for (const Case& c : cases) {
        MenuWorld w;
        if (c.signed_in) w.sign_in();
        w.open_menu({float(c.w), float(c.h)});
        const double lit = snap(w, c.w, c.h, c.name);
        // This test must come before the 5 % check, which a -1 would fail. Skipping returns from
        // the whole test, so the remaining sizes are not tried either.
        if (lit < 0) GTEST_SKIP() << "no GL context";
        EXPECT_GT(lit, 0.05) << c.name;
    }
}

TEST(MenuPictures, MultiplayerSheet) {
    for (auto [w_px, h_px, name] : {std::tuple{1280, 720, "mp_sheet_1280x720"}, std::tuple{540, 1170, "mp_sheet_540x1170"}}) {
        MenuWorld w;
        w.sign_in();
        tv::MainMenu* m = w.open_menu({float(w_px), float(h_px)});
        tv::AccessKey::_open_mp(*m, "list");
        if (snap(w, w_px, h_px, name) < 0) GTEST_SKIP() << "no GL context";
    }
}

TEST(MenuPictures, CustomisationScreen) {
    for (auto [w_px, h_px, name] : {std::tuple{1280, 720, "customize_1280x720"}, std::tuple{540, 1170, "customize_540x1170"}}) {
        MenuWorld w;
        tv::MainMenu* m = w.open_menu({float(w_px), float(h_px)});
        tv::AccessKey::_open_customize(*m);
        auto* screen = m->find_child_of_type<tv::CustomizeScreen>();
        // The screen is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(screen);
        // Picks the first suit that carries no rule and differs from the one worn, so the picture
        // shows a changed look. If none qualifies, the current look is drawn.
        for (const auto& o : tv::AppearanceManager::OPTIONS())
            if (o.slot == "suit" && o.id != eng::get_string(w.am->look, "suit") && o.rule.is_null()) {
                tv::AccessKey::_pick(*screen, "suit", o.id);
                break;
            }
        if (snap(w, w_px, h_px, name) < 0) GTEST_SKIP() << "no GL context";
    }
}

TEST(MenuPictures, CharacterChoice) {
    for (auto [w_px, h_px, name] :
         {std::tuple{1280, 720, "character_select_1280x720"}, std::tuple{360, 640, "character_select_360x640"}}) {
        MenuWorld w;
        // The service has to exist before the play button is pressed. The two records cover both
        // kinds: one with a positive id and one marked local with id -1.
        w.start_characters()->characters = eng::parse_json(R"([
            {"id": 4, "name": "Orlène", "planet": {"id": 1, "name": "Tessa Prime"}},
            {"id": -1, "name": "Bastien", "local": true, "planet": {"id": 2, "name": "Ivoria"}}])");
        w.sign_in();  // no active character: the choice opens online or not
        tv::MainMenu* m = w.open_menu({float(w_px), float(h_px)});
        // The signal is emitted directly and no frame is advanced before the next check, so the
        // choice must open within the handler itself.
        m->btn_play->pressed.emit();
        ASSERT_TRUE(m->find_child_of_type<tv::CharacterSelect>());
        if (snap(w, w_px, h_px, name) < 0) GTEST_SKIP() << "no GL context";
    }
}

TEST(MenuPictures, UpdatePrompt) {
    MenuWorld w;
    w.sign_in();
    w.tree.set_current_scene(std::make_unique<eng::Node>("Planet"));
    // The popup hangs from the root, beside the current scene rather than inside it.
    auto* popup = w.tree.root()->add_new_child<tv::UpdatePopup>();
    w.um->info = eng::parse_json(R"({"update_available": true, "download_url": "https://x/t.pck", "latest": "1.3.0",
        "mandatory": false, "notes": "Nouvelles planètes glacées, scanner plus rapide et corrections du vaisseau."})");
    // The record is stored in the manager first and then sent with the signal, so both sources
    // agree. The panel must be visible as soon as the emit returns.
    w.um->check_finished.emit(w.um->info);
    ASSERT_TRUE(tv::AccessKey::_panel(*popup)->visible());
    if (snap(w, 1280, 720, "update_prompt") < 0) GTEST_SKIP() << "no GL context";
}

}  // namespace
