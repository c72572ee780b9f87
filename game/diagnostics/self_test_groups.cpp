#include <memory>

#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/world/world.h"

namespace tv {

const std::vector<SelfTestGroup>& self_test_groups() {
    // The fixed order of the run; a group whose subjects are not part of the game yet has no run.
    static const std::vector<SelfTestGroup> groups = {
        {"fumée et revendications", run_smoke_block},
        {"ressources", run_resource_spawn_group},
        {"cohérence intégrée", [](SelfTest& t) { return run_coherence_group(t, "contenu intégré"); }},
        {"monde par chunks", run_chunk_group},
        {"univers et vaisseau", {}},
        {"apparence", {}},
        {"créatures", {}},
        {"chat", {}},
        {"multijoueur", {}},
        {"réseau", run_network_group},
        {"mises à jour", run_update_group},
        {"menu", {}},
        {"apparence synchronisée", {}},
        {"tactile", run_touch_group},
        {"galaxie", run_galaxy_group},
        {"base modulaire", run_base_group},
        {"laboratoire", run_lab_group},
        {"interface", {}},
        {"contenu serveur", run_content_group},
        {"cohérence instantané", run_snapshot_coherence_group},
        {"histoire", {}},
    };
    return groups;
}

void register_self_test() {
    World::run_modes()["--tv-test"] = [] { return std::make_unique<SelfTest>(); };
}

}  // namespace tv
