/*
 * Checks what collect_world() gathers from a node tree and which camera it reports. A SubViewport
 * starts a world of its own, so the same tree yields different items and a different camera
 * depending on the node the collection starts from. The second test then checks that
 * make_current() leaves one current camera in a world, whatever state it found there. Both work on
 * plain node trees and need no window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/gl_context.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/decal.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/world_environment.h"
#include "engine/scene/world_renderer.h"

namespace {

using namespace eng;

// The dedicated server builds the same scenes with no GL device at all.
TEST(WorldCollect, ScenesBuildAndGatherWithoutGl) {
    // The flag is set through free functions and outlives the tree, so its old value is kept here
    // and put back at the end.
    bool had_gl = gl_context_alive();
    set_gl_context_alive(false);
    SceneTree tree;
    Node* root = tree.root();
    auto* mesh = root->add_new_child<MeshInstance3D>("Rock", sphere_mesh());
    auto* hidden_parent = root->add_new_child<Node3D>("Hidden");
    hidden_parent->add_new_child<MeshInstance3D>("Inside", box_mesh());
    hidden_parent->hide();
    root->add_new_child<OmniLight3D>();
    root->add_new_child<Decal>();
    root->add_new_child<Label3D>("Name", "Balise");
    auto env = std::make_shared<Environment>();
    root->add_new_child<WorldEnvironment>(env);
    auto* first = root->add_new_child<Camera3D>("First");
    auto* second = root->add_new_child<Camera3D>("Second");
    auto* view = root->add_new_child<SubViewport>();
    auto* view_cam = view->add_new_child<Camera3D>("ViewCamera");
    view->add_new_child<MeshInstance3D>("ViewOnly", box_mesh());
    // Made current before any camera of the outer world, so the later second->make_current() can
    // show that it stops at the view's border.
    view_cam->make_current();

    Camera3D* cam = nullptr;
    RenderScene scene = collect_world(root, cam);
    EXPECT_EQ(cam, first) << "with none current, the first camera of the world";
    second->make_current();
    EXPECT_TRUE(view_cam->current()) << "other worlds keep their current camera";
    scene = collect_world(root, cam);
    EXPECT_EQ(cam, second);
    EXPECT_FALSE(first->current());
    // The rock and the label; the hidden branch and the view's own mesh are not in this world.
    ASSERT_EQ(scene.items.size(), 2u);
    // Item 0 is the rock because it was added to the root before the label.
    EXPECT_EQ(scene.items[0].mesh, mesh->mesh);
    EXPECT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.decals.size(), 1u);
    EXPECT_EQ(scene.environment, env);
    // Started from the view itself, the collection sees the mesh and camera that the one from the
    // root left out, and cam is overwritten.
    RenderScene inner = collect_world(view, cam);
    EXPECT_EQ(cam, view_cam);
    EXPECT_EQ(inner.items.size(), 1u);
    render_scene_tree(tree, 64, 64, Vec4(0));  // nothing to do without GL, and no crash
    EXPECT_TRUE(view->get_image().empty());
    set_gl_context_alive(had_gl);
}

// A view that follows its target makes its camera current every frame; whatever happened in
// between, its world ends with that one camera current.
TEST(WorldCollect, MakeCurrentLeavesOneCurrentCameraPerWorld) {
    // The step in between runs after a first make_current() and before a second one; the name only
    // labels a failure.
    struct Case {
        const char* name;
        std::function<void(Node& root, Camera3D& follow, Camera3D& other)> between;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Node&, Camera3D&, Camera3D&) {}},
        {"another camera made current", [](Node&, Camera3D&, Camera3D& other) { other.make_current(); }},
        {"its own current cleared", [](Node&, Camera3D& follow, Camera3D&) { follow.clear_current(); }},
        {"a current camera brought in", [](Node& root, Camera3D&, Camera3D&) {
             auto arriving = std::make_unique<Camera3D>("Arriving");
             arriving->make_current();  // current in its own detached world
             root.add_child(std::move(arriving));
         }},
    };
    for (const Case& c : cases) {
        SceneTree tree;
        Node* root = tree.root();
        auto* follow = root->add_new_child<Camera3D>("Follow");
        // The other camera sits one level deeper, under a Node3D, so a search among the direct
        // children of the root would miss it.
        auto* other = root->add_new_child<Node3D>("Rig")->add_new_child<Camera3D>("Other");
        follow->make_current();
        c.between(*root, *follow, *other);
        // In the "nothing" case the camera is already current, so a second call must neither
        // switch it off nor count it twice.
        follow->make_current();
        int current = 0;
        // Counts the flags on the nodes themselves: current_camera() gives back one camera and
        // would not show that a second was still flagged.
        root->walk([&](Node* n) {
            if (auto* cam = dynamic_cast<Camera3D*>(n); cam && cam->current()) ++current;
        });
        EXPECT_TRUE(follow->current()) << c.name;
        EXPECT_EQ(current, 1) << c.name;
        EXPECT_EQ(current_camera(root), follow) << c.name;
    }
}

}  // namespace
