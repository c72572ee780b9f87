/*
 * Holds the ordered table of check groups and registers the run mode that plays it. The driver
 * awaits the entries from top to bottom, so moving a line changes which state, left by earlier
 * groups, a group starts from.
 */
#include <memory>

#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/diagnostics/shot_menu.h"
#include "game/world/world.h"

namespace tv {

// A default-built SelfTest takes its own copy of this table. The coherence group needs a label
// besides the test, so a lambda supplies it to fit the one-argument `run`.
const std::vector<SelfTestGroup>& self_test_groups() {
    // The fixed order of the run; a group whose subjects are not part of the game yet has no run.
    static const std::vector<SelfTestGroup> groups = {
        {"fumée et revendications", run_smoke_block},
        {"ressources", run_resource_spawn_group},
        {"cohérence intégrée", [](SelfTest& t) { return run_coherence_group(t, "contenu intégré"); }},
        {"monde par chunks", run_chunk_group},
        {"univers et vaisseau", run_universe_group},
        {"apparence", run_look_group},
        {"créatures", run_creature_group},
        {"chat", run_chat_group},
        {"multijoueur", run_multiplayer_group},
        {"réseau", run_network_group},
        {"mises à jour", run_update_group},
        {"menu", run_menu_layout_group},
        {"apparence synchronisée", run_appearance_sync_group},
        {"tactile", run_touch_group},
        {"galaxie", run_galaxy_group},
        {"base modulaire", run_base_group},
        {"laboratoire", run_lab_group},
        {"interface", run_interface_group},
        {"contenu serveur", run_content_group},
        {"cohérence instantané", run_snapshot_coherence_group},
        {"histoire", run_story_group},
    };
    return groups;
}

void register_self_test() {
    // The key is the command-line option; assigning it again would replace the factory.
    World::run_modes()["--tv-test"] = [] { return std::make_unique<SelfTest>(); };
    register_menu_capture();
}

}  // namespace tv
