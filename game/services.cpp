/*
 * Brings up the global services in a fixed order. start_services() first prepares the user folder,
 * then registers scenes and fills the hooks through which lower folders reach code above them, and
 * only then walks the slot table to create each service under the tree root. The order matters: a
 * service may use a hook or an earlier service as soon as it starts. The update prompt comes last
 * because it depends on what GameManager learned at its start.
 */
#include "game/services.h"

#include "engine/core/fs.h"

#include "game/building/building_scenes.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/codex_images.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/dedicated_world.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/player/remote_avatar.h"
#include "game/quests/quest_manager.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship_scenes.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/room_hooks.h"
#include "game/ship/flight_hooks.h"
#include "game/ship/ghost_ship_hooks.h"
#include "game/ui/touch_joystick.h"
#include "game/ui/customize_screen.h"
#include "game/ui/main_menu.h"
#include "game/ui/update_popup.h"
#include "game/ui/waypoint_markers.h"
#include "game/universe/universe_manager.h"

namespace tv {

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid for the rest of the run. Position in the list is start-up order; moving an entry changes
// which services already exist when it starts.
const std::vector<ServiceSlot>& service_slots() {
    static const std::vector<ServiceSlot> slots = {
        // First, so that a stored content patch replaces packaged files for the whole run.
        {"UpdateManager",
         [](eng::Node& root, const std::vector<std::string>& args) { root.add_new_child<UpdateManager>(args); }},
        {"GameManager",
         [](eng::Node& root, const std::vector<std::string>& args) {
             // Started inside its own slot, so the services after it find a GameManager that has
             // already handled the arguments.
             root.add_new_child<GameManager>()->start(args);
         }},
        {"SaveManager", [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<SaveManager>(); }},
        {"DiscoveryManager",
         [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<DiscoveryManager>(); }},
        {"InventoryManager",
         [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<InventoryManager>(); }},
        {"QuestManager", [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<QuestManager>(); }},
        {"AppearanceManager",
         [](eng::Node& root, const std::vector<std::string>& args) { root.add_new_child<AppearanceManager>()->start(args); }},
        {"CharacterManager",
         [](eng::Node& root, const std::vector<std::string>& args) { root.add_new_child<CharacterManager>()->start(args); }},
        {"CodexImages", [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<CodexImages>(); }},
        {"NetworkManager",
         [](eng::Node& root, const std::vector<std::string>&) { root.add_new_child<NetworkManager>(); }},
        {"UniverseManager",
         [](eng::Node& root, const std::vector<std::string>& args) { root.add_new_child<UniverseManager>()->start(args); }},
        {"MultiplayerManager",
         [](eng::Node& root, const std::vector<std::string>& args) {
             auto* mm = root.add_new_child<MultiplayerManager>();
             // The manager is started before the ship is added, so the ship joins a running one.
             // As its child, the ship is also destroyed with it.
             mm->start(args);
             // The shared ship belongs to the ship folder and joins the session from there.
             mm->add_new_child<SharedShip>()->start();
         }},
    };
    return slots;
}

std::vector<std::string> user_args_from(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program name; with no further arguments the result is empty.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void start_services(eng::SceneTree& tree, const std::vector<std::string>& user_args) {
    // Comes first so that the folder is ready before a service tries to write there.
    eng::fs::prepare_for_writes(eng::fs::user_dir());
    // Services that start before the web service client already read its cached content.
    NetworkManager::link_hooks();
    register_building_scenes();
    register_hud_scene();
    register_waypoint_markers_scene();
    register_ship_scenes();
    link_room_hooks();
    link_ship_hooks();
    link_flight_hooks();
    link_ghost_ship_hooks();
    register_session_figures();
    // Holds the tree by reference, so the tree must outlive every use of this hook.
    UpwardHooks::get().scale_interface_for_touch = [&tree] { apply_touch_ui_scale(tree); };
    // The factories below only describe how to build a screen; nothing is created until a caller
    // asks, and that caller then owns the result.
    UpwardHooks::get().make_main_menu = [] { return std::make_unique<MainMenu>(); };
    UpwardHooks::get().make_dedicated_root = [] { return std::make_unique<DedicatedWorld>(); };
    UpwardHooks::get().make_customize_screen = [] { return std::make_unique<CustomizeScreen>(); };
    for (const ServiceSlot& slot : service_slots())
        if (slot.create) slot.create(*tree.root(), user_args);
    // The update prompt, over every screen of a program that has a display.
    const auto* gm = GameManager::get();
    // Must follow the loop: before it there is no GameManager to ask, and a dedicated server would
    // get the popup too.
    if (!gm || !gm->dedicated) tree.root()->add_new_child<UpdatePopup>();
}

}  // namespace tv
