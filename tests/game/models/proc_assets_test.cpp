/*
 * Checks procedurally generated meshes, and the nodes built around them, against shapes known in
 * advance. A generator takes its shape from the numbers it draws, so several tests seed two
 * generators alike and either build the same thing twice or repeat the draws by hand. Others
 * inspect the surface itself, through its edges, colours or uvs. The last two tests work one level
 * up, on the node built from a record's asset reference, and look at its metadata, mesh and parts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "engine/math/variant_math.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/discovery/scannable_data.h"
#include "game/models/proc_assets.h"

namespace {

using eng::Rng;
using eng::Vec3;
using tv::ProcAssets;

bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

// The swaying trees cast their shadow from a stand-in: the same outline, swaying the same way,
// in far fewer triangles.
TEST(ProcAssets, TheTreesShadowStandInKeepsItsShapeInFarFewerTriangles) {
    auto triangles = [](const eng::Mesh& m) {
        size_t n = 0;
        // A surface without indices uses its positions in threes, so both kinds of surface can be
        // counted and compared.
        for (const auto& s : m.surfaces()) n += (s.indices.empty() ? s.positions.size() : s.indices.size()) / 3;
        return n;
    };
    for (int variant : {0, 1}) {
        Rng a(11), b(11);
        auto tree = ProcAssets::tree_mesh(a, variant), stand_in = ProcAssets::tree_mesh(b, variant, true);
        EXPECT_LE(triangles(*stand_in) * 2, triangles(*tree)) << variant;
        Vec3 lo, hi, slo, shi;
        tree->bounds(lo, hi);
        stand_in->bounds(slo, shi);
        // The outline is compared only through the bounding box, with each of its six limits
        // allowed to move by 0.2.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(slo[axis], lo[axis], 0.2f) << variant << " axis " << axis;
            EXPECT_NEAR(shi[axis], hi[axis], 0.2f) << variant << " axis " << axis;
        }
        EXPECT_EQ(stand_in->surfaces()[0].material, tree->surfaces()[0].material) << "sways like the tree";
    }
}

TEST(ProcAssets, XfScalesAlongTheParentAxesAfterTheRotation) {
    const float quarter = eng::PI / 2;
    struct Case {
        Vec3 rotation, scale, point, expected;
    };
    const Case cases[] = {
        // x turned onto y by the roll, then the x scale no longer touches it.
        {{0, 0, quarter}, {2, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, quarter}, {1, 3, 1}, {1, 0, 0}, {0, 3, 0}},
        // yaw turns z onto x, which the x scale then stretches.
        {{0, quarter, 0}, {2, 1, 1}, {0, 0, 1}, {2, 0, 0}},
        // y then x: the pitch acts first on the point.
        {{quarter, quarter, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0.5f, 1}, {0, 2, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // The offset of 10 shows that translation comes last and is not scaled. In the second case
        // (1, 0, 0) rolls to (0, 1, 0), the y scale makes it (0, 3, 0), and the result is (10, 3,
        // 0).
        eng::Transform3D t = ProcAssets::xf(Vec3(10, 0, 0), c.rotation, c.scale);
        EXPECT_TRUE(near(t.xform(c.point), c.expected + Vec3(10, 0, 0)))
            << c.rotation.x << "," << c.rotation.y << "," << c.rotation.z;
    }
}

TEST(ProcAssets, SameSeedGivesTheSameShape) {
    const std::map<std::string, std::function<std::shared_ptr<eng::Mesh>(Rng&)>> makers = {
        {"crystal", [](Rng& r) { return ProcAssets::crystal_mesh(r, Vec3(0.2f, 0.8f, 0.9f)); }},
        {"rock", [](Rng& r) { return ProcAssets::rock_mesh(r, Vec3(0.3f)); }},
        {"tree0", [](Rng& r) { return ProcAssets::tree_mesh(r, 0); }},
        {"tree1", [](Rng& r) { return ProcAssets::tree_mesh(r, 1); }},
        {"fern", [](Rng& r) { return ProcAssets::fern_mesh(r); }},
        {"coral", [](Rng& r) { return ProcAssets::coral_mesh(r); }},
        {"amber", [](Rng& r) { return ProcAssets::amber_mesh(r); }},
    };
    for (const auto& [name, make] : makers) {
        // Two generators share a seed and the third differs. The third guards against a maker that
        // ignores its generator, which would satisfy the equality checks on its own.
        Rng a(42), b(42), c(43);
        auto ma = make(a), mb = make(b), mc = make(c);
        const auto& sa = ma->surfaces()[0];
        EXPECT_EQ(sa.positions, mb->surfaces()[0].positions) << name;
        EXPECT_EQ(sa.colors, mb->surfaces()[0].colors) << name;
        EXPECT_NE(sa.positions, mc->surfaces()[0].positions) << name;
        EXPECT_FALSE(sa.positions.empty()) << name;
    }
}

TEST(ProcAssets, FirstCrystalIsTallerAndNearlyUpright) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        // This generator replays the draws crystal_mesh makes for its first crystal, in the same
        // order: height, three tilt angles, then the base's x and z. Adding, removing or
        // reordering a draw there shifts the later values, and the apex computed here no longer
        // matches.
        Rng draws(seed);
        float h = draws.randf_range(0.6f, 1.8f) * 1.4f;
        Vec3 tilt(0);
        tilt.x = draws.randf_range(-0.5f, 0.5f) * 0.2f;
        tilt.y = draws.randf() * eng::TAU * 0.2f;
        tilt.z = draws.randf_range(-0.5f, 0.5f) * 0.2f;
        Vec3 base(0);
        base.x = draws.randf_range(-0.3f, 0.3f);
        base.z = draws.randf_range(-0.3f, 0.3f);
        // The apex sits at 1.1 times the height along the crystal's own axis. The height itself
        // lies between 0.6 * 1.4 = 0.84 and 1.8 * 1.4 = 2.52.
        Vec3 apex = base + eng::basis_from_euler(tilt) * Vec3(0, 1.1f * h, 0);
        Rng rng(seed);
        auto mesh = ProcAssets::crystal_mesh(rng, Vec3(1), 1);
        bool found = false;
        // The whole vertex list is searched, so the test does not depend on where the apex is
        // stored.
        for (const Vec3& p : mesh->surfaces()[0].positions) found |= near(p, apex, 1e-3f);
        EXPECT_TRUE(found) << seed;
        float lean = std::acos(glm::normalize(apex - base).y);
        // The x and z tilts each stay within 0.5 * 0.2 = 0.1 radians, so together they lean the
        // axis by at most about 0.141. The turn about y adds no lean, however large it is.
        EXPECT_LE(lean, 0.1f * std::sqrt(2.0f) + 1e-4f);
    }
}

TEST(ProcAssets, CoralHasFourDepthsAndBudsOnlyAtTheLast) {
    Rng rng(7);
    auto mesh = ProcAssets::coral_mesh(rng);
    const Vec3 coral(0.95f, 0.55f, 0.42f), pale(1, 0.85f, 0.7f), bud(1.0f, 0.8f, 0.55f);
    std::set<std::tuple<float, float, float, float>> colours;
    // The set reduces the mesh to its distinct colours. Floats are compared exactly, so even a
    // rounding difference would show up as an extra entry.
    for (const eng::Vec4& c : mesh->surfaces()[0].colors) colours.insert({c.r, c.g, c.b, c.a});
    std::set<std::tuple<float, float, float, float>> expected;
    for (int k = 0; k < 4; ++k) {
        // Each depth moves a further fifth of the way from coral to pale: at k = 3 the red is 0.95
        // + 0.05 * 0.6 = 0.98. Alpha drops from 1 to 0.75 for the last two depths.
        Vec3 c = coral + (pale - coral) * (0.2f * float(k));
        expected.insert({c.r, c.g, c.b, k >= 2 ? 0.75f : 1.0f});
    }
    // Alpha is written as a subtraction because 1.0f - 0.9f and 0.1f are different floats, and the
    // comparison is exact.
    expected.insert({bud.r, bud.g, bud.b, 1.0f - 0.9f});
    EXPECT_EQ(colours, expected);
}

TEST(ProcAssets, RockSurfaceIsClosed) {
    for (uint64_t seed : {20u, 21u, 22u}) {
        Rng rng(seed);
        auto mesh = ProcAssets::rock_mesh(rng, Vec3(0.5f));
        const auto& s = mesh->surfaces()[0];
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                uint32_t a = s.indices[t + k], b = s.indices[t + (k + 1) % 3];
                if (a == b) continue;  // the poles' degenerate corners
                // The smaller index comes first in the key, so two triangles that run along an
                // edge in opposite directions count towards the same entry.
                edges[{std::min(a, b), std::max(a, b)}]++;
            }
        // An edge inside a closed surface is shared by triangles in pairs, while the rim of a hole
        // would be used once and give an odd count.
        for (const auto& [edge, count] : edges) EXPECT_EQ(count % 2, 0) << seed;
        for (const eng::Vec4& c : s.colors) EXPECT_EQ(c.a, 1.0f);
    }
}

TEST(ProcAssets, GrassBladeIsNineVerticesWithHeightsInUv) {
    auto mesh = ProcAssets::grass_blade_mesh();
    const auto& s = mesh->surfaces()[0];
    ASSERT_EQ(s.positions.size(), 9u);
    EXPECT_TRUE(s.indices.empty());
    // The uv's y is the height as a fraction of the blade's 0.9, running from 0 at the ground to 1
    // at the tip.
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(s.uvs[i].y, s.positions[i].y / 0.9f, 1e-5f);
    // The last vertex is the tip, which leans 0.08 along z.
    EXPECT_EQ(s.positions[8], Vec3(0, 0.9f, 0.08f));
}

TEST(ProcAssets, ScannableVisualsFollowTheirAssetReference) {
    struct Case {
        std::string ref;
        double solid;
        bool light;
        bool floating;
    };
    const Case cases[] = {
        {"proc://crystal", 0.6, true, false},   {"proc://black_salt", 0.5, false, false},
        {"proc://fern", 0.0, false, false},     {"proc://coral", 0.4, false, false},
        {"proc://amber", 0.35, true, false},    {"proc://echo_geode", 0.7, true, false},
        {"proc://monolith", 1.6, true, false},  {"proc://anomaly", 0.0, true, true},
        {"proc://glider", 0.0, false, false},   {"proc://watcher", 0.0, true, false},
        {"proc://jellyfish", 0.0, true, false}, {"proc://unknown", 0.0, false, false},
        {"", 0.0, false, false},
    };
    for (const Case& c : cases) {
        tv::ScannableData record;
        record.asset_ref = c.ref;
        Rng rng(3);
        auto node = ProcAssets::build_scannable(record, rng);
        // The solid value is read for every row, including those that expect 0, whereas the light
        // is checked only for being present or absent.
        EXPECT_DOUBLE_EQ(node->get_meta("solid").get<double>(), c.solid) << c.ref;
        EXPECT_EQ(node->has_meta("light"), c.light) << c.ref;
        EXPECT_EQ(node->find_child("Float") != nullptr, c.floating) << c.ref;
        auto* mesh = node->get_node_as<eng::MeshInstance3D>("Mesh");
        ASSERT_NE(mesh, nullptr) << c.ref;
        ASSERT_NE(mesh->mesh, nullptr) << c.ref;
        // Only direct children that are mesh instances are checked; the cast passes over other
        // kinds of node.
        for (eng::Node* child : node->children())
            if (auto* part = dynamic_cast<eng::MeshInstance3D*>(child))
                EXPECT_EQ(part->min_screen_share, ProcAssets::SCANNABLE_MIN_SCREEN_SHARE) << c.ref << " " << part->name();
    }
}

TEST(ProcAssets, UnknownReferenceGivesTheSmallGreyCluster) {
    tv::ScannableData record;
    record.asset_ref = "proc://nothing";
    // The second generator has the same seed, so the expected cluster can be built directly and
    // compared vertex by vertex.
    Rng rng(1), same(1);
    auto node = ProcAssets::build_scannable(record, rng);
    auto expected = ProcAssets::crystal_mesh(same, Vec3(0.5f, 0.5f, 0.6f), 3, 0.2f, 0.5f);
    auto* mesh = node->get_node_as<eng::MeshInstance3D>("Mesh");
    EXPECT_EQ(mesh->mesh->surfaces()[0].positions, expected->surfaces()[0].positions);
    Vec3 light(0);
    // This fallback carries no light, so whatever get_meta returns for it must fail to convert to
    // a vector.
    EXPECT_FALSE(eng::variant_to_vec3(node->get_meta("light"), light));
}

}  // namespace
