// The codex on the packaged content: building the generated pages (done again after every change
// of the bag), a page lookup right after a bag change, and the whole content audit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/quests/quest_manager.h"

namespace {

// The benchmarks here share one set of game services, built on the first call of services() and
// kept until the process ends. The constructor sets TV_RES_DIR before it adds any manager, and
// leaves a value given from outside alone. The tree owns the managers, so dm and inv are plain
// pointers that stay valid as long as it does.
struct Services {
    Services() {
        if (!std::getenv("TV_RES_DIR")) {
            auto exe = std::filesystem::read_symlink("/proc/self/exe");
            // The folder is found from the executable's own path: /b/bin/bench gives /b/res.
            setenv("TV_RES_DIR", (exe.parent_path().parent_path() / "res").c_str(), 1);
        }
        tree.root()->add_new_child<tv::GameManager>();
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        tree.root()->add_new_child<tv::QuestManager>();
    }
    eng::SceneTree tree;
    tv::DiscoveryManager* dm;
    tv::InventoryManager* inv;
};

Services& services() {
    static Services s;
    return s;
}

void BM_GeneratePages(benchmark::State& state) {
    // Called for its effect, so that building the services is not timed.
    services();
    for (auto _ : state) benchmark::DoNotOptimize(tv::CodexContent::generate());
}
BENCHMARK(BM_GeneratePages);

void BM_LookupAfterBagChange(benchmark::State& state) {
    Services& s = services();
    for (auto _ : state) {
        s.inv->items["quartz"] = 1;
        // The bag is written directly, so the signal is emitted by hand.
        s.inv->inventory_changed.emit();
        benchmark::DoNotOptimize(s.dm->get_entry("MAT-0001"));
    }
}
BENCHMARK(BM_LookupAfterBagChange);

void BM_Audit(benchmark::State& state) {
    services();
    for (auto _ : state) benchmark::DoNotOptimize(tv::CodexContent::audit());
}
BENCHMARK(BM_Audit)->Unit(benchmark::kMillisecond);

}  // namespace
