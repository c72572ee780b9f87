// Two crewmates in their looks, one half behind a console block, for the eye
// (test-output/ship/): both names must read above the figures, the hidden one's through the block.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/sub_viewport.h"
#include "game/player/appearance_manager.h"
#include "game/ship/ship_ghost.h"
#include "tests/support/headless_gl.h"
#include "tests/support/picture_view.h"
#include "tests/support/test_support.h"

namespace {

// Builds a small set of floor, back wall and console out of coloured boxes, stands two ghosts in
// it, lets the tree run and saves one rendered frame as a PNG. The checks cover only the picture's
// size and the save, so whether the names can be read is left to whoever opens the file.
eng::MeshInstance3D* add_block(eng::Node* parent, const eng::Vec3& size, const eng::Vec3& at, const eng::Vec4& colour) {
    auto material = std::make_shared<eng::StandardMaterial>();
    material->albedo = colour;
    material->roughness = 0.8f;
    auto mesh = eng::box_mesh(size);
    mesh->surfaces()[0].material = material;
    auto* block = parent->add_new_child<eng::MeshInstance3D>("Block", mesh);
    block->set_position(at);
    return block;
}

TEST(ShipGhostPicture, TwoCrewmatesNamedThroughTheConsole) {
    if (!tvtest::open_headless_gl()) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    eng::SceneTree tree;
    auto* view = tvtest::add_picture_view(tree.root(), 1280, 720, {0.10f, 0.12f, 0.16f, 1}, {0.5f, 0.55f, 0.65f, 1});
    // Half the 0.1 thickness below zero puts the floor's top at y = 0, the height the ghosts stand
    // at.
    add_block(view, {8, 0.1f, 8}, {0, -0.05f, 0}, {0.30f, 0.33f, 0.38f, 1});   // cabin floor
    add_block(view, {8, 3.0f, 0.2f}, {0, 1.5f, -2.5f}, {0.22f, 0.25f, 0.30f, 1});  // back wall
    // Centred at 1.35 and 2.7 high, the block rises from the floor past the name, which floats 2.2
    // above its ghost.
    add_block(view, {0.9f, 2.7f, 0.4f}, {1.3f, 1.35f, 0.6f}, {0.15f, 0.18f, 0.22f, 1});  // taller than the names

    struct Crewmate {
        const char* name;
        eng::Variant look;
        eng::Vec3 at;
        float yaw;  // first-person yaw: 0 looks along -z, away from the camera
    };
    const Crewmate crew[] = {
        {"Aline",
         {{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"}, {"helmet", "dome"}, {"bag", "tank"},
          {"accessory", "halo"}},
         {-1.1f, 0, 0}, eng::PI},  // turned toward the camera
        {"Bastien",
         {{"suit", "#202a36"}, {"visor", "#ff6b8a"}, {"light", "#c084fc"}, {"helmet", "crest"}, {"bag", "lantern"},
          {"accessory", "shoulder_pad"}},
         {1.0f, 0, -0.4f}, eng::PI * 0.75f},  // half behind the console
    };
    for (const Crewmate& c : crew) {
        auto ghost = std::make_unique<tv::ShipGhost>();
        ghost->username = c.name;
        ghost->look = tv::AppearanceManager::pack(c.look, "");
        ghost->target = c.at;
        ghost->yaw = c.yaw;
        // The view takes ownership here and leaves the local pointer null, so the fields are
        // filled in first.
        view->add_child(std::move(ghost));
    }
    auto* camera = view->add_new_child<eng::Camera3D>();
    camera->fov = 50;
    camera->make_current();
    camera->set_position({0.2f, 1.7f, 4.6f});
    camera->look_at({0.0f, 1.2f, 0.0f});
    // A ghost takes its target place on its first frame, so the tree must advance before the
    // render.
    for (int f = 0; f < 30; ++f) tree.advance(1.0 / 60.0);
    view->render(1.0);
    eng::Image img = view->get_image();
    EXPECT_EQ(img.width(), 1280);
    EXPECT_EQ(img.height(), 720);
    EXPECT_TRUE(img.save_png(tvtest::output_dir("ship") + "/crewmates_named.png"));
}

}  // namespace
