/*
 * Checks the generated primitive meshes through their CPU-side surface data: winding against
 * normals, bounds against the requested size, and editing without a GL context. The winding test
 * runs over the shared SHAPES table, while the other two build their own meshes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/gl_context.h"
#include "engine/render/primitives.h"

namespace {

using namespace eng;

struct Shape {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
};

// Holds functions rather than meshes, so each mesh is built only when a test calls make and no
// test can alter another's copy.
const Shape SHAPES[] = {
    {"box", [] { return box_mesh(Vec3(1, 2, 3)); }},
    {"sphere", [] { return sphere_mesh(0.5f, 1.0f); }},
    {"hemisphere", [] { return sphere_mesh(0.5f, 1.0f, 16, 8, true); }},
    {"cylinder", [] { return cylinder_mesh(0.5f, 0.5f, 2.0f); }},
    {"cone", [] { return cylinder_mesh(0.0f, 1.0f, 2.0f); }},
    {"capsule", [] { return capsule_mesh(0.5f, 2.0f); }},
    {"plane", [] { return plane_mesh(Vec2(4), 3, 2); }},
    {"quad", [] { return quad_mesh(Vec2(1)); }},
    {"torus", [] { return torus_mesh(0.5f, 1.0f); }},
};

// Front faces are clockwise seen from the side the normals point to.
TEST(Primitives, EveryTriangleIsClockwiseSeenFromOutside) {
    for (const Shape& shape : SHAPES) {
        auto mesh = shape.make();
        ASSERT_EQ(mesh->surface_count(), 1) << shape.name;
        const Surface& s = mesh->surfaces()[0];
        ASSERT_FALSE(s.indices.empty()) << shape.name;
        ASSERT_EQ(s.indices.size() % 3, 0u);
        ASSERT_EQ(s.normals.size(), s.positions.size());
        int wrong = 0;
        for (size_t i = 0; i < s.indices.size(); i += 3) {
            Vec3 a = s.positions[s.indices[i]], b = s.positions[s.indices[i + 1]], c = s.positions[s.indices[i + 2]];
            Vec3 n = s.normals[s.indices[i]] + s.normals[s.indices[i + 1]] + s.normals[s.indices[i + 2]];
            // With the operands in this order the cross product points toward a viewer who sees a,
            // b, c clockwise: a = (0,0,0), b = (0,1,0), c = (1,0,0) gives +z. A triangle without
            // area gives zero and counts as wrong too.
            if (glm::dot(glm::cross(c - a, b - a), n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << shape.name;
    }
}

TEST(Primitives, BoundsFollowTheSize) {
    struct Case { const char* name; std::shared_ptr<Mesh> mesh; Vec3 lo, hi; };
    // The hemisphere's height argument is that of the full sphere, so 2 yields a top at y = 1. The
    // torus takes inner and outer radius, so 1 and 2 leave a tube of radius 0.5.
    const Case cases[] = {
        {"box", box_mesh(Vec3(1, 2, 3)), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"hemisphere", sphere_mesh(1, 2, 32, 16, true), {-1, 0, -1}, {1, 1, 1}},
        {"capsule", capsule_mesh(0.5f, 3), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {"plane", plane_mesh(Vec2(4, 2)), {-2, 0, -1}, {2, 0, 1}},
        {"torus", torus_mesh(1, 2), {-2, -0.5f, -2}, {2, 0.5f, 2}},
    };
    for (const Case& c : cases) {
        Vec3 lo, hi;
        c.mesh->bounds(lo, hi);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.lo[k], 1e-3f) << c.name << " axis " << k;
            EXPECT_NEAR(hi[k], c.hi[k], 1e-3f) << c.name << " axis " << k;
        }
    }
}

TEST(Primitives, MeshesLiveWithoutAGlDevice) {
    ASSERT_FALSE(gl_context_alive());
    auto mesh = box_mesh();
    EXPECT_EQ(mesh->gpu(0), nullptr);
    Surface& s = mesh->surfaces()[0];
    size_t tris = s.indices.size();
    // The flip has to come before the normals are generated, because they are derived from the
    // winding. The box is centred on the origin, so a vertex position points outward and a
    // negative dot product means an inward normal.
    s.flip_winding();
    s.generate_normals();
    // Flipped triangles now face inwards: the recomputed normals point at the centre.
    EXPECT_LT(glm::dot(s.normals[0], s.positions[0]), 0.0f);
    EXPECT_EQ(s.indices.size(), tris);
}

}  // namespace
