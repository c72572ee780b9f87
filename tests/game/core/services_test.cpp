/*
 * Checks the table of service slots, then what starting them leaves on a scene tree. The first
 * test reads only the names and compares positions; the second starts the services with a made-up
 * command line and checks that the game and save accessors return the very nodes found by name
 * under the root, in the same relative order as their slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/services.h"

namespace {

TEST(ServicesTest, TwelveServicesInStartUpOrder) {
    std::vector<std::string> names;
    for (auto& slot : tv::service_slots()) names.push_back(slot.name);
    ASSERT_EQ(names.size(), 12u);
    // A name that is not in the list gives 12, one past the last index, so a renamed service in
    // the middle of the chain fails the comparison with its successor.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // The order that the start-up relies on.
    const std::vector<std::string> chain = {"UpdateManager", "GameManager", "SaveManager", "DiscoveryManager",
                                            "InventoryManager", "NetworkManager", "UniverseManager"};
    for (size_t i = 0; i + 1 < chain.size(); ++i) EXPECT_LT(at(chain[i]), at(chain[i + 1])) << chain[i];
    EXPECT_EQ(at("UpdateManager"), 0);
}

TEST(ServicesTest, StartCreatesServicesUnderTheRoot) {
    eng::SceneTree tree;
    char prog[] = "tessaroven", touch[] = "--tv-touch", test[] = "--tv-test";
    char* argv[] = {prog, touch, test};
    tv::start_services(tree, tv::user_args_from(3, argv));
    ASSERT_TRUE(tv::GameManager::get());
    ASSERT_TRUE(tv::SaveManager::get());
    EXPECT_EQ(tree.root()->get_node("GameManager"), tv::GameManager::get());
    EXPECT_EQ(tree.root()->get_node("SaveManager"), tv::SaveManager::get());
    EXPECT_LT(tv::GameManager::get()->index_in_parent(), tv::SaveManager::get()->index_in_parent());
    EXPECT_EQ(tv::GameManager::get()->user_args, (std::vector<std::string>{"--tv-touch", "--tv-test"}));
    EXPECT_TRUE(tv::GameManager::get()->is_touch);
    // Quitting goes through the save service from now on.
    EXPECT_FALSE(tree.auto_accept_quit);
}

}  // namespace
