#include <gtest/gtest.h>

#include <functional>

#include "engine/render/material.h"
#include "engine/render/mesh_coarse.h"
#include "engine/render/primitives.h"

namespace {

using namespace eng;

void bounds_of(const Mesh& m, Vec3& lo, Vec3& hi) { m.bounds(lo, hi); }

// A coarse copy draws far fewer triangles, keeps the shape's extent along every axis within one
// cell (so a thin trunk keeps its width and a wide crown its spread), keeps its materials, and
// never merges two surfaces together.
TEST(MeshCoarse, FewerTrianglesOverTheSameExtent) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        int cells;
        double most_kept;  // of the triangles, at most
    };
    const Case cases[] = {
        {"fine sphere", [] { return sphere_mesh(2.0f, 4.0f, 48, 24); }, 6, 0.15},
        {"thin tall trunk", [] { return cylinder_mesh(0.2f, 0.3f, 8.0f, 24); }, 6, 0.8},
        {"flat crown", [] { return sphere_mesh(3.0f, 1.5f, 40, 12); }, 6, 0.3},
    };
    for (const Case& c : cases) {
        auto fine = c.make();
        auto material = std::make_shared<StandardMaterial>();
        for (Surface& s : fine->surfaces()) s.material = material;
        auto coarse = coarse_mesh(*fine, c.cells);
        EXPECT_GT(mesh_triangles(*coarse), 0) << c.name;
        EXPECT_LE(double(mesh_triangles(*coarse)), c.most_kept * double(mesh_triangles(*fine))) << c.name;
        ASSERT_EQ(coarse->surface_count(), fine->surface_count()) << c.name;
        EXPECT_EQ(coarse->surfaces()[0].material, material) << c.name;
        Vec3 lo, hi, clo, chi;
        bounds_of(*fine, lo, hi);
        bounds_of(*coarse, clo, chi);
        const Vec3 cell = (hi - lo) / float(c.cells);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(clo[axis], lo[axis] - 1e-4f) << c.name << " axis " << axis;
            EXPECT_LE(chi[axis], hi[axis] + 1e-4f) << c.name << " axis " << axis;
            EXPECT_GE(chi[axis] - clo[axis], (hi[axis] - lo[axis]) - 2.0f * cell[axis]) << c.name << " axis " << axis;
        }
        for (const Surface& s : coarse->surfaces())
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                EXPECT_NE(s.indices[i], s.indices[i + 1]) << c.name << ": a triangle without area";
                EXPECT_NE(s.indices[i + 1], s.indices[i + 2]) << c.name << ": a triangle without area";
                EXPECT_NE(s.indices[i], s.indices[i + 2]) << c.name << ": a triangle without area";
            }
    }
}

// Surfaces are merged each on its own: two boxes side by side stay two surfaces with their own
// materials, and a surface of lines is kept as it is.
TEST(MeshCoarse, SurfacesStayApartAndLinesAreKept) {
    auto mesh = std::make_shared<Mesh>();
    auto a = std::make_shared<StandardMaterial>(), b = std::make_shared<StandardMaterial>();
    for (auto [material, x] : {std::pair{a, 0.0f}, std::pair{b, 5.0f}}) {
        Surface s = box_mesh(Vec3(1))->surfaces()[0];
        for (Vec3& p : s.positions) p.x += x;
        s.material = material;
        mesh->add_surface(std::move(s));
    }
    Surface lines;
    lines.primitive = PrimitiveType::Lines;
    lines.positions = {{0, 0, 0}, {0, 0, 0.01f}, {9, 9, 9}, {9, 9, 9.01f}};
    mesh->add_surface(lines);
    auto coarse = coarse_mesh(*mesh, 1);
    ASSERT_EQ(coarse->surface_count(), 3);
    EXPECT_EQ(coarse->surfaces()[0].material, a);
    EXPECT_EQ(coarse->surfaces()[1].material, b);
    EXPECT_EQ(coarse->surfaces()[2].positions, lines.positions);
    // One cell per surface merges each box into one point: nothing of them is left to draw.
    EXPECT_EQ(mesh_triangles(*coarse), 0);
    auto kept = coarse_mesh(*mesh, 4);
    EXPECT_EQ(mesh_triangles(*kept), mesh_triangles(*mesh));  // a box's corners lie in distinct cells
}

}  // namespace
