// Chunk building: one chunk's heights, mesh, collision, dressing and objects step by step, and a
// whole disc of radius 3 around the spawn from nothing. The counters give the slowest step of each
// stage in microseconds, to compare with the streamer's 6000 us frame budget.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/scene/physics_world_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/discovery_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"

namespace {

using Clock = std::chrono::steady_clock;

// The packaged root next to the build's benchmark folder, unless one is given.
void point_at_packaged_root() {
    // A root given from outside wins, and TV_USER_DIR is then left as it was too.
    if (std::getenv("TV_RES_DIR")) return;
    char exe[PATH_MAX] = {};
    // readlink() writes no terminating zero. The zeroed buffer and the byte held back by sizeof
    // exe - 1 supply it.
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return;
    // Two steps up from the program: /b/bench/world_bench gives /b/bench, then /b, and so /b/res.
    auto res = std::filesystem::path(exe).parent_path().parent_path() / "res";
    setenv("TV_RES_DIR", res.c_str(), 1);
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-world").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
}

// A planet scene reduced to what streaming asks of it: records and scannable spawns.
class BenchWorld : public eng::PhysicsWorld3D, public tv::WorldHost {
public:
    tv::Terrain terrain;
    bool player_position(eng::Vec3&) const override { return false; }
    float height_at(float x, float z) const override { return terrain.height_at(x, z); }
    // Looks up by code alone, ignoring the other arguments; an unknown code gives null.
    std::shared_ptr<const tv::ScannableData> data_for(const std::string& code, const std::string&, const std::string&,
                                                      const std::string&) override {
        const auto& data = tv::DiscoveryManager::get()->local_data;
        auto it = data.find(code);
        return it == data.end() ? nullptr : it->second;
    }
    // The parent owns the new object and the caller gets a borrowed pointer. Data, id and position
    // are set before add_child(), so they are in place when the object joins its parent.
    tv::ScannableObject* spawn(std::shared_ptr<const tv::ScannableData> data, const eng::Vec3& at,
                               const std::string& id, eng::Node* parent) override {
        auto obj = std::make_unique<tv::ScannableObject>();
        obj->data = std::move(data);
        obj->node_id = id;
        obj->set_position(at);
        return static_cast<tv::ScannableObject*>(parent->add_child(std::move(obj)));
    }
    eng::Node* spawn_building(const eng::Variant&) override { return nullptr; }
};

// The tree owns the nodes, so world and chunks are borrowed pointers that stay valid only as long
// as tree does.
struct Planet {
    eng::SceneTree tree;
    BenchWorld* world = nullptr;
    tv::ChunkManager* chunks = nullptr;
    std::array<double, tv::ChunkManager::STEPS> slowest{};

    Planet() {
        point_at_packaged_root();
        // The managers come first because the biome lookup below goes through
        // DiscoveryManager::get() and reads its data.
        tree.root()->add_new_child<tv::GameManager>();
        tree.root()->add_new_child<tv::DiscoveryManager>();
        world = tree.root()->add_new_child<BenchWorld>();
        const auto& data = tv::DiscoveryManager::get()->local_data;
        for (auto code : tv::Terrain::BIOME_CODES) {
            auto it = data.find(std::string(code));
            // A missing code, or data of another type, still adds a null entry. That keeps the
            // index in biomes equal to the index in BIOME_CODES.
            world->terrain.biomes.push_back(
                it == data.end() ? nullptr : std::dynamic_pointer_cast<const tv::BiomeData>(it->second));
        }
        auto cm = std::make_unique<tv::ChunkManager>();
        // Both pointers are set before the manager is added to the world. The terrain is a member
        // of the world, so it lives as long as the world node.
        cm->world = world;
        cm->terrain = &world->terrain;
        chunks = static_cast<tv::ChunkManager*>(world->add_child(std::move(cm)));
    }
    // Builds every chunk of the table step by step, as the frames would, noting the slowest steps.
    void build_all() {
        for (const auto& c : chunks->chunks)
            while (!c->done()) {
                // Read before the step, which may move the chunk on to its next stage; the time
                // belongs to the stage that was entered.
                int stage = c->stage;
                auto t0 = Clock::now();
                tv::AccessKey::_step(*chunks, *c, false);
                double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                // Keeps the maximum per stage: steps of 300, 900 and 500 us in one stage leave
                // 900.
                slowest[size_t(stage)] = std::max(slowest[size_t(stage)], us);
            }
    }
    void report(benchmark::State& state) const {
        for (size_t s = 0; s < slowest.size(); ++s)
            state.counters["max_step" + std::to_string(s) + "_us"] = benchmark::Counter(slowest[s]);
    }
};

// Radius 0 and a centre that moves by one each time, (0, 3), (1, 3) and so on, make every
// iteration ask for a chunk not built before. The planet is set up once, outside the timing.
void BM_OneChunk(benchmark::State& state) {
    Planet planet;
    int k = 0;
    for (auto _ : state) {
        planet.chunks->update_center({k++, 3}, 0);
        planet.build_all();
        state.PauseTiming();
        planet.chunks->unload(*planet.chunks->chunks.front());
        // Runs the end-of-frame work that the frame loop would otherwise do, while the timer is
        // still paused.
        planet.tree.flush_end_of_frame();
        state.ResumeTiming();
    }
    planet.report(state);
}
BENCHMARK(BM_OneChunk)->Unit(benchmark::kMillisecond);

// Each iteration gets a fresh planet, so nothing built earlier is reused. Its slowest steps are
// merged into the local array before it is destroyed, as the counters are written only after the
// loop.
void BM_DiscRadius3FromNothing(benchmark::State& state) {
    std::array<double, tv::ChunkManager::STEPS> slowest{};
    for (auto _ : state) {
        state.PauseTiming();
        auto planet = std::make_unique<Planet>();
        state.ResumeTiming();
        planet->chunks->update_center({0, 0}, 3);
        planet->build_all();
        benchmark::DoNotOptimize(planet->chunks->loaded_count());
        state.PauseTiming();
        for (size_t s = 0; s < slowest.size(); ++s) slowest[s] = std::max(slowest[s], planet->slowest[s]);
        // Destroyed while the timer is paused, so teardown does not count as building time.
        planet.reset();
        state.ResumeTiming();
    }
    for (size_t s = 0; s < slowest.size(); ++s)
        state.counters["max_step" + std::to_string(s) + "_us"] = benchmark::Counter(slowest[s]);
}
BENCHMARK(BM_DiscRadius3FromNothing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
