/*
 * Writes a small door model to a temporary folder, imports it and checks the result in two ways.
 * One test steps the imported animations by hand and reads the door's position; the other renders
 * the instantiated model and reads pixels. Both start from door_model(), whose shared ModelData
 * feeds instantiate_model.
 */
#include <gtest/gtest.h>

#include "engine/assets/model_import.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "tests/engine/assets/test_model.h"
#include "tests/engine/scene/gl_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;

// The checks in here do not stop the test, because a fatal gtest assertion needs a void function.
// Each caller therefore has to test the result for null before it instantiates the model.
std::shared_ptr<const ModelData> door_model() {
    std::string path = tvtest::make_temp_dir("door") + "/door.glb";
    EXPECT_TRUE(tvtest::write_test_model(path, "glb2"));
    ModelLoadResult r = load_model(path);
    EXPECT_TRUE(r.ok()) << r.message;
    return r.model;
}

TEST(ModelScene, AnimationsPlayByNameAndMoveTheirNode) {
    auto model = door_model();
    ASSERT_NE(model, nullptr);
    std::unique_ptr<Node3D> root = instantiate_model(model);
    auto* door = root->get_node_as<MeshInstance3D>("Door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->mesh, nullptr);
    auto* player = root->find_child_of_type<AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->get_animation_list(), (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(player->play("fly"));
    std::vector<std::string> finished;
    player->animation_finished.connect([&](std::string name) { finished.push_back(name); });
    ASSERT_TRUE(player->play("open"));
    player->advance(0.5);
    EXPECT_NEAR(door->position().x, 1.5f, 1e-3f);
    // The first 0.5 s covered half of the way to 3.0. This step brings the total to 1.1 s, past
    // the end of the clip, so the door must rest on the last key and not overshoot.
    player->advance(0.6);
    EXPECT_NEAR(door->position().x, 3.0f, 1e-4f);
    EXPECT_FALSE(player->is_playing());
    ASSERT_TRUE(player->play("close"));
    player->advance(2.0);
    EXPECT_NEAR(door->position().x, 0.0f, 1e-4f);
    EXPECT_EQ(finished, (std::vector<std::string>{"open", "close"}));
}

class ModelRender : public tvtest::GlTest {};

TEST_F(ModelRender, ImportedModelIsDrawnWhereExpected) {
    auto model = door_model();
    ASSERT_NE(model, nullptr);
    SubViewport& view = make_view(64, 64);
    Node3D* placed = static_cast<Node3D*>(view.add_child(instantiate_model(model)));
    placed->set_position({1, 0, 0});
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->look_at({0, 0, -1});
    auto* cam = view.add_new_child<Camera3D>();
    cam->set_position({0, 0, 5});
    cam->make_current();
    Image img = render(view, "imported_model");
    Vec2 at = cam->unproject_position({1, 0, 0});
    // Projecting the world point through the camera finds the pixel without assuming any field of
    // view.
    Rgba8 hit = img.get_pixel(int(at.x), int(at.y));
    EXPECT_GT(hit.r, 150) << tvtest::describe(hit);
    EXPECT_LT(hit.g, 30) << tvtest::describe(hit);
    Vec2 off = cam->unproject_position({-1.5f, 0, 0});
    EXPECT_EQ(img.get_pixel(int(off.x), int(off.y)), (Rgba8{0, 0, 0, 255}));
}

}  // namespace
