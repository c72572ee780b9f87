// A picture of the four body families (and a hostile one) standing in front of the player, by day and at night.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

TEST(CreaturePictures, FamiliesNearThePlayer) {
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    eng::App app(options);
    ASSERT_TRUE(app.init());
    tvtest::CreatureScene scene;
    struct Pose { const char* code; const char* asset; const char* rarity; float dx, dz; };
    const Pose poses[] = {{"FAU-0901", "proc://jellyfish", "common", -4.0f, 3.5f},
                          {"FAU-0902", "proc://glider", "common", -1.5f, 2.0f},
                          {"FAU-0910", "", "common", 1.5f, 2.0f},
                          {"FAU-0903", "proc://watcher", "common", 4.0f, 3.0f}};
    for (const Pose& p : poses) {
        tv::Creature* c = scene.spawn(tvtest::species(p.code, p.asset, p.rarity), p.dx, p.dz, p.code);
        ASSERT_NE(c, nullptr);
        c->auto_ = false;  // keep them posed where the camera looks
        tv::AccessKey::_pivot(*c)->set_rotation({0.0f, 0.5f, 0.0f});
    }
    for (bool night : {false, true}) {
        scene.set_night(night);
        scene.world->day_night->apply(true);
        for (int f = 0; f < 20; ++f) app.step_frame(scene.tree, 1.0 / 30.0);
        eng::Image img = app.capture_frame();
        EXPECT_TRUE(img.save_png(tvtest::output_dir("creatures") + (night ? "/creatures_night.png" : "/creatures_day.png")));
    }
}

}  // namespace
