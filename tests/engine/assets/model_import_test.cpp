/*
 * Writes small models with assimp's exporter, reads them back through load_model and checks the
 * node tree, triangle winding, material and animations. A second test feeds it paths and contents
 * that cannot load, and expects an error kind, a message and no model.
 */
#include <gtest/gtest.h>

#include "engine/assets/model_import.h"
#include "engine/render/material.h"
#include "tests/engine/assets/test_model.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;

// Depth-first search that tests the node before its children and returns the first match, or null.
// Searching by name spares the test from relying on how deep a format places the node. The pointer
// leads into the model's tree, so it is valid only while the model lives.
const ModelNode* find_node(const ModelNode& n, const std::string& name) {
    if (n.name == name) return &n;
    for (auto& c : n.children)
        if (auto* f = find_node(c, name)) return f;
    return nullptr;
}

TEST(ModelImport, OwnGltfGlbAndFbxComeBackAsANodeTreeWithClockwiseMeshes) {
    std::string dir = tvtest::make_temp_dir("models");
    for (auto [file, format] : {std::pair{"door.gltf", "gltf2"}, {"door.glb", "glb2"}, {"door.fbx", "fbxa"}}) {
        std::string path = dir + "/" + file;
        ASSERT_TRUE(tvtest::write_test_model(path, format)) << file;
        ModelLoadResult r = load_model(path);
        ASSERT_TRUE(r.ok()) << r.message;
        const ModelNode* door = find_node(r.model->root, "Door");
        ASSERT_NE(door, nullptr) << file;
        // mesh is an index into the model's mesh list, so it must be checked before it is used
        // below.
        ASSERT_GE(door->mesh, 0);
        const Surface& s = r.model->meshes[door->mesh]->surfaces()[0];
        ASSERT_EQ(s.indices.size(), 6u);
        // Example: the file stores (-1,-1), (1,-1), (1,1), for which the product's z would be -4.
        // With the last two corners swapped on import it is +4, as required.
        for (size_t i = 0; i < s.indices.size(); i += 3) {
            Vec3 a = s.positions[s.indices[i]], b = s.positions[s.indices[i + 1]], c = s.positions[s.indices[i + 2]];
            // Clockwise seen from +z, where the quad faces.
            EXPECT_GT(glm::cross(c - a, b - a).z, 0.0f) << file;
        }
        auto* mat = dynamic_cast<StandardMaterial*>(s.material.get());
        ASSERT_NE(mat, nullptr);
        EXPECT_NEAR(mat->albedo.r, 1.0f, 1e-4f);
        EXPECT_NEAR(mat->albedo.g, 0.0f, 1e-4f);
        const ModelAnimation* open = r.model->find_animation("open");
        ASSERT_NE(open, nullptr) << file;
        EXPECT_NEAR(open->length, 1.0, 1e-3);
        ASSERT_EQ(open->tracks.size(), 1u);
        EXPECT_EQ(open->tracks[0].node, "Door");
        // The last key of "open" holds the full 3 m slide, so positions must come through unscaled
        // in all three formats.
        EXPECT_NEAR(open->tracks[0].positions.back().value.x, 3.0f, 1e-4f);
        EXPECT_NE(r.model->find_animation("close"), nullptr);
        EXPECT_EQ(r.model->find_animation("missing"), nullptr);
    }
}

TEST(ModelImport, MissingFileAndNotASceneAreTold) {
    std::string dir = tvtest::make_temp_dir("bad_models");
    std::string junk = dir + "/junk.glb";
    std::string not_gltf = dir + "/broken.gltf";
    {
        FILE* f = std::fopen(junk.c_str(), "wb");
        std::fputs("this is not a model", f);
        std::fclose(f);
        f = std::fopen(not_gltf.c_str(), "wb");
        // The extension is right but the JSON stops in the middle of a value, so the parser has to
        // give up.
        std::fputs("{\"asset\": {\"version\": ", f);
        std::fclose(f);
    }
    struct Case { std::string path; ModelLoadError error; };
    // A folder counts as missing, just like a path that does not exist; a file that is present but
    // unreadable as a model is NotAScene.
    const Case cases[] = {{dir + "/nothing.glb", ModelLoadError::Missing},
                          {dir, ModelLoadError::Missing},
                          {junk, ModelLoadError::NotAScene},
                          {not_gltf, ModelLoadError::NotAScene}};
    for (const Case& c : cases) {
        ModelLoadResult r = load_model(c.path);
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(r.model, nullptr);
    }
}

}  // namespace
