#include "game/building/building_scenes.h"

#include <gtest/gtest.h>

#include "engine/assets/model_import.h"
#include "engine/core/fs.h"
#include "engine/scene/animation_player.h"
#include "game/building/base_piece.h"
#include "game/building/laboratory.h"
#include "game/discovery/codex_content.h"
#include "game/world/packaged_scenes.h"
#include "tests/game/exploration_fixture.h"

namespace {

class BuildingScenes : public ::testing::Test {
protected:
    void SetUp() override { tv::register_building_scenes(); }
    tvtest::ExplorationWorld world;
};

TEST_F(BuildingScenes, TheAuditFindsEveryBuildingsSceneInTheRegistry) {
    tv::register_building_scenes();
    for (const std::string& line : tv::CodexContent::audit())
        EXPECT_EQ(line.find("scène absente"), std::string::npos) << line;
    EXPECT_FALSE(tv::links().scene_exists("scenes/buildings/absente"));
}

TEST_F(BuildingScenes, EachRecordsSceneIsItsClass) {
    for (const auto& record : world.inv->buildings) {
        auto node = tv::instantiate_packaged_scene(record->scene_path);
        ASSERT_TRUE(node) << record->id;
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
        EXPECT_FALSE(tv::BasePiece::collision_shapes(*node).empty()) << record->model_path;
        if (record->door) {
            EXPECT_NE(loaded.model->find_animation("open"), nullptr) << record->model_path;
            EXPECT_NE(loaded.model->find_animation("close"), nullptr) << record->model_path;
        }
    }
    EXPECT_EQ(pieces, 14);
}

}  // namespace
