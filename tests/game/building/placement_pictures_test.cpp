// Pictures of placement on the planet, drawn headless at the window's size: the ghost where the
// laboratory may stand and where it may not, a small modular base, and the laboratory's room
// seen from its entrance (test-output/building/).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "game/building/building_placer.h"
#include "game/building/building_scenes.h"
#include "game/interior/fps_body.h"
#include "game/interior/lab_interior.h"
#include "game/world/day_night.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

class PlacementPictures : public ::testing::Test {
protected:
    void SetUp() override {
        eng::App::Options options;
        options.display = eng::App::Display::Headless;
        app = std::make_unique<eng::App>(options);
        if (!app->init()) GTEST_SKIP() << "no headless display";
        tv::register_building_scenes();
        scene = std::make_unique<tvtest::PlanetScene>();
        if (auto* dn = scene->world->day_night.get()) {
            dn->time = 0.25;
            dn->apply(true);
        }
        for (const char* id : {"quartz", "fibre", "sel_noir", "fougere", "resine", "corail"})
            scene->inv->add(id, 99 - scene->inv->count(id));
        placer = scene->world->placer.get();
        ASSERT_NE(placer, nullptr);
        // The player looks away from the camera, so what it places stands in view.
        scene->player().yaw = scene->rig().yaw + 3.14159265f;
    }
    void TearDown() override {
        scene.reset();
        app.reset();
    }
    eng::Image shoot(const std::string& name, int frames = 12) {
        for (int f = 0; f < frames; ++f) app->step_frame(scene->tree, 1.0 / 30.0);
        eng::Image img = app->capture_frame();
        EXPECT_TRUE(img.save_png(tvtest::output_dir("building") + "/" + name));
        return img;
    }
    // The spot in front of the player where the ghost stands, for a building of that record.
    eng::Vec3 ahead(float distance) {
        const eng::Vec3 p = scene->player().global_position();
        const eng::Vec3 f = scene->player().facing();
        return scene->world->ground(p.x + f.x * distance, p.z + f.z * distance);
    }
    const tv::BuildingData& record(const std::string& id) { return *scene->inv->building_by_id(id); }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::PlanetScene> scene;
    tv::BuildingPlacer* placer = nullptr;
};

TEST_F(PlacementPictures, GhostWhereTheLaboratoryMayStandAndWhereItMayNot) {
    // The mouse points at the ground a little above the player on the screen.
    eng::InputEvent pointer;
    pointer.type = eng::InputEvent::Type::MouseMotion;
    pointer.x = 760.0f;
    pointer.y = 250.0f;
    eng::Input::get().feed(pointer);
    placer->start(record("laboratoire"));
    ASSERT_TRUE(placer->active);
    eng::Image valid = shoot("ghost_valid.png", 40);
    EXPECT_EQ(valid.width(), 1280);
    EXPECT_EQ(valid.height(), 720);
    EXPECT_TRUE(placer->valid) << placer->reason;

    // A laboratory already standing beside the spot.
    const eng::Vec3 spot = placer->preview_position();
    const eng::Vec3 f = scene->player().facing();
    const eng::Vec3 other = scene->world->ground(spot.x + f.x * 7.0f + 2.0f, spot.z + f.z * 7.0f);
    EXPECT_NE(scene->world->spawn_building(scene->gm->add_building("laboratoire", other, 0.0f)), nullptr);
    eng::Image refused = shoot("ghost_invalid.png");
    EXPECT_EQ(refused.width(), 1280);
    EXPECT_FALSE(placer->valid);
    EXPECT_EQ(placer->reason, "Trop proche d'un autre bâtiment");
}

TEST_F(PlacementPictures, ASmallModularBase) {
    const eng::Vec3 base = tv::BuildingPlacer::snap_xz(ahead(14.0f), 4.0);
    struct Piece {
        const char* type;
        eng::Vec3 offset;
        float rot;
    };
    const std::vector<Piece> pieces = {
        {"mod_couloir", {0, 0, 0}, 1.5708f},     {"mod_couloir_angle", {4, 0, 0}, 0.0f},
        {"mod_salle", {-4, 0, 0}, 0.0f},         {"mod_couloir_t", {0, 0, 4}, 0.0f},
        {"mod_couloir_fin", {0, 0, 8}, 0.0f},    {"mod_caisse", {-4.5f, 0, 0.5f}, 0.0f},
        {"mod_hydroponie", {-3.0f, 0, -1.0f}, 0.0f}};
    int placed = 0;
    for (const Piece& p : pieces) {
        placer->start(record(p.type));
        const eng::Vec3 at = base + p.offset;
        if (placer->place_at(scene->world->ground(at.x, at.z), p.rot)) ++placed;
        else placer->cancel();
    }
    EXPECT_GE(placed, 6);
    // Nature near the base would hide it from the camera.
    for (tv::ScannableObject* o : scene->scannables())
        if (glm::length(o->global_position() - base) < 22.0f) o->hide();
    auto* cam = scene->world->add_new_child<eng::Camera3D>("BaseView");
    cam->fov = 55.0f;
    cam->set_position(base + eng::Vec3(9.0f, 7.5f, 13.0f));
    cam->look_at(base + eng::Vec3(-1.0f, 0.8f, 2.5f));
    cam->make_current();
    eng::Image img = shoot("modular_base.png", 30);
    EXPECT_EQ(img.width(), 1280);
}

TEST_F(PlacementPictures, TheLaboratoryRoomFromItsEntrance) {
    auto room = std::make_unique<tv::LabInterior>();
    room->building_id = "laboratoire_photo";
    auto* lab = static_cast<tv::LabInterior*>(tv::Interior::open(std::move(room), *scene->world));
    ASSERT_NE(lab, nullptr);
    for (int f = 0; f < 30; ++f) app->step_frame(scene->tree, 1.0 / 30.0);
    ASSERT_NE(lab->body.get(), nullptr);
    lab->body->look_at_point(lab->global_position() + eng::Vec3(0.0f, 1.5f, -3.9f));
    eng::Image img = shoot("laboratory_room.png");
    EXPECT_EQ(img.width(), 1280);
}

}  // namespace
