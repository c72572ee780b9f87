/*
 * Dresses chunks with water, grass and decor on a test ground, then inspects the multimesh
 * instances and static bodies that were added to the chunk node. The helpers tell the kinds apart
 * by mesh identity: a mesh drawn in the chunk is compared with the one the dressing shares under a
 * key such as "tree0" or "grass". The order of the children matters as well, since a far form is
 * expected right after the nearer form it replaces. Many tests run with seeds 3 and 4, which
 * select the fantasy and the mega model pack. The last test goes through a ChunkManager on real
 * terrain to show that it dresses chunks with the same generators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/fs.h"
#include "engine/render/mesh_coarse.h"
#include "engine/render/multimesh.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/player/camera_rig.h"
#include "game/world/chunk_dressing.h"
#include "game/world/chunk_manager.h"
#include "game/world/nature_assets.h"
#include "game/world/terrain.h"
#include "tests/game/world/world_test_support.h"
#include "tests/support/test_support.h"

namespace {

using eng::Vec3;
using tv::ChunkDressing;
using worldtest::TestGround;

// The node owns its children, and the two lists only borrow them, in child order. They stay valid
// when a Dressed is moved, because the node itself stays where it is on the heap.
struct Dressed {
    std::unique_ptr<eng::Node> node = std::make_unique<eng::Node>("Chunk");
    std::vector<eng::MultiMeshInstance3D*> multimeshes;
    std::vector<eng::StaticBody3D*> bodies;
};

// Runs the passes on a node of its own, so nothing from another chunk gets into the lists. Without
// grass the result holds just water and decor.
Dressed dress(ChunkDressing& d, int cx, int cz, bool with_grass = true) {
    Dressed out;
    d.water(cx, cz, *out.node);
    if (with_grass) d.grass(cx, cz, *out.node);
    d.decor(cx, cz, *out.node);
    for (const auto& child : out.node->children()) {
        if (auto* mm = dynamic_cast<eng::MultiMeshInstance3D*>(child)) out.multimeshes.push_back(mm);
        if (auto* body = dynamic_cast<eng::StaticBody3D*>(child)) out.bodies.push_back(body);
    }
    return out;
}

// Keeps the positions in instance order and leaves out rotation and scale, so two equal results
// mean the same places in the same order.
std::vector<Vec3> origins(const eng::MultiMeshInstance3D& mm) {
    std::vector<Vec3> out;
    for (int i = 0; i < mm.multimesh->instance_count(); ++i) out.push_back(mm.multimesh->instance_transform(i).origin);
    return out;
}

// Sums over every multimesh that draws this very mesh object, since the instances of one mesh may
// be split over several nodes.
int instances_of(const Dressed& d, const std::shared_ptr<eng::Mesh>& mesh) {
    int n = 0;
    for (auto* mm : d.multimeshes)
        if (mm->multimesh->mesh == mesh) n += mm->multimesh->instance_count();
    return n;
}

// Looks up a mesh the dressing has already built. The maker passed in returns null, so call this
// only after the chunk is dressed; it cannot create a missing mesh.
std::shared_ptr<eng::Mesh> shared(ChunkDressing& d, const std::string& key) {
    return tv::AccessKey::_shared_mesh(d, key, [] { return std::shared_ptr<eng::Mesh>(); });
}

TEST(ChunkDressing, TreesCastTheirShadowFromAStandInOnly) {
    // An empty resource folder leaves no model pack, so the chunk gets the procedural trees, and
    // more of them.
    worldtest::ResRoot root(tvtest::make_temp_dir("empty"));
    TestGround ground;
    ground.only_biome = 0;
    ChunkDressing d(ground);
    Dressed out = dress(d, 2, 2, false);
    for (const char* tree : {"tree0", "tree1"}) {
        eng::MultiMeshInstance3D *seen = nullptr, *stand_in = nullptr;
        for (auto* mm : out.multimeshes) {
            if (mm->multimesh->mesh == shared(d, tree)) seen = mm;
            if (mm->multimesh->mesh == shared(d, std::string(tree) + "_shadow") && mm->shadow_only) stand_in = mm;
        }
        ASSERT_TRUE(seen && stand_in) << tree;
        EXPECT_FALSE(seen->cast_shadow) << tree;
        EXPECT_FALSE(seen->shadow_only) << tree;
        EXPECT_TRUE(stand_in->cast_shadow && stand_in->shadow_only) << tree;
        EXPECT_EQ(origins(*stand_in), origins(*seen)) << tree;
    }
}

TEST(ChunkDressing, PackChoiceWithBothPacks) {
    struct Case {
        int64_t seed;
        std::string pack;
    };
    // The choice is not simply odd or even: 3 and 7 get different packs. The pairs 3 and -3, 4 and
    // -4 agree. INT64_MIN is included because its absolute value does not fit into an int64_t.
    for (Case c : {Case{3, "fantasy"}, Case{4, "mega"}, Case{7, "mega"}, Case{0, "fantasy"}, Case{-3, "fantasy"},
                   Case{-4, "mega"}, Case{INT64_MIN, "mega"}})
        EXPECT_EQ(ChunkDressing::nature_pack(c.seed), c.pack) << c.seed;
}

TEST(ChunkDressing, PackChoiceFallsBackToThePackThatExists) {
    const std::string res = tvtest::res_dir();
    struct Case {
        bool fantasy, mega;
        std::string for3, for4;
    };
    // A single pack serves both seeds, whichever one the seed would have chosen. With neither pack
    // the answer is "fantasy", even though there is nothing to load.
    const Case cases[] = {
        {true, false, "fantasy", "fantasy"},
        {false, true, "mega", "mega"},
        {false, false, "fantasy", "fantasy"},
    };
    for (const Case& c : cases) {
        std::string dir = tvtest::make_temp_dir("packs");
        // One model file in the folder is enough for a pack to count as present.
        if (c.fantasy) {
            eng::fs::make_dirs(dir + "/assets/nature");
            eng::fs::copy_file(res + "/assets/nature/BigTree.fbx", dir + "/assets/nature/BigTree.fbx");
        }
        if (c.mega) {
            eng::fs::make_dirs(dir + "/assets/nature_mega");
            // The .gltf file keeps its geometry in the .bin beside it, so the two are copied
            // together.
            for (const char* ext : {".gltf", ".bin"})
                eng::fs::copy_file(res + "/assets/nature_mega/CommonTree_1" + std::string(ext),
                                   dir + "/assets/nature_mega/CommonTree_1" + ext);
        }
        worldtest::ResRoot root(dir);
        EXPECT_EQ(ChunkDressing::nature_pack(3), c.for3);
        EXPECT_EQ(ChunkDressing::nature_pack(4), c.for4);
    }
}

TEST(ChunkDressing, WithoutPacksNoModelIsPlacedAndSixTreesAreTried) {
    worldtest::ResRoot root(tvtest::make_temp_dir("empty"));
    TestGround ground;
    ground.only_biome = 0;
    ChunkDressing d(ground);
    eng::Node chunk("Chunk");
    // False means no model was placed, and then the node must be left without children as well.
    EXPECT_FALSE(tv::AccessKey::_nature(d, 2, 2, chunk));
    EXPECT_TRUE(chunk.children().empty());
    Dressed out = dress(d, 2, 2, false);
    // The far form draws the shadow mesh, not this one, so each tree is counted once.
    const int trees = instances_of(out, shared(d, "tree0"));
    EXPECT_GT(trees, 3);  // more than the three tried when models exist
    EXPECT_LE(trees, 6);
    // Models carry their skin as a material override; procedural shapes have none.
    for (auto* mm : out.multimeshes) EXPECT_EQ(mm->material_override, nullptr);
}

TEST(ChunkDressing, DressingTwiceGivesTheSamePlacements) {
    for (int64_t seed : {3, 4}) {
        TestGround ground;
        ground.seed = seed;
        // Two separate dressings, so equal results cannot come from state that the first run left
        // behind.
        ChunkDressing first(ground), second(ground);
        Dressed a = dress(first, 1, -1), b = dress(second, 1, -1);
        // Sizes are asserted before the loop because it uses one index for both lists.
        ASSERT_EQ(a.multimeshes.size(), b.multimeshes.size());
        ASSERT_FALSE(a.multimeshes.empty());
        for (size_t i = 0; i < a.multimeshes.size(); ++i) {
            const auto& ma = *a.multimeshes[i]->multimesh;
            const auto& mb = *b.multimeshes[i]->multimesh;
            ASSERT_EQ(ma.instance_count(), mb.instance_count());
            // Compares whole transforms exactly, so rotation and scale have to repeat too, not
            // just the position.
            for (int k = 0; k < ma.instance_count(); ++k) EXPECT_EQ(ma.instance_transform(k), mb.instance_transform(k));
        }
        ASSERT_EQ(a.bodies.size(), b.bodies.size());
        for (size_t i = 0; i < a.bodies.size(); ++i) EXPECT_EQ(a.bodies[i]->position(), b.bodies[i]->position());
    }
}

TEST(ChunkDressing, NothingButGrassWithinSixMetresOfTheOrigin) {
    for (int64_t seed : {3, 4}) {
        TestGround ground;
        ground.seed = seed;
        ground.only_biome = 0;
        ChunkDressing d(ground);
        // The origin is the corner where these four chunks meet, so the clear circle covers a
        // quarter of each.
        for (auto [cx, cz] : {std::pair{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}) {
            Dressed out = dress(d, cx, cz);
            for (auto* mm : out.multimeshes) {
                if (mm->multimesh->mesh == shared(d, "grass")) continue;
                // The distance is measured on the ground plane without height. The small allowance
                // is for float rounding.
                for (const Vec3& p : origins(*mm)) EXPECT_GE(std::hypot(p.x, p.z), 6.0f - 1e-3f);
            }
            for (auto* body : out.bodies) EXPECT_GE(std::hypot(body->position().x, body->position().z), 6.0f - 1e-3f);
        }
    }
}

TEST(ChunkDressing, PlacementsKeepTheirHeightAndSlopeRules) {
    TestGround ground;
    ground.seed = 4;
    ChunkDressing d(ground);
    // Chunks west of x = -40 are brine around the lake, the others forest and glass.
    for (auto [cx, cz] : {std::pair{-2, 0}, {-1, 0}, {0, 1}, {1, 0}}) {
        Dressed out = dress(d, cx, cz);
        for (auto* mm : out.multimeshes) {
            const auto& mesh = mm->multimesh->mesh;
            bool grass = mesh == shared(d, "grass");
            bool low = grass || mesh == shared(d, "rock0") || mesh == shared(d, "rock1") ||
                       mesh == shared(d, "rock2") || mesh == shared(d, "crystal0") || mesh == shared(d, "crystal1") ||
                       mesh == shared(d, "crystal2");
            if (grass) {
                EXPECT_FALSE(mm->cast_shadow);
            }
            for (const Vec3& p : origins(*mm)) {
                if (grass) {
                    // Grass is held to its own placed height and to the slope of the ground, while
                    // the branch below looks at the ground under the thing.
                    EXPECT_GE(p.y, ChunkDressing::LAKE_LEVEL + 0.3f);
                    EXPECT_LE(ground.slope_at(p.x, p.z), 0.6f);
                } else if (!low) {
                    EXPECT_GE(ground.height_at(p.x, p.z), ChunkDressing::LAKE_LEVEL + 0.4f);
                }
                // The lowest height allowed is -20 - 0.55 = -20.55.
                EXPECT_GE(p.y, -20.0f - 2.2f * 0.25f);
            }
        }
    }
}

TEST(ChunkDressing, GrassCountsPerChunk) {
    struct Case {
        int biome;
        bool mobile;
        int blades;
    };
    // On ground of a single biome the count is exact: 1100 blades, 450 on mobile, and in biome 2
    // neither blades nor groups.
    for (Case c : {Case{0, false, 1100}, Case{0, true, 450}, Case{2, false, 0}}) {
        TestGround ground;
        ground.only_biome = c.biome;
        ChunkDressing d(ground, c.mobile);
        eng::Node chunk("Chunk");
        d.grass(1, 1, chunk);
        int blades = 0;
        for (const auto& child : chunk.children())
            blades += static_cast<eng::MultiMeshInstance3D*>(child)->multimesh->instance_count();
        EXPECT_EQ(blades, c.blades);
        // One group per quarter of the chunk that has blades, each holding only its own.
        EXPECT_EQ(chunk.children().size(), c.blades ? 4u : 0u);
        for (const auto& child : chunk.children()) {
            std::vector<Vec3> at = origins(*static_cast<eng::MultiMeshInstance3D*>(child));
            // Works out the grid cell of a world position, with floor so that cells keep their
            // size across zero. Each blade must share the cell of its group's first blade; an
            // empty group would skip the loop, so front() is never called on one.
            auto cell = [](const Vec3& p) {
                return std::pair{int(std::floor(p.x / ChunkDressing::SMALL_CELL)),
                                 int(std::floor(p.z / ChunkDressing::SMALL_CELL))};
            };
            for (const Vec3& p : at) EXPECT_EQ(cell(p), cell(at.front()));
        }
    }
}

TEST(ChunkDressing, DecorInstanceCountsStayWithinTheirTries) {
    TestGround ground;
    ground.seed = 3;
    ChunkDressing d(ground);
    Dressed out = dress(d, 0, 1);
    // With models present three places are tried for this tree. A try can fail on the ground
    // rules, so the counts here are upper limits, not exact numbers.
    EXPECT_LE(instances_of(out, shared(d, "tree0")), 3);
    EXPECT_LE(instances_of(out, shared(d, "tree1")), 4);
    for (int v = 0; v < 3; ++v) EXPECT_LE(instances_of(out, shared(d, "rock" + std::to_string(v))), 5);
    for (int r = 0; r < 3; ++r)
        EXPECT_LE(instances_of(out, shared(d, "crystal" + std::to_string(r))), ChunkDressing::CRYSTAL_TABLE[r].tries);
    int procedural_trees = instances_of(out, shared(d, "tree0")) + instances_of(out, shared(d, "tree1"));
    // Each procedural tree needs a body to bump into. Other decor may bring bodies as well, hence
    // at least and not equal.
    EXPECT_GE(int(out.bodies.size()), procedural_trees);
    for (auto* body : out.bodies) EXPECT_EQ(body->children().size(), 1u);
    // Forest models of the fantasy pack, drawn with their skins.
    bool skinned = false;
    for (auto* mm : out.multimeshes) skinned |= mm->material_override != nullptr;
    EXPECT_TRUE(skinned);
}

// Grass is cut at SMALL_RANGE, the models without a trunk at SMALL_FAR_RANGE, rocks and crystals at
// DECOR_RANGE, trees at FAR_RANGE and trunked models at MODEL_FAR_RANGE, where far forms take over
// (see the next tests); the
// trees' shadow stand-ins never. The ranges lie well past the farthest point the view on foot shows
// (the top edge of the rig's view at its farthest zoom, over flat ground), so it never changes.
TEST(ChunkDressing, OnlySmallThingsHaveAVisibilityRangeAndItLiesPastTheViewOnFoot) {
    using tv::CameraRig;
    // PITCH is negative when the camera looks down, so it is negated here. The height is that of
    // the camera at its farthest zoom, over flat ground.
    const float height = CameraRig::MAX_DISTANCE * std::sin(-CameraRig::PITCH) + CameraRig::TRAIL_HEIGHT;
    // Angle of the upper edge of the view below the horizon. It has to stay positive, that is,
    // half the field of view must be smaller than the downward pitch; otherwise the edge never
    // meets the ground and reach means nothing.
    const float top_edge_down = -CameraRig::PITCH - eng::deg_to_rad(CameraRig::FOV * 0.5f);
    // Slant distance from the camera to where the upper edge meets the ground. If that edge
    // pointed 30 degrees down, the sine would be 0.5 and the reach twice the height.
    const float reach = height / std::sin(top_edge_down);
    EXPECT_GT(ChunkDressing::SMALL_RANGE, 1.5f * reach);
    EXPECT_GT(ChunkDressing::DECOR_RANGE, ChunkDressing::SMALL_RANGE);
    EXPECT_GT(ChunkDressing::FAR_RANGE, ChunkDressing::SMALL_RANGE);
    EXPECT_GT(ChunkDressing::MODEL_FAR_RANGE, reach);
    EXPECT_GT(ChunkDressing::IMPOSTOR_RANGE, ChunkDressing::MODEL_FAR_RANGE);
    EXPECT_GT(ChunkDressing::SMALL_FAR_RANGE, reach);  // the view on foot never shows a model's far form
    for (int64_t seed : {3, 4}) {  // the fantasy pack, the mega pack
        TestGround ground;
        ground.seed = seed;
        ChunkDressing d(ground);
        std::vector<Dressed> chunks;
        // Several chunks are dressed so that enough kinds of decor turn up to be checked.
        for (int cx = 0; cx < 3; ++cx) chunks.push_back(dress(d, cx, 1));
        // Filled after dressing, when the shared meshes exist. It maps each near mesh to the
        // distance where it stops being drawn; 0 stands for no end.
        std::map<const eng::Mesh*, float> expected{{shared(d, "grass").get(), ChunkDressing::SMALL_RANGE}};
        std::set<const eng::Mesh*> model_parts;
        for (const char* tree : {"tree0", "tree1"}) expected[shared(d, tree).get()] = ChunkDressing::FAR_RANGE;
        for (const char* tree : {"tree0_shadow", "tree1_shadow"}) expected[shared(d, tree).get()] = 0;
        for (const char* decor : {"rock0", "rock1", "rock2", "crystal0", "crystal1", "crystal2"})
            expected[shared(d, decor).get()] = ChunkDressing::DECOR_RANGE;
        for (const auto* table : {&ChunkDressing::NATURE_TABLE, &ChunkDressing::MEGA_TABLE})
            for (const ChunkDressing::NatureRow& row : *table)
                for (const auto& part : tv::NatureAssets::parts(std::string(row.model))) {
                    // A trunk radius above zero marks a trunked model, which is drawn farther than
                    // one without. The lookup relies on parts() handing out the same mesh objects
                    // that the dressing drew.
                    expected[part.mesh.get()] =
                        row.trunk > 0 ? ChunkDressing::MODEL_FAR_RANGE : ChunkDressing::SMALL_FAR_RANGE;
                    model_parts.insert(part.mesh.get());
                }
        int models = 0;
        for (const Dressed& out : chunks) {
            for (auto* mm : out.multimeshes) {
                // Far forms begin at a distance and are covered by the next two tests. They can
                // reuse a mesh from the map, such as a tree's shadow mesh, with another range.
                if (mm->visibility_range_begin > 0) continue;  // a far form
                auto it = expected.find(mm->multimesh->mesh.get());
                // A new kind of decor fails here until its range is entered in the map above.
                ASSERT_NE(it, expected.end()) << "seed " << seed << ": a mesh of no known kind";
                EXPECT_EQ(mm->visibility_range, it->second) << "seed " << seed;
                models += int(model_parts.count(it->first));
            }
        }
        // Guards against passing without a single model having been placed.
        EXPECT_GT(models, 0) << "seed " << seed;
    }
}

// Tells impostors by a shader material that is placed by the camera. With no override, or one of
// another type, the cast gives null and the answer is false.
bool is_impostor(const eng::MultiMeshInstance3D& mm) {
    auto* m = dynamic_cast<const eng::ShaderMaterial*>(mm.material_override.get());
    return m && m->camera_placed;
}

// Every tree drawn near is followed by its far form from FAR_RANGE on, and every trunked model part
// from MODEL_FAR_RANGE on, at the same placements and with the same skin: the glowing trees their
// shadow stand-in (which keeps casting alone, with no end), a model part a coarse copy that casts as
// the part does, up to IMPOSTOR_RANGE.
// Over a few chunks the coarse copies draw under 60 % of the triangles. Nothing else has a coarse form.
TEST(ChunkDressing, TreesAndModelsTurnToAFarFormBeyondTheirSwitch) {
    for (int64_t seed : {3, 4}) {  // the fantasy pack, the mega pack
        TestGround ground;
        ground.seed = seed;
        ChunkDressing d(ground);
        long near_triangles = 0, far_triangles = 0;
        int model_far_forms = 0;
        for (int cx = 0; cx < 3; ++cx) {
            Dressed out = dress(d, cx, 1);
            const std::set<const eng::Mesh*> stand_ins{shared(d, "tree0_shadow").get(),
                                                       shared(d, "tree1_shadow").get()};
            // Impostors are taken out so that a near form and its coarse form stand side by side;
            // the next test covers them.
            std::vector<eng::MultiMeshInstance3D*> list;
            for (auto* mm : out.multimeshes)
                if (!is_impostor(*mm)) list.push_back(mm);
            for (size_t i = 0; i < list.size(); ++i) {
                const bool far = list[i]->visibility_range_begin > 0;
                // A near form switches if it is drawn from 0 to some distance and its neighbour
                // begins exactly there. Grass, for example, ends at a distance too, but the next
                // node does not start at that distance, so it is passed over.
                const bool switches = list[i]->visibility_range_begin == 0 && list[i]->visibility_range > 0 &&
                                      i + 1 < list.size() &&
                                      list[i + 1]->visibility_range_begin == list[i]->visibility_range;
                if (far) {
                    ASSERT_GT(i, 0u);
                    // Looks back from each far form, so one that was added out of order or left a
                    // gap in distance is caught even though the check for a switch would miss it.
                    EXPECT_EQ(list[i - 1]->visibility_range, list[i]->visibility_range_begin)
                        << "seed " << seed << ": a far form must follow its near form";
                }
                if (!switches) continue;
                const eng::MultiMeshInstance3D &fine = *list[i], &coarse = *list[i + 1];
                // Decides which pair of ranges applies: a tree turns to its shadow mesh at
                // FAR_RANGE and keeps it without end, a model part turns to a coarse copy that
                // ends at IMPOSTOR_RANGE.
                const bool stand_in = stand_ins.count(coarse.multimesh->mesh.get()) > 0;
                EXPECT_EQ(coarse.visibility_range_begin, stand_in ? ChunkDressing::FAR_RANGE : ChunkDressing::MODEL_FAR_RANGE)
                    << "seed " << seed;
                EXPECT_EQ(coarse.visibility_range, stand_in ? 0.0f : ChunkDressing::IMPOSTOR_RANGE) << "seed " << seed;
                EXPECT_EQ(origins(coarse), origins(fine)) << "seed " << seed;
                // The same material object, not just a similar one, so the skin does not change at
                // the switch.
                EXPECT_EQ(coarse.material_override, fine.material_override) << "seed " << seed;
                EXPECT_FALSE(coarse.shadow_only) << "seed " << seed;
                EXPECT_EQ(coarse.cast_shadow, fine.cast_shadow) << "seed " << seed;
                const long n_fine = eng::mesh_triangles(*fine.multimesh->mesh);
                const long n_coarse = eng::mesh_triangles(*coarse.multimesh->mesh);
                // Equality is allowed, since a mesh may be too simple to be reduced; the saving is
                // judged over the whole sum below.
                EXPECT_LE(n_coarse, n_fine) << "seed " << seed;
                // Weighted by the number of instances, so the sums reflect what is drawn and not
                // just the size of the meshes.
                near_triangles += n_fine * fine.multimesh->instance_count();
                far_triangles += n_coarse * coarse.multimesh->instance_count();
                model_far_forms += !stand_in;
            }
        }
        EXPECT_GT(model_far_forms, 0) << "seed " << seed;
        // Whole-number form of far / near < 0.6. With 1000 near triangles, 590 far ones pass (2950
        // < 3000) and 600 do not (3000 < 3000).
        EXPECT_LT(far_triangles * 5, near_triangles * 3) << "seed " << seed << ": " << far_triangles << " of " << near_triangles;
    }
}

// Past the coarse copies a trunked model is one camera-facing impostor per placement, with no end,
// and a model without a trunk turns to its impostor at SMALL_FAR_RANGE up to SMALL_RANGE: two
// triangles a placement, at the placements of the forms before it, casting no shadow (the sun's
// shadow ends nearer).
TEST(ChunkDressing, FarModelsAreImpostorsAtTheirPlacements) {
    for (int64_t seed : {3, 4}) {  // the fantasy pack, the mega pack
        TestGround ground;
        ground.seed = seed;
        ChunkDressing d(ground);
        int trunked = 0, small = 0;
        for (int cx = 0; cx < 3; ++cx) {
            Dressed out = dress(d, cx, 1);
            // The full list is used here, because an impostor is checked against the node directly
            // before it.
            const auto& list = out.multimeshes;
            for (size_t i = 0; i < list.size(); ++i) {
                if (!is_impostor(*list[i])) continue;
                const eng::MultiMeshInstance3D& imp = *list[i];
                // Beginning at IMPOSTOR_RANGE marks the impostor of a trunked model. Any other
                // must belong to a model without a trunk and begin at SMALL_FAR_RANGE, which the
                // next check enforces.
                const bool far_ring = imp.visibility_range_begin == ChunkDressing::IMPOSTOR_RANGE;
                EXPECT_EQ(imp.visibility_range_begin, far_ring ? ChunkDressing::IMPOSTOR_RANGE : ChunkDressing::SMALL_FAR_RANGE)
                    << "seed " << seed;
                EXPECT_EQ(imp.visibility_range, far_ring ? 0.0f : ChunkDressing::SMALL_RANGE) << "seed " << seed;
                EXPECT_FALSE(imp.cast_shadow) << "seed " << seed;
                EXPECT_EQ(eng::mesh_triangles(*imp.multimesh->mesh), 2) << "seed " << seed;
                // The quad is placed by the camera, so the extent of its flat mesh does not
                // describe where it is drawn; a box of its own has to be set.
                EXPECT_NE(imp.custom_aabb_min, imp.custom_aabb_max) << "seed " << seed;
                // The form just before is the model's last part, drawn once per placement.
                ASSERT_GT(i, 0u);
                // Its end must equal the impostor's beginning, or the model would vanish for a
                // stretch or be drawn twice.
                const eng::MultiMeshInstance3D& before = *list[i - 1];
                EXPECT_FALSE(is_impostor(before)) << "seed " << seed;
                EXPECT_EQ(before.visibility_range, far_ring ? ChunkDressing::IMPOSTOR_RANGE : ChunkDressing::SMALL_FAR_RANGE)
                    << "seed " << seed;
                // Asserted, because the loop below reads both multimeshes with one index.
                ASSERT_EQ(imp.multimesh->instance_count(), before.multimesh->instance_count()) << "seed " << seed;
                for (int k = 0; k < imp.multimesh->instance_count(); ++k)
                    EXPECT_LT(glm::distance(imp.multimesh->instance_transform(k).origin,
                                            before.multimesh->instance_transform(k).origin), 20.0f)
                        << "seed " << seed;
                (far_ring ? trunked : small) += 1;
            }
        }
        // Both kinds must have turned up, or the checks above would have passed on nothing.
        EXPECT_GT(trunked, 0) << "seed " << seed;
        EXPECT_GT(small, 0) << "seed " << seed;
    }
}

TEST(ChunkDressing, WaterOnlyWhereTheGroundDipsBelowTheLake) {
    TestGround ground;
    ChunkDressing d(ground);
    eng::Node lake("Lake"), dry("Dry");
    eng::Node3D* water = d.water(-2, 0, lake);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->name(), "Brine");
    // The sheet is centred on its chunk at lake level: (-2 + 0.5) * 64 = -96 and (0 + 0.5) * 64 =
    // 32.
    EXPECT_EQ(water->position(), Vec3(-96, ChunkDressing::LAKE_LEVEL, 32));
    EXPECT_FALSE(static_cast<eng::MeshInstance3D*>(water)->cast_shadow);
    // Ground above the lake yields null, and the node is left untouched.
    EXPECT_EQ(d.water(1, 1, dry), nullptr);
    EXPECT_TRUE(dry.children().empty());
}

TEST(ChunkDressing, ChunkGeneratorSeeds) {
    TestGround ground;
    struct Case {
        int64_t seed;
        int cx, cz;
        uint64_t salt;
    };
    for (Case c : {Case{7, 0, 0, 1}, Case{7, -3, 5, 2}, Case{-1337, 12, -40, 7}}) {
        ground.seed = c.seed;
        ChunkDressing d(ground);
        // Spells out the seed mixing on its own, so a changed constant or order fails here instead
        // of quietly moving everything placed in existing worlds. For seed 7, chunk (0, 0) and
        // salt 1 it is 516992651 ^ 2654435761 = 2162677562.
        int64_t mixed = (c.seed * 73856093) ^ (int64_t(c.cx) * 19349663) ^ (int64_t(c.cz) * 83492791) ^
                        int64_t(c.salt * 2654435761ull);
        // Keeps the low 31 bits, so a negative mix also gives a seed from 0 to 2147483647. The
        // example above becomes 15193914.
        eng::Rng expected(uint64_t(mixed & 2147483647));
        EXPECT_EQ(tv::AccessKey::_rng(d, c.cx, c.cz, c.salt).state(), expected.state());
    }
}

TEST(ChunkDressing, StandsOnTheTerrainAndUsesTheManagersGenerators) {
    tv::Terrain terrain;
    tv::ChunkManager manager;
    // Only the terrain is handed over; the manager comes up with its dressing by itself, as the
    // check for null further down shows.
    manager.terrain = &terrain;
    for (auto [cx, cz] : {std::pair{1, 0}, {-2, 0}, {0, -1}}) {
        terrain.build_chunk_mesh(cx, cz);
        tv::ChunkManager::Chunk chunk;
        chunk.cx = cx;
        chunk.cz = cz;
        auto node = std::make_unique<eng::Node3D>("Chunk");
        // The chunk merely borrows the node, which is owned by the local pointer and has to
        // outlive the passes below.
        chunk.node = node.get();
        tv::AccessKey::_grass(manager, chunk);
        tv::AccessKey::_decor(manager, chunk);
        ASSERT_NE(manager.dressing, nullptr);
        // Grass, decor and nature each draw from a generator of their own. For each salt the
        // manager's must start in the same state as the dressing's, or the two would place things
        // differently.
        for (uint64_t salt : {ChunkDressing::SALT_GRASS, ChunkDressing::SALT_DECOR, ChunkDressing::SALT_NATURE})
            EXPECT_EQ(tv::AccessKey::_rng(manager, chunk, int64_t(salt)).state(),
                      tv::AccessKey::_rng(*manager.dressing, cx, cz, salt).state());
        auto grass = shared(*manager.dressing, "grass");
        int blades = 0;
        for (eng::Node* child : node->children()) {
            auto* mm = dynamic_cast<eng::MultiMeshInstance3D*>(child);
            if (!mm || mm->multimesh->mesh != grass) continue;
            for (const Vec3& p : origins(*mm)) {
                // Blades stand on the terrain surface itself, within a tenth of a millimetre.
                EXPECT_NEAR(p.y, terrain.height_at(p.x, p.z), 1e-4f);
                tv::Terrain::Weights w = terrain.weights_fast(p.x, p.z);
                // The second weight counts for only 15 %, so a spot with weights 0 and 1 there
                // gives 0.15 and may still carry grass. The sum is zero only where both weights
                // are.
                EXPECT_GT(w[0] + 0.15f * w[1], 0.0f);  // none in pure brine
                ++blades;
            }
        }
        if (cx == 0) {
            EXPECT_GT(blades, 500);  // forest
        }
    }
    EXPECT_EQ(tv::ChunkManager::nature_pack(terrain.world_seed), "mega");
}

}  // namespace
