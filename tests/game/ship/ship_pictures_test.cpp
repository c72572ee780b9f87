// Pictures of the parked ship on the planet, for the eye (test-output/ship/): model 16, model 3 and
// the primitive hull that a missing model file gives, each with its flame lit for the lift.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/fs.h"
#include "engine/scene/camera_3d.h"
#include "game/player/appearance_manager.h"
#include "game/world/day_night.h"
#include "game/ship/engine_flame.h"
#include "game/ship/ship.h"
#include "game/ship/ship_scenes.h"
#include "tests/game/planet_scene_fixture.h"
#include "tests/support/headless_app.h"

namespace {

TEST(ParkedShipPictures, TwoModelsAndThePrimitiveHull) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    struct Shot {
        const char* name;
        int model;
        bool without_models;  // the patched fallback model breaks
    };
    for (Shot shot : {Shot{"parked_ship_16", 16, false}, Shot{"parked_ship_3", 3, false},
                      Shot{"parked_ship_primitive_hull", 16, true}}) {
        // A content patch whose fallback model is no model: a number without its own file gets the hull.
        const std::string patch = tvtest::make_temp_dir("broken-model");
        std::filesystem::create_directories(patch + "/assets/ships");
        std::ofstream(patch + "/assets/ships/ship_16.glb") << "not a model";
        if (shot.without_models) eng::fs::set_overlay_dir(patch);
        tvtest::PlanetScene scene({"--tv-fresh"}, [&shot](tvtest::PlanetScene& s) {
            tv::register_ship_scenes();
            auto* am = s.tree.root()->add_new_child<tv::AppearanceManager>();
            am->start({"--tv-fresh"});
            am->ship = shot.without_models ? 99 : shot.model;
        });
        eng::fs::set_overlay_dir("");
        if (auto* dn = scene.world->day_night.get()) {
            dn->time = 0.22;
            dn->apply(true);
        }
        tv::Ship* ship = tv::Ship::parked(scene.world);
        ASSERT_NE(ship, nullptr);
        ship->flame()->show();
        ship->flame()->set_power(0.8f);
        auto* camera = scene.world->add_new_child<eng::Camera3D>("ShotCamera");
        camera->fov = 50.0f;
        const eng::Vec3 at = ship->global_position();
        camera->set_position(at + eng::Vec3(-7.5f, 3.2f, 7.0f));
        camera->look_at(at + eng::Vec3(0.0f, 1.3f, 0.0f));
        camera->make_current();
        for (int f = 0; f < 30; ++f) app->step_frame(scene.tree, 1.0 / 30.0);
        EXPECT_TRUE(tvtest::save_frame(*app, "ship", shot.name));
    }
}

}  // namespace
