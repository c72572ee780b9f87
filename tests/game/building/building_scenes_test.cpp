/*
 * Checks that the scene paths named by the building records lead to the right classes and that the
 * packaged models can be used. Registration runs before each test, because nodes are created by
 * path through the registry it fills. The tests then go through the records of the inventory, so a
 * newly added record is covered without changing them, apart from the count of base pieces.
 */
#include "game/building/building_scenes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/model_import.h"
#include "engine/core/fs.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "game/building/base_piece.h"
#include "game/building/laboratory.h"
#include "game/discovery/codex_content.h"
#include "game/core/packaged_scenes.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

namespace {

class BuildingScenes : public ::testing::Test {
protected:
    void SetUp() override { tv::register_building_scenes(); }
    tvtest::ExplorationWorld world;
};

TEST_F(BuildingScenes, TheAuditFindsEveryBuildingsSceneInTheRegistry) {
    // SetUp has already registered the scenes, so this second call also shows that repeating it
    // does no harm to the registry.
    tv::register_building_scenes();
    for (const std::string& line : tv::CodexContent::audit())
        EXPECT_EQ(line.find("scène absente"), std::string::npos) << line;
    // A path that does not exist must be denied; otherwise the audit above would pass whatever the
    // records contain.
    EXPECT_FALSE(tv::UpwardHooks::get().scene_exists("scenes/buildings/absente"));
}

TEST_F(BuildingScenes, EachRecordsSceneIsItsClass) {
    for (const auto& record : world.inv->buildings) {
        auto node = tv::instantiate_packaged_scene(record->scene_path);
        ASSERT_TRUE(node) << record->id;
        // Modular records must give a BasePiece and all others a Laboratory, so a new kind of
        // classic building would need its own branch here.
        if (record->is_modular()) EXPECT_NE(dynamic_cast<tv::BasePiece*>(node.get()), nullptr) << record->id;
        else EXPECT_NE(dynamic_cast<tv::Laboratory*>(node.get()), nullptr) << record->id;
    }
}

TEST_F(BuildingScenes, EveryBasePieceModelImports) {
    int pieces = 0;
    for (const auto& record : world.inv->buildings) {
        if (!record->is_modular()) continue;
        ++pieces;
        eng::ModelLoadResult loaded = eng::load_model(eng::fs::res_path(record->model_path));
        ASSERT_TRUE(loaded.ok()) << record->model_path << ": " << loaded.message;
        EXPECT_FALSE(loaded.model->meshes.empty()) << record->model_path;
        auto node = eng::instantiate_model(loaded.model);
        // A model with no shapes would give a piece the player can walk through.
        EXPECT_FALSE(tv::BasePiece::collision_shapes(*node).empty()) << record->model_path;
        if (record->door) {
            // These are the two clip names a door plays when it is opened and closed.
            EXPECT_NE(loaded.model->find_animation("open"), nullptr) << record->model_path;
            EXPECT_NE(loaded.model->find_animation("close"), nullptr) << record->model_path;
        }
    }
    // Keeps the loop from passing on an empty or shortened list.
    EXPECT_EQ(pieces, 14);
}

TEST_F(BuildingScenes, TheLaboratoryIsABuildingWithATurningHologramRing) {
    auto* lab = world.tree.root()->add_new_child<tv::Laboratory>();
    EXPECT_TRUE(lab->is_in_group("building"));
    ASSERT_TRUE(lab->ring);
    EXPECT_FALSE(lab->ring->cast_shadow);
    EXPECT_NE(lab->find_child_of_type<eng::StaticBody3D>(), nullptr);
    EXPECT_EQ(lab->find_child_of_type<eng::Label3D>()->text, "LABORATOIRE");
    for (int i = 0; i < 60; ++i) world.tree.advance(1.0 / 60.0);
    // Reads the laboratory's own clock for the expected angles, so rounding over the sixty frames
    // does not enter the comparison.
    const double t = lab->t;
    EXPECT_NEAR(t, 1.0, 1e-6);
    // Never added to the tree; it only turns the three angles into a basis by the same rules as
    // the ring. At t = 1 they are about 0.072, 0.4 and 0.138.
    tv::Laboratory expected;
    expected.set_rotation({0.15f * float(std::sin(0.5 * t)), 0.4f * float(t), 0.15f * float(std::cos(0.4 * t))});
    // Compares matrices rather than angles, because different sets of angles can describe the same
    // rotation.
    const eng::Mat3 got = lab->ring->basis(), want = expected.basis();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5);
}

}  // namespace
