/*
 * Checks segment queries against a physics world by building small scenes whose hit points can be
 * worked out by hand. Each test owns its PhysicsWorld, adds bodies, then casts a RayQuery, mostly
 * a vertical one from down_at, and compares the nearest hit with the expected body, height and
 * normal. Several tests then change the same world by moving, relayering or removing bodies and
 * cast again, so the order of their steps matters. The heightfield test computes its expected
 * surface separately through chunk_height and mesh_height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/physics_world.h"

namespace {

using eng::BodyId;
using eng::PhysicsWorld;
using eng::RayQuery;
using eng::Shape3D;
using eng::Transform3D;
using eng::Vec3;

// The segment runs from y = 50 to y = -50, so every surface under test has to lie between those
// heights. The default mask has all 32 bits set and meets any nonzero layer.
eng::RayQuery down_at(float x, float z, uint32_t mask = 0xffffffffu) {
    RayQuery q;
    q.from = Vec3(x, 50, z);
    q.to = Vec3(x, -50, z);
    q.mask = mask;
    return q;
}

struct ShapeCase {
    std::string name;
    std::function<std::shared_ptr<Shape3D>()> make;
    float top;  // height of the shape's top above its origin
};

TEST(PhysicsRay, EveryShapeKindIsHitOnItsTopFromAbove) {
    std::vector<Vec3> cube;
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, giving the eight corners: i = 5 yields
    // (1, -1, 1).
    for (int i = 0; i < 8; ++i) cube.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const std::vector<ShapeCase> cases = {
        {"box", [] { return Shape3D::box(Vec3(2, 3, 2)); }, 1.5f},
        {"sphere", [] { return Shape3D::sphere(0.8f); }, 0.8f},
        {"cylinder", [] { return Shape3D::cylinder(0.5f, 4.0f); }, 2.0f},
        {"capsule", [] { return Shape3D::capsule(0.35f, 1.7f); }, 0.85f},
        {"convex hull", [&] { return Shape3D::convex_hull(cube); }, 1.0f},
        {"triangle mesh",
         [] { return Shape3D::triangle_mesh({{-2, 0.5f, -2}, {2, 0.5f, -2}, {2, 0.5f, 2}, {-2, 0.5f, 2}}, {0, 1, 2, 0, 2, 3}); },
         0.5f},
        {"heightfield", [] { return Shape3D::heightfield(3, 3, std::vector<float>(9, 0.25f), 1.0f); }, 0.25f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        int tag = 7;
        // The heightfield starts at its first vertex; the others are centred on their origin.
        Vec3 origin = c.name == "heightfield" ? Vec3(9, 1, 19) : Vec3(10, 1, 20);
        // The address of tag is handed over as user data and must come back unchanged in the hit,
        // which is why tag lives as long as the world's queries.
        BodyId id = world.add_body(Transform3D(origin), {{c.make(), {}}}, 1, 1, &tag);
        auto hit = world.intersect_ray(down_at(10, 20));
        ASSERT_TRUE(hit.has_value());
        // All origins sit at y = 1, so the box, 3 high, is expected at 1 + 1.5 = 2.5.
        EXPECT_NEAR(hit->position.y, 1 + c.top, 0.02f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
        EXPECT_EQ(hit->body, id);
        EXPECT_EQ(hit->user, &tag);
        // This ray passes 20 units to the side, far outside the widest shape, so a hit would mean
        // the extents are wrong.
        EXPECT_FALSE(world.intersect_ray(down_at(30, 20)).has_value());
    }
}

TEST(PhysicsRay, MasksExclusionsAndLayersChangedAtRunTime) {
    PhysicsWorld world;
    auto slab = Shape3D::box(Vec3(4, 1, 4));
    BodyId high = world.add_body(Transform3D(Vec3(0, 5, 0)), {{slab, {}}}, 2);
    BodyId low = world.add_body(Transform3D(Vec3(0, 0, 0)), {{slab, {}}}, 1);

    // The upper slab spans y 4.5 to 5.5 and the lower one -0.5 to 0.5, so the ray from above meets
    // the upper slab first unless something filters it out.
    EXPECT_EQ(world.intersect_ray(down_at(0, 0))->body, high);
    EXPECT_EQ(world.intersect_ray(down_at(0, 0, 1))->body, low);   // mask sees layer 1 only
    // Layers are bits: mask 4 shares none with layers 1 and 2, so both slabs are passed over.
    EXPECT_FALSE(world.intersect_ray(down_at(0, 0, 4)).has_value());

    RayQuery q = down_at(0, 0);
    q.exclude = {high};
    EXPECT_EQ(world.intersect_ray(q)->body, low);
    q.exclude = {high, low};
    EXPECT_FALSE(world.intersect_ray(q).has_value());

    world.set_body_layer(high, 0);  // an open door: nothing sees it
    EXPECT_EQ(world.intersect_ray(down_at(0, 0))->body, low);
    // Once on layer 1 the upper slab matches mask 1 and is again the nearest hit, where the same
    // query returned the lower slab before.
    world.set_body_layer(high, 1);
    EXPECT_EQ(world.intersect_ray(down_at(0, 0, 1))->body, high);
}

TEST(PhysicsRay, NormalFacesTheRayAndMovedOrRemovedBodiesFollow) {
    PhysicsWorld world;
    BodyId wall = world.add_body(Transform3D(Vec3(5, 0, 0)), {{Shape3D::box(Vec3(1, 4, 4)), {}}});
    RayQuery q;
    q.from = Vec3(0, 0, 0);
    q.to = Vec3(10, 0, 0);
    auto hit = world.intersect_ray(q);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    // The fraction is measured along the segment from start to end: the wall's near face at x = 5
    // - 0.5 = 4.5 on a segment 10 long gives 0.45.
    EXPECT_NEAR(hit->fraction, 0.45f, 1e-3f);

    world.set_body_transform(wall, Transform3D(Vec3(8, 0, 0)));
    EXPECT_NEAR(world.intersect_ray(q)->position.x, 7.5f, 1e-3f);
    world.remove_body(wall);
    EXPECT_FALSE(world.intersect_ray(q).has_value());
    EXPECT_FALSE(world.has_body(wall));
    world.remove_body(wall);  // twice is harmless
}

TEST(PhysicsRay, TriangleMeshesFollowTheScaleOfTheirPlacement) {
    PhysicsWorld world;
    auto plate = Shape3D::triangle_mesh({{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {0, 1, 2, 0, 2, 3});
    // The scale (2, 3, 2) turns the plate at height 1 with half-width 1 into one at height 3 with
    // half-width 2, so x = 1.5 hits and x = 2.5 misses.
    Transform3D scaled(eng::basis_scaled(Vec3(2, 3, 2)), Vec3(0));
    BodyId id = world.add_body(scaled, {{plate, {}}});
    EXPECT_NEAR(world.intersect_ray(down_at(1.5f, 0))->position.y, 3.0f, 1e-3f);
    EXPECT_FALSE(world.intersect_ray(down_at(2.5f, 0)).has_value());
    // Replacing the transform must drop the old scale as well: height 1 + 1 = 2 and half-width 1
    // again, so x = 1.5, a hit before, now misses.
    world.set_body_transform(id, Transform3D(Vec3(0, 1, 0)));  // back to no scale, moved up
    EXPECT_NEAR(world.intersect_ray(down_at(0.5f, 0))->position.y, 2.0f, 1e-3f);
    EXPECT_FALSE(world.intersect_ray(down_at(1.5f, 0)).has_value());
}

TEST(PhysicsRay, StreamingManyBodiesInAndOutKeepsQueriesRight) {
    PhysicsWorld world;
    auto post = Shape3D::cylinder(0.3f, 2.0f);
    std::vector<BodyId> live;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 100; ++i)
            live.push_back(world.add_body(Transform3D(Vec3(float(round * 100 + i), 1, 0)), {{post, {}}}));
        // Drop the oldest half, as chunks behind the player are freed.
        for (int i = 0; i < 50; ++i) world.remove_body(live[size_t(i)]);
        // The erased ids must be exactly those just removed from the world, otherwise the next
        // round would remove stale bodies and the count below would be off.
        live.erase(live.begin(), live.begin() + 50);
    }
    // Twenty rounds add 2000 posts and remove the oldest 1000, leaving those at x = 1000 to 1999.
    // The post at x = 0 is therefore gone and the last one added stands at x = 1999.
    EXPECT_EQ(world.body_count(), 1000);
    EXPECT_FALSE(world.intersect_ray(down_at(0, 0)).has_value());
    auto hit = world.intersect_ray(down_at(1999, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, live.back());
    EXPECT_NEAR(hit->position.y, 2.0f, 0.02f);
}

// Heights of a 64 m chunk sampled every 2 m, as the terrain gives them.
float chunk_height(int c, int r) {
    return 6.0f * std::sin(0.21f * float(c)) * std::cos(0.17f * float(r)) + 0.5f * float(c % 3);
}

// The terrain mesh's own surface: each cell split from vertex (c + 1, r) to vertex (c, r + 1).
float mesh_height(float x, float z, float cell) {
    // The floor picks the cell and fx, fz are the position within it, from 0 up to 1.
    int c = int(std::floor(x / cell)), r = int(std::floor(z / cell));
    float fx = x / cell - float(c), fz = z / cell - float(r);
    float h00 = chunk_height(c, r), h10 = chunk_height(c + 1, r), h01 = chunk_height(c, r + 1),
          h11 = chunk_height(c + 1, r + 1);
    // The diagonal is where fx + fz = 1, and each side interpolates from its own corner, h00 or
    // h11. Both formulas agree on it: at fx = fz = 0.5 each gives (h10 + h01) / 2.
    if (fx + fz <= 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
}

TEST(PhysicsRay, HeightfieldFromChunkHeightsMatchesTheMeshSurface) {
    const int n = 33;
    const float cell = 2.0f;
    std::vector<float> heights;
    // Rows are the outer loop, so the height of column c in row r lands at index r * n + c. The 33
    // samples per side make 32 cells of 2 m.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) heights.push_back(chunk_height(c, r));
    PhysicsWorld world;
    const Vec3 chunk_origin(128, 0, -64);
    world.add_body(Transform3D(chunk_origin), {{Shape3D::heightfield(n, n, heights, cell), {}}});

    for (int i = 0; i < 200; ++i) {
        // Keeps x and z between 0.05 and 63.95, inside the 64 m field, while the uneven steps
        // scatter the samples over both triangles of the cells.
        float x = std::fmod(float(i) * 7.31f, 63.9f) + 0.05f, z = std::fmod(float(i) * 3.77f, 63.9f) + 0.05f;
        // Since 7 and 32 share no factor, the 32 samples visit each column and each row from 0 to
        // 31 once: i = 5 gives x = 10 and z = 6.
        if (i < 32) x = float(i) * cell, z = float((i * 7) % 32) * cell;  // on the vertices themselves
        auto hit = world.intersect_ray(down_at(chunk_origin.x + x, chunk_origin.z + z));
        ASSERT_TRUE(hit) << x << ", " << z;
        EXPECT_NEAR(hit->position.y, mesh_height(x, z, cell), 2e-3f) << x << ", " << z;
        EXPECT_GT(hit->normal.y, 0.0f);
    }
}

}  // namespace
