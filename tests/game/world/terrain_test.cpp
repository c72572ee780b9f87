/*
 * Tests the ground of the planet: chunk meshes, height queries, biome weights and what a manifest
 * sets. Building a chunk stores its vertex heights, and height queries inside it then read that
 * grid; outside built chunks they are computed from noise. Many tests therefore build chunks first
 * and compare the queries with the stored heights, reached through AccessKey. Others configure a
 * terrain from a small manifest made by the two helpers below and check its seeds, sites, lake and
 * hill.
 */
#include "game/diagnostics/access_key.h"
#include "game/world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/mesh.h"

namespace {

using tv::Terrain;

// Gives a manifest with a fixed seed and no points unless told otherwise, so a test names only the
// part it is about.
eng::Variant manifest_with(eng::Variant regions, eng::Variant points = eng::Variant::array(), int seed = 4242) {
    return {{"seed", seed}, {"regions", std::move(regions)}, {"points", std::move(points)}};
}

// The one string serves as key, name and terrain kind.
eng::Variant region(const char* terrain, double x, double z) {
    return {{"key", terrain}, {"name", terrain}, {"terrain", terrain}, {"center", {{"x", x}, {"z", z}}}};
}

TEST(Terrain, NeighbouringChunksShareTheirBorderVertices) {
    Terrain t;
    t.build_chunk_mesh(0, 0);
    t.build_chunk_mesh(1, 0);
    t.build_chunk_mesh(0, 1);
    // A chunk of chunk_res cells has one more vertex than cells along each side. Heights are
    // stored row by row, so vertex (i, j) is at j * n + i.
    const int n = t.chunk_res + 1;
    const auto& a = tv::AccessKey::_chunk_heights(t).at({0, 0});
    const auto& right = tv::AccessKey::_chunk_heights(t).at({1, 0});
    const auto& below = tv::AccessKey::_chunk_heights(t).at({0, 1});
    for (int k = 0; k < n; ++k) {
        // Compared exactly, without a tolerance: the last column of one chunk and the first column
        // of the next are the same points, and any difference would open a crack.
        EXPECT_EQ(a[size_t(k) * n + (n - 1)], right[size_t(k) * n]) << "row " << k;
        EXPECT_EQ(a[size_t(n - 1) * n + k], below[size_t(k)]) << "column " << k;
    }
}

TEST(Terrain, HeightIsContinuousAcrossChunkBorders) {
    Terrain t;
    // Chunks -2 to 2 cover -128 to 192 on both axes, so both sides of each border tested below are
    // built.
    for (int cz = -2; cz <= 2; ++cz)
        for (int cx = -2; cx <= 2; ++cx) t.build_chunk_mesh(cx, cz);
    for (float x : {-64.0f, 0.0f, 64.0f, 128.0f})
        for (float z : {-50.0f, -3.3f, 0.0f, 17.0f, 40.5f}) {
            float d = std::fabs(t.height_at(x - 0.01f, z) - t.height_at(x + 0.01f, z));
            EXPECT_LT(d, 0.05f) << "x " << x << " z " << z;
            // The same check with the axes swapped, for borders that run along x.
            float dz = std::fabs(t.height_at(z, x - 0.01f) - t.height_at(z, x + 0.01f));
            EXPECT_LT(dz, 0.05f) << "z border " << x << " at x " << z;
        }
}

TEST(Terrain, HeightQueriesLieOnTheBuiltTriangles) {
    Terrain t;
    t.build_chunk_mesh(0, 0);
    const auto& h = tv::AccessKey::_chunk_heights(t).at({0, 0});
    const int n = t.chunk_res + 1;
    const float c = t.cell();
    struct Case { int i, j; };
    // The largest index used is chunk_res - 1, because a vertex at chunk_res already lies in the
    // neighbouring chunk.
    for (Case v : {Case{0, 0}, Case{3, 7}, Case{t.chunk_res - 1, 2}, Case{5, t.chunk_res - 1}})
        EXPECT_FLOAT_EQ(t.height_at(v.i * c, v.j * c), h[size_t(v.j) * n + v.i]) << v.i << "," << v.j;
    // The far edge belongs to the next chunk, which is not built: computed heights there.
    EXPECT_FLOAT_EQ(t.height_at(64.0f, 10.0f), t.raw_height(64.0f, 10.0f));
    // Just inside the far edge the last cell is used, its fraction clamped.
    float edge = t.height_at(63.9999f, 0.0f);
    EXPECT_NEAR(edge, h[size_t(n - 1)], 0.01f);
    // Centre of a cell's second triangle: the mean of its three corners.
    float mid = t.height_at(c * (2 + 2.0f / 3.0f), c * (4 + 2.0f / 3.0f));
    // The point is two thirds into cell (2, 4) on both axes. Vertices (3, 4), (2, 5) and (3, 5)
    // have their mean at (8/3, 14/3), which is that point.
    float expect = (h[size_t(4) * n + 3] + h[size_t(5) * n + 2] + h[size_t(5) * n + 3]) / 3.0f;
    EXPECT_NEAR(mid, expect, 1e-4f);
}

TEST(Terrain, ChunkMeshTrianglesFaceUpWithClockwiseFrontFaces) {
    Terrain t;
    auto mesh = t.build_chunk_mesh(-1, 2);
    const eng::Surface& s = mesh->surfaces().at(0);
    const size_t n = size_t(t.chunk_res + 1);
    // The near mesh is the bare grid: one vertex for each grid point, and two triangles, so six
    // indices, for each cell. Skirts belong to the far mesh only.
    ASSERT_EQ(s.positions.size(), n * n);
    ASSERT_EQ(s.indices.size(), size_t(t.chunk_res) * t.chunk_res * 6);
    for (size_t k = 0; k < s.indices.size(); k += 3) {
        eng::Vec3 a = s.positions[s.indices[k]], b = s.positions[s.indices[k + 1]], c = s.positions[s.indices[k + 2]];
        // Right-handed cross products point down for triangles clockwise seen from above.
        ASSERT_LT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << k / 3;
    }
    for (const auto& nrm : s.normals) ASSERT_GT(nrm.y, 0.0f);
    EXPECT_EQ(s.material, tv::AccessKey::_terrain_mat(t));
}

// The far mesh of a hilly chunk: a quarter of the ground's triangles plus its skirts (under 40 %
// of the near mesh), all facing up or out of the chunk; at every fine vertex of each edge it spans
// from below the lower to the higher of the fine edge (a near neighbour's) and the coarse edge (a
// far neighbour's), so no seam opens whichever way the neighbour is drawn; its ground vertices
// are the fine ones.
TEST(Terrain, FarChunkMeshIsCoarserAndItsSkirtsCloseEverySeam) {
    Terrain t;
    const int cx = 0, cz = -1, res = t.chunk_res, n = res + 1;  // over the hill
    auto near = t.build_chunk_mesh(cx, cz);
    auto far = Terrain::far_chunk_mesh(*near, res);
    const eng::Surface& f = far->surfaces().at(0);
    // The 40 % limit in whole numbers: far * 5 < near * 2.
    EXPECT_LT(f.indices.size() * 5, near->surfaces()[0].indices.size() * 2);
    EXPECT_EQ(f.material, near->surfaces()[0].material);
    const std::vector<float>& h = tv::AccessKey::_chunk_heights(t).at({cx, cz});
    const float c = t.cell(), ox = Terrain::CHUNK * cx, oz = Terrain::CHUNK * cz;
    const eng::Vec3 centre(ox + Terrain::CHUNK / 2, 0, oz + Terrain::CHUNK / 2);
    for (size_t k = 0; k < f.indices.size(); k += 3) {
        eng::Vec3 a = f.positions[f.indices[k]], b = f.positions[f.indices[k + 1]], d = f.positions[f.indices[k + 2]];
        const eng::Vec3 front = -glm::cross(b - a, d - a);  // clockwise front faces
        // A triangle whose front has no vertical part is a wall, so it is taken for a skirt and
        // must face away from the chunk's centre. The rest is ground and must face up.
        if (std::abs(front.y) > 1e-6f) {
            EXPECT_GT(front.y, 0.0f) << "ground triangle " << k / 3;
        } else {
            const eng::Vec3 out = (a + b + d) / 3.0f - centre;
            EXPECT_GT(front.x * out.x + front.z * out.z, 0.0f) << "skirt triangle " << k / 3;
        }
    }
    // The span of the far mesh at a point of an edge.
    auto span = [&](float x, float z) {
        // Starts as an inverted range. If the mesh has no vertex at the point, lo stays at
        // infinity and hi at minus infinity, and both span checks fail.
        std::pair<float, float> lo_hi{INFINITY, -INFINITY};
        for (const eng::Vec3& p : f.positions)
            if (std::abs(p.x - x) < 1e-3f && std::abs(p.z - z) < 1e-3f)
                lo_hi = {std::min(lo_hi.first, p.y), std::max(lo_hi.second, p.y)};
        return lo_hi;
    };
    struct Edge { const char* name; int i0, j0, di, dj; };
    // Each edge is a starting vertex and a step. East, for example, starts at (res, 0) and adds
    // one to j each time.
    const Edge edges[] = {{"north", 0, 0, 1, 0}, {"east", res, 0, 0, 1}, {"south", 0, res, 1, 0}, {"west", 0, 0, 0, 1}};
    float steepest = 0.0f;
    for (const Edge& e : edges)
        for (int k = 0; k <= res; ++k) {
            auto fine = [&](int at) { return h[size_t(e.j0 + e.dj * at) * n + size_t(e.i0 + e.di * at)]; };
            // The coarse edge keeps every second vertex and runs straight between them. With fine
            // heights 1.0, 1.6 and 1.4 at k = 2, 3 and 4, own is 1.6 and coarse is 1.2 at k = 3,
            // so the mesh must reach from 0.95 or lower up to 1.6. An even chunk_res is needed, or
            // the last k would be odd and fine(k + 1) would leave the edge.
            const float own = fine(k), coarse = k % 2 ? 0.5f * (fine(k - 1) + fine(k + 1)) : own;
            steepest = std::max(steepest, std::abs(own - coarse));
            const int i = e.i0 + e.di * k, j = e.j0 + e.dj * k;
            const auto [lo, hi] = span(ox + float(i) * c, oz + float(j) * c);
            EXPECT_LE(lo, std::min(own, coarse) - 0.25f) << e.name << " " << k;
            EXPECT_GE(hi, std::max(own, coarse) - 1e-4f) << e.name << " " << k;
            if (k % 2 == 0) EXPECT_NEAR(hi, own, 1e-4f) << e.name << " " << k << ": the ground vertex keeps its height";
        }
    // On straight edges own and coarse would agree everywhere and the checks above would prove
    // little.
    EXPECT_GT(steepest, 0.01f) << "a chunk whose edges are not all straight shows the seam";
}

TEST(Terrain, SameManifestSameGround) {
    eng::Variant m = manifest_with({region("forest", 0, 0), region("glass", 300, 0)});
    Terrain a, b;
    a.configure(m);
    b.configure(m);
    // Equal manifests must give exactly equal heights, even far from the sites; only the seed
    // differs in the second comparison.
    EXPECT_EQ(a.raw_height(1234.5f, -987.6f), b.raw_height(1234.5f, -987.6f));
    Terrain other;
    other.configure(manifest_with({region("forest", 0, 0), region("glass", 300, 0)}, eng::Variant::array(), 99));
    EXPECT_NE(a.raw_height(1234.5f, -987.6f), other.raw_height(1234.5f, -987.6f));
}

TEST(Terrain, NoiseSeedsFollowTheManifestSeed) {
    struct Case { eng::Variant seed; int64_t world, main, detail; };
    // The main noise seed is the remainder by 1000003, with its sign kept: 1000010 gives 7 and -8
    // stays -8. The detail seed is 4 higher. Fractions are cut off, and a missing or non-numeric
    // seed counts as 7.
    const Case cases[] = {
        {7, 7, 7, 11},
        {1000010, 1000010, 7, 11},
        {-8, -8, -8, -4},
        {12.9, 12, 12, 16},
        {"not a number", 7, 7, 11},
        {eng::Variant(), 7, 7, 11},
    };
    for (const Case& c : cases) {
        Terrain t;
        t.configure({{"seed", c.seed}});
        EXPECT_EQ(t.world_seed, c.world) << c.seed.dump();
        EXPECT_EQ(t.noise.seed, c.main) << c.seed.dump();
        EXPECT_EQ(t.detail.seed, c.detail) << c.seed.dump();
    }
}

TEST(Terrain, FarAwayPointsFallIntoSeveralBiomes) {
    Terrain t;
    std::set<int> seen;
    // The points run from x 900 to 4683 while z jumps between -1500 and 2160, so they sample a
    // wide area instead of one line.
    for (int k = 0; k < 40; ++k) seen.insert(t.biome_index(900.0f + 97.0f * k, -1500.0f + 61.0f * (k % 7) * 10));
    EXPECT_GE(seen.size(), 2u);
}

TEST(Terrain, ManifestRegionsPlaceBiomesAndTheLake) {
    Terrain t;
    t.configure(manifest_with({region("forest", 0, 0), region("glass", 60, 10), region("brine", -55, -40)}));
    EXPECT_EQ(t.biome_index(0, 0), 0);
    EXPECT_EQ(t.biome_index(60, 10), 1);
    EXPECT_EQ(t.biome_index(-55, -40), 2);
    EXPECT_TRUE(t.has_lake);
    EXPECT_EQ(t.lake_center, eng::Vec2(-55, -40));
    ASSERT_EQ(t.sites.size(), 3u);

    struct LakeCase { double x, z; bool lake; };
    // A brine region makes a lake only when it is far enough from the origin. (20, 20) is about
    // 28.3 away and gives none, nor does exactly 30, but 31 does.
    for (LakeCase c : {LakeCase{20, 20, false}, LakeCase{30, 0, false}, LakeCase{31, 0, true}}) {
        Terrain u;
        u.configure(manifest_with({region("forest", 0, 0), region("brine", c.x, c.z)}));
        EXPECT_EQ(u.has_lake, c.lake) << c.x << "," << c.z;
    }
    Terrain none;
    none.configure(manifest_with(eng::Variant::array()));
    EXPECT_FALSE(none.has_lake);
    // An empty region list still leaves three sites, but no lake.
    EXPECT_EQ(none.sites.size(), 3u);
}

TEST(Terrain, HillStandsOnTheFirstPointOfInterest) {
    struct Case { eng::Variant points; eng::Vec2 hill; };
    // Without a point of kind "poi" the hill stays at (400, 400). Other kinds are skipped, and the
    // first poi wins over later ones.
    const Case cases[] = {
        {eng::Variant::array(), {400, 400}},
        {{{{"kind", "resource"}, {"x", 5}, {"z", 5}}}, {400, 400}},
        {{{{"kind", "resource"}, {"x", 5}, {"z", 5}}, {{"kind", "poi"}, {"x", -30}, {"z", 70}},
          {{"kind", "poi"}, {"x", 1}, {"z", 1}}},
         {-30, 70}},
    };
    for (const Case& c : cases) {
        Terrain t;
        t.configure(manifest_with({region("forest", 0, 0)}, c.points));
        EXPECT_EQ(t.hill_center, c.hill) << c.points.dump();
    }
}

TEST(Terrain, UnbuiltChunksAnswerFromTheNoise) {
    Terrain t;
    // Zero is the answer for a chunk that is not built, and it must come back after drop_chunk.
    EXPECT_EQ(t.chunk_min_height(3, 3), 0.0f);
    EXPECT_FALSE(t.has_chunk(3, 3));
    EXPECT_EQ(t.weights_fast(200.0f, 210.0f), t.biome_weights(200.0f, 210.0f));
    t.build_chunk_mesh(3, 3);
    EXPECT_TRUE(t.has_chunk(3, 3));
    EXPECT_NE(t.chunk_min_height(3, 3), 0.0f);
    t.drop_chunk(3, 3);
    EXPECT_FALSE(t.has_chunk(3, 3));
    EXPECT_EQ(t.chunk_min_height(3, 3), 0.0f);
}

TEST(Terrain, WeightsAddUpToOneAndBlendOnlyNearBoundaries) {
    Terrain t;
    for (int k = 0; k < 200; ++k) {
        // Walks a slanting line from (-400, 37) to (396, -560), across the origin's surroundings
        // and out into the land beyond.
        float x = -400.0f + 4.0f * k, z = 37.0f - 3.0f * k;
        auto w = t.biome_weights(x, z);
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
        for (float v : w) EXPECT_GE(v, 0.0f);
    }
    EXPECT_EQ(t.biome_weights(0, 0), (Terrain::Weights{1, 0, 0}));
}

TEST(Terrain, ChunkOfFloorsNegativeCoordinates) {
    struct Case { float x, z; int cx, cz; };
    // Plain truncation would put -0.01 in chunk 0. Flooring gives -1, keeps -64 in chunk -1 and
    // moves -64.01 to chunk -2.
    for (Case c : {Case{0, 0, 0, 0}, Case{-0.01f, 63.99f, -1, 0}, Case{-64, 64, -1, 1}, Case{-64.01f, 128, -2, 2}})
        EXPECT_EQ(Terrain::chunk_of(c.x, c.z), (Terrain::ChunkKey{c.cx, c.cz})) << c.x << "," << c.z;
}

TEST(Terrain, SiteHashStaysInTheUnitRange) {
    Terrain t;
    for (int64_t a : {-1000000000LL, -3LL, 0LL, 7LL, 123456789LL})
        for (int64_t salt : {1, 2, 3}) {
            // Negative inputs matter because a C++ remainder keeps the sign and could push the
            // result below zero.
            double h = tv::AccessKey::_hash01(t, a, -a / 3, salt);
            EXPECT_GE(h, 0.0);
            EXPECT_LT(h, 1.0);
        }
    // Random sites never stand in the core around the origin.
    for (int i = -1; i <= 0; ++i)
        for (int j = -1; j <= 0; ++j)
            if (auto s = tv::AccessKey::_grid_site(t, i, j)) {
                // A grid cell may have no site, so only the ones returned are measured.
                EXPECT_GE(glm::length(s->center), Terrain::CORE_RADIUS);
            }
}

}  // namespace
