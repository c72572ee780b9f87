// Pictures of the astronaut in three looks, each with its companion, from the front and from the
// side, for the eye (test-output/looks/).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/sub_viewport.h"
#include "game/player/companion.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"
#include "tests/support/headless_gl.h"
#include "tests/support/picture_view.h"
#include "tests/support/test_support.h"

namespace {

// One figure's outfit: `look` goes to `set_look` together with the companion's code.
struct Dressed {
    eng::Variant look;
    const char* companion;
};

const Dressed LOOKS[] = {
    {{{"suit", "#d1dbe6"}, {"visor", "#1a99b3"}, {"light", "#2dd4e0"}, {"helmet", "round"}, {"bag", "pack"},
      {"accessory", "antenna"}},
     "FAU-0001"},
    {{{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"}, {"helmet", "dome"}, {"bag", "tank"},
      {"accessory", "halo"}},
     "FAU-0002"},
    {{{"suit", "#202a36"}, {"visor", "#ff6b8a"}, {"light", "#c084fc"}, {"helmet", "crest"}, {"bag", "lantern"},
      {"accessory", "shoulder_pad"}},
     "FAU-0003"},
};

TEST(LookPictures, ThreeLooksFrontAndSide) {
    // A machine that can't open a GL context skips the test instead of failing it, since nothing
    // can be drawn there.
    if (!tvtest::open_headless_gl()) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    eng::SceneTree tree;
    auto* view = tvtest::add_picture_view(tree.root(), 1280, 720, {0.16f, 0.2f, 0.28f, 1}, {0.45f, 0.5f, 0.6f, 1});
    auto ground_mat = std::make_shared<eng::StandardMaterial>();
    ground_mat->albedo = {0.36f, 0.42f, 0.38f, 1};
    ground_mat->roughness = 0.9f;
    auto ground = eng::plane_mesh({40, 40});
    ground->surfaces()[0].material = ground_mat;
    view->add_new_child<eng::MeshInstance3D>("Ground", ground);

    // Shared with the figures and kept in the order of `LOOKS`, so `states[1]` is the middle
    // figure. The rest of the test steers the figures only through these records.
    std::vector<std::shared_ptr<tv::PlayerState>> states;
    int i = 0;
    for (const Dressed& d : LOOKS) {
        auto state = std::make_shared<tv::PlayerState>();
        states.push_back(state);
        auto figure = std::make_unique<tv::PlayerVisual>();
        figure->state = state;
        figure->set_look(d.look, d.companion);
        // The indices 0, 1 and 2 give x = -2.2, 0 and 2.2, a row centred on the camera's target.
        figure->set_position({2.2f * float(i - 1), 0.0f, 0.0f});
        auto* placed = static_cast<tv::PlayerVisual*>(view->add_child(std::move(figure)));
        ASSERT_NE(placed->companion(), nullptr);
        ++i;
    }
    // The middle one scans, so its arm is raised and its device glows.
    states[1]->set_is_scanning(true);
    auto* camera = view->add_new_child<eng::Camera3D>();
    camera->fov = 40;
    camera->make_current();

    struct Shot {
        const char* name;
        float yaw;  // of every figure
        eng::Vec3 eye, target;
    };
    // Both shots use the same camera. The side view comes from turning the figures a quarter, so
    // each keeps its place in the row and none hides another.
    const Shot shots[] = {{"looks_front", 0.0f, {0.0f, 1.6f, 6.8f}, {0.0f, 1.05f, 0.0f}},
                          {"looks_side", eng::PI / 2, {0.0f, 1.6f, 6.8f}, {0.0f, 1.05f, 0.0f}}};
    for (const Shot& s : shots) {
        // Passing the stored position back changes only the yaw, and the zero velocity keeps the
        // walk cycle out of the picture.
        for (auto& st : states) st->update_motion(st->position, s.yaw, {});
        camera->set_position(s.eye);
        camera->look_at(s.target);
        // 90 frames of 1/60 s are 1.5 s, time for the scanning arm to rise and for the companions
        // to reach their new places after the turn.
        for (int f = 0; f < 90; ++f) tree.advance(1.0 / 60.0);
        view->render(1.0);
        eng::Image img = view->get_image();
        // Only the size and the saving are checked here; whether the looks are right is judged
        // from the PNG files.
        EXPECT_EQ(img.width(), 1280);
        EXPECT_EQ(img.height(), 720);
        EXPECT_TRUE(img.save_png(tvtest::output_dir("looks") + "/" + s.name + ".png"));
    }
}

}  // namespace
