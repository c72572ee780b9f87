// Pictures of the HUD over the planet scene at the window's 1280 x 720, drawn headless as the program
// draws a frame: the scanner read-out while aiming at a half-known plant, a toast and the banner,
// the pause menu, and the network panel. Written under test-output/hud.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/ui/ui.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/support/headless_app.h"
#include "tests/support/test_support.h"

namespace {

class HudPictures : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
        scene = std::make_unique<tvtest::HudScene>();
    }
    void TearDown() override {
        eng::Input::get().action_release("aim");
        scene.reset();
        eng::ui::release_gl();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(scene->tree, 1.0 / 60.0);
    }
    void shoot(const std::string& name) {
        ASSERT_TRUE(tvtest::save_frame(*app, "hud", name));
    }
    // A scannable a few metres ahead of the player, in the aim's cone.
    tv::ScannableObject* ahead(const std::string& code, float distance) {
        eng::Vec3 at = scene->player().global_position() + scene->player().facing() * distance;
        return scene->place(code, at.x, at.z);
    }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::HudScene> scene;
};

TEST_F(HudPictures, ScannerReadOutWhileAiming) {
    ASSERT_NE(ahead("MIN-0001", 3.5f), nullptr);
    eng::Input::get().action_press("aim");
    frames(2);
    tv::ScannableObject* target = scene->scanner().target.get();
    ASSERT_NE(target, nullptr);
    // Four fifths known: category, rarity and properties, not yet the name.
    const std::string code = target->data->code;
    scene->dm->discoveries.erase(code);
    scene->dm->progress[code] = 0.8;
    scene->gm->toast("Fibre végétale ×2 ajoutée au sac.", "success");
    frames(2);
    ASSERT_TRUE(tv::AccessKey::_scan_panel(scene->hud())->visible());
    EXPECT_EQ(tv::AccessKey::_scan_name(scene->hud())->text().rfind("Signature inconnue  8", 0), 0u);
    shoot("hud_scanner_aiming");
}

TEST_F(HudPictures, DiscoveryBannerAndToasts) {
    tv::AccessKey::_on_discovery(scene->hud(), "FLO-0001");
    scene->gm->toast("Progression sauvegardée.", "success");
    scene->gm->toast("Il manque : 2 Quartz", "warning");
    frames(6);
    shoot("hud_banner_toasts");
}

TEST_F(HudPictures, PauseMenu) {
    frames(4);
    scene->hud().open_pause_menu();
    frames(4);
    ASSERT_TRUE(scene->tree.paused());
    shoot("hud_pause_menu");
    scene->hud().resume_game();
}

TEST_F(HudPictures, NetworkPanel) {
    tv::AccessKey::_toggle(scene->hud(), "network");
    frames(6);
    shoot("hud_network_panel");
}

TEST_F(HudPictures, InventoryAndCodexPanels) {
    scene->dm->register_code("FLO-0001", "scan");
    tv::AccessKey::_open_inv(scene->hud(), "items");
    frames(6);
    shoot("hud_inventory_panel");
    tv::AccessKey::_toggle(scene->hud(), "codex", true);
    frames(6);
    shoot("hud_codex_panel");
}

}  // namespace
