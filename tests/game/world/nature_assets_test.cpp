/*
 * Checks the packaged nature models and their skins against the real asset packs. One group of
 * tests loads the model files directly and looks for meshes, materials and textures; the other
 * asks NatureAssets for parts, materials and skins by model name. Skin choice takes its random
 * generator from the caller, so the tests seed it themselves and compare its state. The last test
 * builds a small pack in a temporary folder, where both formats offer the same name.
 */
#include <gtest/gtest.h>

#include "engine/assets/model_import.h"
#include "engine/core/fs.h"
#include "game/world/chunk_dressing.h"
#include "game/world/nature_assets.h"
#include "tests/game/world/world_test_support.h"
#include "tests/support/test_support.h"

namespace {

using tv::ChunkDressing;
using tv::NatureAssets;

// The eleven names loaded through fbx_path. The import test counts them, so a name added here must
// also raise its expected total.
const std::vector<std::string> FANTASY_MODELS = {"BigTree",    "BigTree2", "Tree",    "SmallTree",
                                                 "Bush",       "BigBush",  "BiggerBush", "Flower",
                                                 "Flower2",    "Flower3",  "Mushroom"};

// Collects each model name of MEGA_TABLE once, in order of first appearance, because several rows
// may name the same model and it needs importing only once.
std::vector<std::string> mega_models() {
    std::vector<std::string> names;
    for (const auto& row : ChunkDressing::MEGA_TABLE)
        if (std::find(names.begin(), names.end(), row.model) == names.end()) names.emplace_back(row.model);
    return names;
}

// One surface with an albedo texture is enough. Surfaces without a material, or with one that is
// not a StandardMaterial, are passed over, since dynamic_cast gives null for both.
bool has_texture(const eng::ModelData& model) {
    for (const auto& mesh : model.meshes)
        for (const auto& s : mesh->surfaces())
            if (auto* m = dynamic_cast<eng::StandardMaterial*>(s.material.get()); m && m->albedo_texture) return true;
    return false;
}

TEST(NatureAssets, EveryPackagedModelImportsWithMeshesMaterialsAndTextures) {
    std::vector<std::string> paths;
    for (const auto& name : FANTASY_MODELS) paths.push_back(NatureAssets::fbx_path(name));
    for (const auto& name : mega_models()) paths.push_back(NatureAssets::gltf_path(name));
    EXPECT_EQ(paths.size(), 11u + 29u);
    for (const std::string& path : paths) {
        eng::ModelLoadResult r = eng::load_model(path);
        // Stops the test here on failure, because the lines below dereference r.model.
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_FALSE(r.model->meshes.empty()) << path;
        for (const auto& mesh : r.model->meshes) EXPECT_NE(mesh->surfaces()[0].material, nullptr) << path;
        EXPECT_TRUE(has_texture(*r.model)) << path;
    }
}

TEST(NatureAssets, ModelsFoundAndMissing) {
    struct Case {
        std::string model;
        bool available;
    };
    const Case cases[] = {
        {"BigTree", true}, {"Mushroom", true}, {"CommonTree_1", true}, {"Rock_Medium_3", true},
        {"NoSuchTree", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NatureAssets::available(c.model), c.available) << c.model;
        // An unavailable model, the empty name included, must give an empty part list.
        EXPECT_EQ(NatureAssets::parts(c.model).empty(), !c.available) << c.model;
    }
}

TEST(NatureAssets, SkinMaterialsAreMadeOncePerTextureAndTint) {
    auto tree = NatureAssets::material("Tree3");
    ASSERT_NE(tree, nullptr);
    // The pointers are compared, so a second request has to return the same object and not an
    // equal copy. A different tint, further down, has to give a different object.
    EXPECT_EQ(NatureAssets::material("Tree3"), tree);
    auto* standard = dynamic_cast<eng::StandardMaterial*>(tree.get());
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(standard->albedo_texture, nullptr);
    EXPECT_EQ(standard->cull_mode, eng::CullMode::Disabled);
    EXPECT_FLOAT_EQ(standard->roughness, 0.95f);
    EXPECT_NE(NatureAssets::material("Tree3", eng::Color::hex("#ff8080")), tree);
    EXPECT_EQ(NatureAssets::material("NoSuchSkin"), nullptr);
    EXPECT_EQ(NatureAssets::material(""), nullptr);
}

TEST(NatureAssets, SkinChoice) {
    struct Case {
        std::string model;
        int biome;
        std::string fixed;  // "" = drawn from the biome's skins
        bool draws;
    };
    const Case cases[] = {
        {"CommonTree_1", 0, "", false}, {"Flower", 1, "Flower", false}, {"Flower3", 0, "Flower3", false},
        {"Mushroom", 2, "Mushroom", false}, {"BigTree", 0, "", true}, {"Bush", 7, "", true}, {"Tree", -2, "", true},
    };
    for (const Case& c : cases) {
        // Two generators with the same seed must lead to the same skin. Comparing a's state with a
        // fresh Rng(11) then shows whether a number was drawn at all.
        eng::Rng a(11), b(11);
        std::string skin = NatureAssets::skin_for(c.model, c.biome, a);
        EXPECT_EQ(NatureAssets::skin_for(c.model, c.biome, b), skin) << c.model;
        EXPECT_EQ(a.state() != eng::Rng(11).state(), c.draws) << c.model;
        if (!c.draws) {
            EXPECT_EQ(skin, c.fixed) << c.model;
            continue;
        }
        // Repeats the expected clamping of the biome: 7 picks from the skins of biome 2, and -2
        // from those of biome 0.
        const auto& skins = NatureAssets::BIOME_SKINS[size_t(std::clamp(c.biome, 0, 2))];
        EXPECT_NE(std::find(skins.begin(), skins.end(), skin), skins.end()) << c.model << " " << skin;
    }
}

TEST(NatureAssets, GltfModelKeepsItsOwnMaterial) {
    const auto& parts = NatureAssets::parts("CommonTree_1");
    ASSERT_FALSE(parts.empty());
    EXPECT_NE(parts[0].mesh->surfaces()[0].material, nullptr);
}

TEST(NatureAssets, GltfWinsOverFbxOfTheSameName) {
    std::string dir = tvtest::make_temp_dir("packs");
    const std::string res = tvtest::res_dir();
    eng::fs::make_dirs(dir + "/assets/nature");
    eng::fs::make_dirs(dir + "/assets/nature_mega");
    // The mushroom is stored under the pine's name, so Pine_1 exists as both FBX and glTF and the
    // lookup has to choose between them.
    eng::fs::copy_file(res + "/assets/nature/Mushroom.fbx", dir + "/assets/nature/Pine_1.fbx");
    eng::fs::copy_file(res + "/assets/nature_mega/Pine_1.gltf", dir + "/assets/nature_mega/Pine_1.gltf");
    eng::fs::copy_file(res + "/assets/nature_mega/Pine_1.bin", dir + "/assets/nature_mega/Pine_1.bin");
    worldtest::ResRoot root(dir);
    eng::ModelLoadResult pine = eng::load_model(dir + "/assets/nature_mega/Pine_1.gltf");
    ASSERT_TRUE(pine.ok());
    EXPECT_EQ(NatureAssets::parts("Pine_1").size(), pine.model->meshes.size());
    eng::Rng rng(1);
    // An empty skin name is the expected answer for a glTF model, as for CommonTree_1 in the skin
    // table above.
    EXPECT_EQ(NatureAssets::skin_for("Pine_1", 0, rng), "");
}

}  // namespace
