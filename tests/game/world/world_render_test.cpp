// Pictures of the generated models and of dressed ground, under test-output/world.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/discovery/scannable_data.h"
#include "game/world/chunk_dressing.h"
#include "game/world/nature_assets.h"
#include "game/models/proc_assets.h"
#include "game/world/terrain.h"
#include "tests/game/world/world_test_support.h"

namespace {

using eng::Vec3;
using tv::ChunkDressing;
using tv::NatureAssets;
using tv::ProcAssets;

// Except for the shader check in the procedural test, nothing here asserts on what is drawn, so a
// broken model or a missing skin shows only to someone who looks at the pictures. Each test hangs
// its nodes under a view from make_view and has to finish with render, which is what writes the
// PNG.
class WorldPictures : public worldtest::WorldView {
protected:
    // One model of the packs at a place, with the skin it would get in a forest.
    void place_model(eng::Node& parent, const std::string& model, const Vec3& at, float scale, int biome) {
        // The seed is the x position in tenths of a metre, so a model keeps its skin from run to
        // run as long as it stays in place: the first model of a 5.5 m gallery stands at x = 2.75
        // and gets seed 27. A float of -1 or less has no defined conversion to uint64_t, so rows
        // must start at x = 0 or beyond.
        eng::Rng rng(uint64_t(at.x * 10));
        auto skin = NatureAssets::material(NatureAssets::skin_for(model, biome, rng));
        for (const auto& part : NatureAssets::parts(model)) {
            auto* node = parent.add_new_child<eng::MeshInstance3D>(model, part.mesh);
            // The part's own transform applies first, then the scale and the move. The offsets
            // between parts therefore grow with the scale, and a model of several parts stays in
            // one piece.
            node->set_transform(eng::Transform3D(eng::basis_scaled(Vec3(scale)), at) * part.xf);
            node->material_override = skin;
        }
    }
    void add_floor(eng::Node& parent, float size) {
        auto* floor = parent.add_new_child<eng::MeshInstance3D>("Floor", eng::plane_mesh(eng::Vec2(size)));
        auto mat = std::make_shared<eng::StandardMaterial>();
        mat->albedo = {0.16f, 0.22f, 0.2f, 1};
        floor->material_override = mat;
    }
    // A row of models along x, each with its own scale, spacing metres apart, height metres high at most.
    void gallery(const std::vector<std::pair<std::string, float>>& models, float spacing, float height, int biome,
                 const std::string& name) {
        float width = spacing * float(models.size());
        // The camera faces the middle of the row and backs off with both its length and the
        // height. For twelve trees 5.5 m apart and a height of 9, width is 66, the eye is at (33,
        // 6.3, 28.26) and it looks at (33, 2.7, 0).
        eng::SubViewport& view = make_view(1280, 480, Vec3(width / 2, height * 0.7f, width * 0.36f + height * 0.5f),
                                           Vec3(width / 2, height * 0.3f, 0));
        add_floor(view, width * 3);
        // The half step puts each model in the middle of its slot, so the row is centred on width
        // / 2, where the camera looks.
        for (size_t i = 0; i < models.size(); ++i)
            place_model(view, models[i].first, Vec3(spacing * (float(i) + 0.5f), 0, 0), models[i].second, biome);
        render(view, name);
    }
};

TEST_F(WorldPictures, FantasyPack) {
    gallery({{"BigTree", 0.9f}, {"BigTree2", 0.9f}, {"Tree", 1}, {"SmallTree", 1.2f}, {"BiggerBush", 1.5f},
             {"BigBush", 1.8f}, {"Bush", 2}, {"Mushroom", 3}, {"Flower", 5}, {"Flower2", 5}, {"Flower3", 5}},
            5.5f, 8, 0, "nature_fantasy");
}

TEST_F(WorldPictures, MegaPack) {
    gallery({{"CommonTree_1", 1}, {"CommonTree_2", 1}, {"CommonTree_3", 1}, {"CommonTree_4", 1}, {"CommonTree_5", 1},
             {"Pine_1", 0.8f}, {"Pine_4", 0.9f}, {"Pine_5", 0.7f}, {"DeadTree_1", 0.7f}, {"DeadTree_3", 0.6f},
             {"DeadTree_4", 0.6f}, {"TwistedTree_3", 0.45f}},
            5.5f, 9, 0, "nature_mega_trees");
    // The small plants get a picture of their own because the camera distance follows the row: 17
    // models at 2.6 m give a width of 44.2 and an eye only 17.4 m away. Both views hang under the
    // same root, but each is rendered by itself.
    gallery({{"Bush_Common", 1.5f}, {"Bush_Common_Flowers", 1.5f}, {"Fern_1", 0.8f}, {"Plant_1_Big", 1.2f},
             {"Plant_7", 1.5f}, {"Clover_1", 5}, {"Mushroom_Common", 5}, {"Mushroom_Laetiporus", 3},
             {"Grass_Common_Short", 4}, {"Grass_Common_Tall", 2}, {"Grass_Wispy_Short", 4}, {"Grass_Wispy_Tall", 2},
             {"Flower_3_Group", 3}, {"Flower_4_Group", 3}, {"Rock_Medium_1", 1}, {"Rock_Medium_2", 1},
             {"Rock_Medium_3", 1}},
            2.6f, 3, 0, "nature_mega_plants");
}

TEST_F(WorldPictures, ProceduralMeshes) {
    eng::SubViewport& view = make_view(1280, 400, Vec3(13, 4.5f, 13), Vec3(13, 1.5f, 0));
    add_floor(view, 80);
    // One generator with a fixed seed runs through the whole list and then through the scannables
    // below. A braced list is evaluated from left to right, so the draws come in a fixed order;
    // adding or moving an entry can change the look of the models after it.
    eng::Rng rng(10);
    const std::vector<std::shared_ptr<eng::Mesh>> meshes = {
        ProcAssets::tree_mesh(rng, 0),
        ProcAssets::tree_mesh(rng, 1),
        ProcAssets::rock_mesh(rng, Vec3(0.3f, 0.28f, 0.34f)),
        ProcAssets::crystal_mesh(rng, Vec3(0.2f, 0.85f, 0.95f), 5, 0.9f, 0.6f),
        ProcAssets::crystal_mesh(rng, Vec3(0.85f, 0.92f, 1.0f), 5, 0.15f),
        ProcAssets::fern_mesh(rng),
        ProcAssets::coral_mesh(rng),
        ProcAssets::amber_mesh(rng),
    };
    for (size_t i = 0; i < meshes.size(); ++i)
        view.add_new_child<eng::MeshInstance3D>("Proc", meshes[i])->set_position(Vec3(1.5f + 3.2f * float(i), 0, 0));
    for (const char* ref : {"proc://echo_geode", "proc://watcher", "proc://glider", "proc://jellyfish"}) {
        // The record carries nothing but asset_ref, so the model has to come from that and the
        // defaults of the other fields.
        tv::ScannableData record;
        record.asset_ref = ref;
        auto visual = ProcAssets::build_scannable(record, rng);
        static float x = 2;
        visual->set_position(Vec3(x, std::string(ref) == "proc://jellyfish" ? 2.5f : 0.0f, -6));
        x += 7;
        view.add_child(std::move(visual));
    }
    render(view, "proc_meshes");
    // Both variants are asked for their compile error, which is empty on success, so a shader
    // fault fails the test instead of just spoiling a picture.
    for (bool wind : {false, true})
        EXPECT_EQ(ProcAssets::vcol_material(wind)->compile_error, "") << "wind " << wind;
}

TEST_F(WorldPictures, DressedChunkInEachBiome) {
    struct Case {
        int biome;
        int64_t seed;
        std::string name;
    };
    // The names tie seed 3 to the fantasy pack and seed 4 to the mega pack, so a seed and its name
    // have to change together.
    const Case cases[] = {
        {0, 3, "dressed_forest_fantasy"}, {1, 3, "dressed_glass_fantasy"}, {2, 3, "dressed_brine_fantasy"},
        {0, 4, "dressed_forest_mega"},    {1, 4, "dressed_glass_mega"},    {2, 4, "dressed_brine_mega"},
    };
    for (const Case& c : cases) {
        // Replacing the root destroys the view of the case before with all its nodes.
        root = std::make_unique<eng::Node>("root");
        worldtest::TestGround ground;
        // This overrides the bands along x. Without it chunk 1, which runs from x = 64 to 128,
        // would be glass in each case.
        ground.only_biome = c.biome;
        ground.seed = c.seed;
        ChunkDressing dressing(ground);
        // Chunk (1, 1) covers 64 to 128 on both axes, so its centre is (96, 96); the eye is 38 m
        // back along z and 16 m up.
        eng::SubViewport& view = make_view(960, 540, Vec3(96, 16, 134), Vec3(96, 0, 96));
        view.add_new_child<eng::MeshInstance3D>("Ground", ground.ground_mesh(1, 1, 1, 1));
        auto* chunk = view.add_new_child<eng::Node3D>("Chunk_1_1");
        dressing.water(1, 1, *chunk);
        dressing.grass(1, 1, *chunk);
        dressing.decor(1, 1, *chunk);
        render(view, c.name);
    }
}

TEST_F(WorldPictures, DressedTerrainChunkInEachBiome) {
    // The local world's sites: forest at the origin, glass at (80, 0), brine and the lake around (-62, 8).
    struct Case {
        int cx, cz;
        int64_t seed;
        std::string name;
    };
    const Case cases[] = {
        {0, -1, 7, "terrain_forest_mega"}, {1, 0, 7, "terrain_glass_mega"}, {-2, 0, 7, "terrain_brine_mega"},
        {0, -1, 3, "terrain_forest_fantasy"}, {1, 0, 3, "terrain_glass_fantasy"}, {-2, 0, 3, "terrain_brine_fantasy"},
    };
    for (const Case& c : cases) {
        root = std::make_unique<eng::Node>("root");
        tv::Terrain terrain;
        terrain.world_seed = c.seed;
        // The biomes are added in the order of BIOME_CODES, so an index into terrain.biomes means
        // the same biome as an index into that list.
        for (std::string_view code : tv::Terrain::BIOME_CODES) {
            std::string text;
            eng::fs::read_text(eng::fs::res_path("resources/biomes/" + std::string(code) + ".json"), text);
            terrain.biomes.push_back(
                std::dynamic_pointer_cast<const tv::BiomeData>(tv::ScannableData::from_variant(eng::parse_json(text))));
        }
        Vec3 centre((float(c.cx) + 0.5f) * 64, 0, (float(c.cz) + 0.5f) * 64);
        // The height is taken from the terrain after x and z are known, so the camera follows
        // hills and hollows. For chunk (1, 0) the centre is x = 96, z = 32.
        centre.y = terrain.raw_height(centre.x, centre.z);
        eng::SubViewport& view = make_view(960, 540, centre + Vec3(0, 18, 44), centre);
        auto dressing = ChunkDressing::for_terrain(terrain, false);
        // The eight neighbours are built and dressed too. The eye is 44 m from the centre of the
        // middle chunk, 12 m past its edge, so one chunk alone would leave bare borders in the
        // picture.
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                int cx = c.cx + dx, cz = c.cz + dz;
                view.add_new_child<eng::MeshInstance3D>("Ground", terrain.build_chunk_mesh(cx, cz));
                auto* chunk = view.add_new_child<eng::Node3D>("Chunk");
                dressing->water(cx, cz, *chunk);
                dressing->grass(cx, cz, *chunk);
                dressing->decor(cx, cz, *chunk);
            }
        render(view, c.name);
    }
}

}  // namespace
