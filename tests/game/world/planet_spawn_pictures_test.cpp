// Pictures of the spawn view, drawn headless at the window's size, noon and night.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/scene/resolution_scale.h"
#include "game/world/day_night.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

double mean_brightness(const eng::Image& img) {
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8) {
            auto p = img.get_pixel(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
            ++n;
        }
    return sum / n;
}

TEST(PlanetSpawnPictures, NoonAndNight) {
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    eng::App app(options);
    ASSERT_TRUE(app.init());
    tvtest::PlanetScene scene;
    auto* dn = scene.world->day_night.get();
    ASSERT_NE(dn, nullptr);
    struct Shot {
        const char* name;
        double time;
        float resolution_scale;
        bool air_effects;  // volumetric fog and ambient occlusion
    };
    double brightness[4] = {};
    int i = 0;
    for (Shot shot : {Shot{"spawn_noon.png", 0.25, 1.0f, true}, Shot{"spawn_night.png", 0.75, 1.0f, true},
                      Shot{"spawn_noon_half_resolution.png", 0.25, 0.5f, true},
                      Shot{"spawn_noon_without_fog_and_occlusion.png", 0.25, 1.0f, false}}) {
        eng::window_resolution().fix(shot.resolution_scale);
        dn->env->volumetric_fog_enabled = dn->env->ssao_enabled = shot.air_effects;
        dn->time = shot.time;
        dn->apply(true);
        for (int f = 0; f < 20; ++f) app.step_frame(scene.tree, 1.0 / 30.0);
        eng::Image img = app.capture_frame();
        ASSERT_EQ(img.width(), 1280);
        ASSERT_EQ(img.height(), 720);
        EXPECT_TRUE(img.save_png(tvtest::output_dir("planet") + "/" + shot.name));
        brightness[i++] = mean_brightness(img);
    }
    eng::window_resolution().fix(1.0f);
    EXPECT_GT(brightness[0], brightness[1] + 10.0);
    // Drawn at half the size and scaled up, the view keeps its look.
    EXPECT_NEAR(brightness[2], brightness[0], 3.0);
    // The air's effects dim the view a little (haze, creases) without changing its look.
    EXPECT_LT(brightness[0], brightness[3] - 0.5);
    EXPECT_GT(brightness[0], brightness[3] - 15.0);
}

}  // namespace
