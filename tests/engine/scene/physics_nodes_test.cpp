/*
 * Checks that physics nodes keep a physics world in step with the scene tree: joining, leaving,
 * moving, and changing shape or layer. Most tests build bodies under the fixture's PhysicsWorld3D
 * root, change the nodes, and then look at the world from outside with a vertical ray. Removing a
 * node through queue_free shows after the end-of-frame flush, and a body moved by hand is checked
 * after a physics tick.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_character_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "engine/scene/physics_world_3d.h"
#include "tests/support/walking_body.h"

namespace {

using namespace eng;

// The body gets its position and shape before it enters the tree. The parent owns it from then on,
// and the returned pointer is valid only as long as the parent keeps it.
StaticBody3D* add_static(Node* parent, std::shared_ptr<Shape3D> shape, Vec3 at) {
    auto body = std::make_unique<StaticBody3D>();
    body->set_position(at);
    body->add_new_child<CollisionShape3D>(std::move(shape));
    return static_cast<StaticBody3D*>(parent->add_child(std::move(body)));
}

// The ray runs from y 100 down to -100, so the hit is the topmost surface in that column. The
// context node decides which world is searched.
std::optional<RayResult3D> ray_down(const Node* context, float x, float z, uint32_t mask = 0xffffffffu,
                                    std::vector<const CollisionObject3D*> exclude = {}) {
    return intersect_ray(context, Vec3(x, 100, z), Vec3(x, -100, z), mask, exclude);
}

struct PhysicsNodes : ::testing::Test {
    SceneTree tree;
    // This initialiser uses tree, so tree must stay declared above it. The tree owns the world
    // root.
    PhysicsWorld3D* world = static_cast<PhysicsWorld3D*>(tree.set_current_scene(std::make_unique<PhysicsWorld3D>()));
};

TEST_F(PhysicsNodes, BodiesJoinTheWorldOfTheirRootAndLeaveWithTheirNode) {
    auto* group = world->add_new_child<Node3D>("Chunk");
    group->set_position(Vec3(100, 0, 0));
    StaticBody3D* rock = add_static(group, Shape3D::box(Vec3(2, 2, 2)), Vec3(0, 1, 0));
    EXPECT_EQ(world->physics().body_count(), 1);
    EXPECT_EQ(rock->physics_world(), &world->physics());
    // The group's offset puts the rock at x 100, and a box 2 high centred at y 1 has its top at 2.
    auto hit = ray_down(rock, 100, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, rock);
    EXPECT_NEAR(hit->position.y, 2.0f, 1e-3f);

    // Another tree without a world root uses the default world, apart from this one.
    SceneTree other;
    StaticBody3D* elsewhere = add_static(other.root(), Shape3D::sphere(1), Vec3(100, 0, 0));
    EXPECT_EQ(elsewhere->physics_world(), &PhysicsWorld3D::default_world());
    // The rock stands in the same column and is taller than this sphere, so a shared world would
    // have returned the rock.
    EXPECT_EQ(ray_down(elsewhere, 100, 0)->collider, elsewhere);

    group->queue_free();
    tree.flush_end_of_frame();
    EXPECT_EQ(world->physics().body_count(), 0);
    EXPECT_FALSE(ray_down(world, 100, 0));
}

TEST_F(PhysicsNodes, ShapesAndLayersChangedInTheTreeReachTheWorld) {
    auto* body = world->add_new_child<StaticBody3D>();
    EXPECT_FALSE(ray_down(world, 0, 0));
    auto* shape = body->add_new_child<CollisionShape3D>(Shape3D::box(Vec3(1, 1, 1)));
    EXPECT_TRUE(ray_down(world, 0, 0));
    shape->set_disabled(true);
    EXPECT_FALSE(ray_down(world, 0, 0));
    shape->set_disabled(false);
    shape->set_shape(Shape3D::box(Vec3(1, 6, 1)));
    // A box 6 high around the origin ends at y 3, so the new shape has replaced the old one.
    EXPECT_NEAR(ray_down(world, 0, 0)->position.y, 3.0f, 1e-3f);

    body->set_collision_layer_value(1, false);
    body->set_collision_layer_value(3, true);
    // Layer numbers start at 1, so layer 3 is bit 2, with the value 4.
    EXPECT_EQ(body->collision_layer(), 4u);
    EXPECT_FALSE(ray_down(world, 0, 0, 1));
    EXPECT_TRUE(ray_down(world, 0, 0, 4));
    EXPECT_FALSE(ray_down(world, 0, 0, 4, {body}));

    // remove_child hands back ownership, and reset destroys the shape at once while the body stays
    // in the tree without one.
    body->remove_child(shape).reset();
    EXPECT_FALSE(ray_down(world, 0, 0));
}

TEST_F(PhysicsNodes, AStaticBodyMovedByHandFollowsAtTheNextTick) {
    StaticBody3D* slab = add_static(world, Shape3D::box(Vec3(2, 1, 2)), Vec3(0, 0, 0));
    slab->set_position(Vec3(10, 0, 0));
    tree.physics_tick();
    EXPECT_FALSE(ray_down(world, 0, 0));
    EXPECT_TRUE(ray_down(world, 10, 0));
}

using Walker = tvtest::WalkingBody;

TEST_F(PhysicsNodes, CharacterWalksOnStaticGroundAndIsSeenByRays) {
    add_static(world, Shape3D::box(Vec3(50, 1, 50)), Vec3(0, -0.5f, 0));
    auto* walker = world->add_new_child<Walker>();
    walker->set_position(Vec3(0, 0.5f, 0));
    for (int i = 0; i < 30; ++i) tree.physics_tick();
    EXPECT_TRUE(walker->is_on_floor());
    EXPECT_NEAR(walker->position().y, 0.0f, 0.01f);

    walker->wish = Vec3(4.5f, 0, 0);
    // Sixty ticks at 4.5 units per second cover 4.5 units, which takes a tick to be 1/60 s.
    for (int i = 0; i < 60; ++i) tree.physics_tick();
    EXPECT_NEAR(walker->position().x, 4.5f, 0.1f);
    EXPECT_NEAR(walker->real_velocity().x, 4.5f, 0.05f);
    EXPECT_TRUE(walker->is_on_floor());

    // The character's own capsule is in the world, where it now stands.
    auto hit = ray_down(world, walker->position().x, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, walker);
    EXPECT_NEAR(hit->position.y, 1.7f, 0.02f);
    // With the walker excluded the ray reaches the ground below, so there is still a hit to
    // dereference.
    EXPECT_NE(ray_down(world, walker->position().x, 0, 0xffffffffu, {walker})->collider, walker);
}

TEST(PhysicsWorldRoot, FreeingTheRootWithItsBodiesIsSafe) {
    auto root = std::make_unique<PhysicsWorld3D>();
    SceneTree tree;
    auto* raw = tree.set_current_scene(std::move(root));
    add_static(raw, Shape3D::sphere(1), Vec3(0));
    raw->add_new_child<Walker>();
    // Replacing the scene gives up the world root while its bodies are still its children. The
    // test passes if this and the flush complete without a crash.
    tree.set_current_scene(std::make_unique<Node3D>());
    tree.flush_end_of_frame();
    SUCCEED();
}

}  // namespace
