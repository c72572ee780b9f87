// Saving and loading a well-filled game: 2,000 discoveries and 500 buildings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"

namespace {

// Times a full save and a full load of a game filled with made-up data. FilledGame prepares a
// temporary user directory, a scene tree with both managers, the buildings and one registered
// section; the benchmarks then call only the save manager. The section is built once beforehand,
// so a save hands over ready data and its construction is not timed. Loading needs a file, so that
// benchmark saves once before its loop.
constexpr int DISCOVERIES = 2000;
constexpr int BUILDINGS = 500;

// A discovery section shaped like the registry's: records by codex code and a history list.
eng::Variant discovery_section() {
    eng::Variant discoveries = eng::Variant::object();
    eng::Variant history = eng::Variant::array();
    for (int i = 0; i < DISCOVERIES; ++i) {
        char code[16];
        // Zero-padded, giving FLO-0000 to FLO-1999: eight characters and the terminator fit the
        // buffer.
        std::snprintf(code, sizeof code, "FLO-%04d", i);
        discoveries[code] = {{"at", "2026-03-14T09:05:30"}, {"region", "foret-de-verre"}, {"source", "scan"},
                             {"point", "k:3:-2:item" + std::to_string(i)}, {"planet", 12}, {"sent", true}};
        history.push_back({{"code", code}, {"at", "2026-03-14T09:05:30"}});
    }
    return {{"discoveries", discoveries}, {"progress", eng::Variant::object()}, {"history", history},
            {"unlocked", eng::Variant::object()}};
}

struct FilledGame {
    FilledGame() {
        // mkdtemp replaces the X's in place, hence the writable data(). The variable is set before
        // the managers are created.
        std::string dir = (std::filesystem::temp_directory_path() / "tessaroven-bench-XXXXXX").string();
        if (mkdtemp(dir.data())) setenv("TV_USER_DIR", dir.c_str(), 1);
        user_dir = dir;
        gm = tree.root()->add_new_child<tv::GameManager>();
        save = tree.root()->add_new_child<tv::SaveManager>();
        gm->world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
        for (int i = 0; i < BUILDINGS; ++i) gm->add_building("wall", {float(i), 1.5f, float(-i)}, 0.25f * float(i));
        discovery = std::make_unique<eng::Object>();
        eng::Variant section = discovery_section();
        // The load callback captures this, so a FilledGame must stay where it was constructed.
        save->register_section("discovery", discovery.get(),
                               {[section] { return section; }, [this](const eng::Variant& d) { loaded = d.size(); },
                                nullptr, nullptr});
    }
    ~FilledGame() { std::filesystem::remove_all(user_dir); }

    std::string user_dir;
    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* save = nullptr;
    std::unique_ptr<eng::Object> discovery;
    size_t loaded = 0;
};

void BM_SaveGame(benchmark::State& state) {
    FilledGame game;
    for (auto _ : state)
        if (!game.save->save_game()) state.SkipWithError("save failed");
    state.counters["file_kB"] = double(eng::fs::file_size(eng::fs::user_path(game.save->save_path))) / 1024.0;
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    FilledGame game;
    game.save->save_game();
    // Each load must leave exactly 500 buildings: one that added to the list instead of replacing
    // it would show 1,000 and be reported as failed.
    for (auto _ : state)
        if (!game.save->load_game() || game.gm->buildings.size() != size_t(BUILDINGS)) state.SkipWithError("load failed");
    state.counters["file_kB"] = double(eng::fs::file_size(eng::fs::user_path(game.save->save_path))) / 1024.0;
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace
