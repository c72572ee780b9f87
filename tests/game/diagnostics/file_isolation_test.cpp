// Under --tv-test every service that owns a user file works on a name reserved for the self-check,
// and those names are exactly the ones the self-check's delete guard accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/diagnostics/self_test_files.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/networking/network_manager.h"
#include "game/services.h"
#include "game/universe/universe_manager.h"
#include "tests/support/test_support.h"

namespace {

// Starts all the services as a self-check does and collects the file name each owner settled on. A
// new service with a user file needs a row in the table below, otherwise its name goes unchecked.
TEST(SelfTestFileIsolation, EveryOwnerUsesAReservedNameUnderTheSelfCheck) {
    setenv("TV_USER_DIR", tvtest::make_temp_dir("isolation").c_str(), 1);
    eng::SceneTree tree;
    tv::start_services(tree, {"--tv-test", "--tv-no-net"});
    // One frame runs before the names are read, so a name changed during that frame is caught too.
    tree.advance(1.0 / 60.0);
    auto* net = tv::NetworkManager::get();
    auto* um = tv::UniverseManager::get();
    ASSERT_NE(net, nullptr);
    ASSERT_NE(um, nullptr);
    const std::vector<std::pair<std::string, std::string>> owners = {
        {"sauvegarde d'histoire", tv::SaveManager::story_save_path()},
        {"cache du Codex", net->cache_path},
        {"session", net->session_path},
        {"file de requêtes", net->queue_path},
        {"cache de l'univers", um->cache_path},
        {"cache de la galaxie", um->galaxy.path},
        {"apparence", tv::AppearanceManager::get()->store_path},
        {"personnages", tv::CharacterManager::get()->path},
    };
    // An expectation rather than an assertion, so one run reports each owner whose name is
    // refused, with its label and the name.
    for (const auto& [owner, name] : owners) EXPECT_TRUE(tv::SelfTestFiles::is_self_test_file(name)) << owner << " : " << name;
}

}  // namespace
