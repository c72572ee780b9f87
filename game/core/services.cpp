#include "game/core/services.h"

#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/networking/network_manager.h"

namespace tv {

const std::vector<ServiceSlot>& service_slots() {
    static const std::vector<ServiceSlot> slots = {
        // First, so that a stored content patch replaces packaged files for the whole run.
        {"UpdateManager", {}},
        {"GameManager",
         [](eng::Node& root, const std::vector<std::string>& args) {
             root.add_new_child<GameManager>()->start(args);
         }},
        {"SaveManager", [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<SaveManager>(); }},
        {"DiscoveryManager", {}},
        {"InventoryManager", {}},
        {"QuestManager", {}},
        {"AppearanceManager", {}},
        {"CharacterManager", {}},
        {"CodexImages", {}},
        {"NetworkManager",
         [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<NetworkManager>(); }},
        {"UniverseManager", {}},
        {"MultiplayerManager", {}},
    };
    return slots;
}

std::vector<std::string> user_args_from(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void start_services(eng::SceneTree& tree, const std::vector<std::string>& user_args) {
    // Services that start before the web service client already read its cached content.
    NetworkManager::link_hooks();
    for (const ServiceSlot& slot : service_slots())
        if (slot.create) slot.create(*tree.root(), user_args);
}

}  // namespace tv
