#pragma once
// A test world for the main menu and its screens: the services they read (game, save, discovery,
// inventory, update, appearance, characters on request, and web client) on a tree of their own, the web client pointed at
// a closed local port so nothing ever leaves the machine. The menu's planet scene is a plain node
// that counts how often the menu left for it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/ui/main_menu.h"

namespace tvtest {

struct MenuWorld {
    explicit MenuWorld(std::vector<std::string> args = {"--tv-fresh", "--tv-no-net"}) {
        tv::UpwardHooks::get() = {};
        um = tree.root()->add_new_child<tv::UpdateManager>(args);
        um->app_version = "1.0.0";
        gm = tree.root()->add_new_child<tv::GameManager>();
        gm->start(args);
        sm = tree.root()->add_new_child<tv::SaveManager>();
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        am = tree.root()->add_new_child<tv::AppearanceManager>();
        am->start(args);
        auto client = std::make_unique<tv::NetworkManager>();
        client->base_url = "http://127.0.0.1:9/api/v1";
        nm = static_cast<tv::NetworkManager*>(tree.root()->add_child(std::move(client)));
        eng::Gui::for_tree(tree).set_size({1280, 720});
    }
    ~MenuWorld() { tv::UpwardHooks::get() = {}; }

    // The character service, with no characters left by an earlier test. Without it "Jouer" goes
    // straight to the planet.
    tv::CharacterManager* start_characters(const std::vector<std::string>& args = {"--tv-fresh", "--tv-no-net"}) {
        eng::fs::remove_file(eng::fs::user_path(tv::CharacterManager::FILE_NAME));
        cm = tree.root()->add_new_child<tv::CharacterManager>();
        cm->start(args);
        return cm;
    }

    void sign_in(const std::string& username = "orlene", bool online = true) {
        nm->token = "jeton-de-test";
        nm->user = eng::Variant::object({{"username", username}, {"name", "Orlène"}});
        nm->status = online ? tv::NetworkManager::ONLINE : tv::NetworkManager::OFFLINE;
    }

    // A menu of that size: the current scene (as at start) or a child of the root (inside another scene).
    tv::MainMenu* open_menu(eng::Vec2 size = {1280, 720}, bool current = true) {
        eng::Gui::for_tree(tree).set_size(size);
        auto menu = std::make_unique<tv::MainMenu>();
        menu->make_world = [this] {
            ++worlds;
            return std::make_unique<eng::Node>("PlanetStandIn");
        };
        tv::MainMenu* m = current ? static_cast<tv::MainMenu*>(tree.set_current_scene(std::move(menu)))
                                  : static_cast<tv::MainMenu*>(tree.root()->add_child(std::move(menu)));
        lay_out();
        return m;
    }
    void lay_out() {
        for (int i = 0; i < 2; ++i) {
            tree.advance(1.0 / 60.0);
            eng::Gui::for_tree(tree).layout(true);
        }
    }

    eng::SceneTree tree;
    tv::UpdateManager* um = nullptr;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* sm = nullptr;
    tv::DiscoveryManager* dm = nullptr;
    tv::InventoryManager* inv = nullptr;
    tv::AppearanceManager* am = nullptr;
    tv::CharacterManager* cm = nullptr;
    tv::NetworkManager* nm = nullptr;
    int worlds = 0;
};

}  // namespace tvtest
