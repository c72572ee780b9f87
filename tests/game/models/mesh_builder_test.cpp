/*
 * Merges small known meshes through a builder and checks what comes out. Pieces go in through add
 * with a transform, a colour and an optional fourth value, and the results are read either from
 * the builder's own arrays or from the single surface that commit returns. The checks cover index
 * offsets, colours, filled-in attributes and normals under uneven scale.
 */
#include <gtest/gtest.h>

#include "engine/core/rng.h"
#include "engine/render/primitives.h"
#include "game/models/mesh_builder.h"
#include "game/models/proc_assets.h"

namespace {

using eng::Vec3;
using tv::MeshBuilder;
using tv::ProcAssets;

std::shared_ptr<eng::Mesh> triangle(bool with_uvs, bool with_indices) {
    eng::Surface s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    s.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    if (with_uvs) s.uvs = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    // The order is deliberately not 0, 1, 2, so a copied index list can be told apart from a
    // generated one.
    if (with_indices) s.indices = {0, 2, 1};
    auto m = std::make_shared<eng::Mesh>();
    m->add_surface(std::move(s));
    return m;
}

TEST(MeshBuilder, PiecesKeepTheirOwnTrianglesWithOffsetIndices) {
    MeshBuilder b;
    auto box = eng::box_mesh();
    const size_t box_vertices = box->surfaces()[0].positions.size();
    b.add(*box, ProcAssets::xf(Vec3(0)), Vec3(1, 0, 0));
    b.add(*triangle(true, true), ProcAssets::xf(Vec3(5, 0, 0)), Vec3(0, 1, 0), 0.25f);
    auto mesh = b.commit(ProcAssets::vcol_material());
    ASSERT_EQ(mesh->surface_count(), 1);
    const eng::Surface& s = mesh->surfaces()[0];
    ASSERT_EQ(s.positions.size(), box_vertices + 3);
    const size_t n = s.indices.size();
    // The box went in first, so the triangle's 0, 2, 1 must appear at the very end, each raised by
    // the box's vertex count.
    EXPECT_EQ(s.indices[n - 3], box_vertices + 0);
    EXPECT_EQ(s.indices[n - 2], box_vertices + 2);
    EXPECT_EQ(s.indices[n - 1], box_vertices + 1);
    EXPECT_EQ(s.positions[box_vertices + 1], Vec3(6, 0, 0));
    EXPECT_EQ(s.colors.front(), eng::Vec4(1, 0, 0, 1));
    // The fourth argument of add ends up as one minus itself in alpha: 0.25 gives 0.75, and
    // leaving it out gave the box an alpha of 1.
    EXPECT_EQ(s.colors.back(), eng::Vec4(0, 1, 0, 0.75f));
    EXPECT_EQ(s.material, ProcAssets::vcol_material());
}

TEST(MeshBuilder, MissingUvsAndIndicesAreFilledIn) {
    struct Case {
        bool uvs, indices;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        MeshBuilder b;
        // A complete triangle takes slots 0 to 2 first, so the piece under test starts at vertex 3
        // and its padding must line up with that offset.
        b.add(*triangle(true, true), eng::Transform3D(), Vec3(1));
        b.add(*triangle(c.uvs, c.indices), eng::Transform3D(), Vec3(1));
        EXPECT_EQ(b.uvs[3], c.uvs ? eng::Vec2(0.1f, 0.2f) : eng::Vec2(0));
        std::vector<uint32_t> tail(b.indices.end() - 3, b.indices.end());
        EXPECT_EQ(tail, c.indices ? (std::vector<uint32_t>{3, 5, 4}) : (std::vector<uint32_t>{3, 4, 5}));
    }
}

TEST(MeshBuilder, UnevenScaleKeepsNormalsPerpendicular) {
    // A tilted plane squashed vertically: normals must stay perpendicular to the squashed surface.
    MeshBuilder b;
    // The squash comes after the roll. An edge (0.765, 0.644) becomes (0.765, 0.161), and its
    // normal (-0.644, 0.765) is perpendicular again only if its y is divided by 0.25, giving
    // (-0.644, 3.06), and then normalized. Scaling the normal like a position would tilt it.
    b.add(*eng::plane_mesh(eng::Vec2(2)), ProcAssets::xf(Vec3(0), Vec3(0, 0, 0.7f), Vec3(1, 0.25f, 1)), Vec3(1));
    // With no indices the loop below would run zero times and the test would pass without checking
    // anything.
    ASSERT_GE(b.indices.size(), 3u);
    for (size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        Vec3 a = b.positions[b.indices[t]], e1 = b.positions[b.indices[t + 1]] - a,
             e2 = b.positions[b.indices[t + 2]] - a;
        for (int k = 0; k < 3; ++k) {
            Vec3 n = b.normals[b.indices[t + k]];
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(n, glm::normalize(e1)), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(n, glm::normalize(e2)), 0.0f, 1e-4f);
        }
    }
}

TEST(MeshBuilder, AddedMeshTakesTheOneColourGivenAndCommitRepeats) {
    eng::Rng rng(5);
    auto cluster = ProcAssets::crystal_mesh(rng, Vec3(0.2f, 0.85f, 0.95f), 4, 0.9f);
    MeshBuilder b;
    b.add(*cluster, eng::Transform3D(), Vec3(0.5f, 0.25f, 0.1f), 0.4f);
    for (const eng::Vec4& c : b.colours) {
        EXPECT_EQ(Vec3(c), Vec3(0.5f, 0.25f, 0.1f));
        EXPECT_NEAR(c.a, 0.6f, 1e-6f);
    }
    // Committing must leave the gathered arrays in place, so that a second call yields the same
    // geometry. A null material is accepted here.
    auto first = b.commit(nullptr), second = b.commit(nullptr);
    EXPECT_EQ(first->surfaces()[0].positions, second->surfaces()[0].positions);
    EXPECT_EQ(first->surfaces()[0].indices, second->surfaces()[0].indices);
}

}  // namespace
