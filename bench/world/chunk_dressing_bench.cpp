// Dressing one terrain chunk (grass, then decor with nature models, trees, rocks and crystals), on
// the local world's ground with its chunk built, once the shared meshes and models are loaded.
// Run from the build tree (the packaged root is <build>/res) or with TV_RES_DIR set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/node.h"
#include "game/diagnostics/access_key.h"
#include "game/world/chunk_dressing.h"
#include "game/world/nature_assets.h"
#include "game/world/terrain.h"

namespace {

void point_at_packaged_root() {
    if (std::getenv("TV_RES_DIR")) return;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) setenv("TV_RES_DIR", (exe.parent_path().parent_path() / "res").c_str(), 1);
}

struct Planet {
    tv::Terrain terrain;
    std::shared_ptr<tv::ChunkDressing> dressing;
    explicit Planet(int64_t seed) {
        point_at_packaged_root();
        terrain.world_seed = seed;
        for (int cz = -1; cz <= 1; ++cz)
            for (int cx = -2; cx <= 1; ++cx) terrain.build_chunk_mesh(cx, cz);
        dressing = tv::ChunkDressing::for_terrain(terrain, false);
        eng::Node warm("Warm");
        dressing->grass(0, 0, warm);
        dressing->decor(0, 0, warm);
    }
};

// Chunks of the three biomes of the local world: forest, glass, brine with the lake.
const std::pair<int, int> CHUNKS[] = {{0, -1}, {1, 0}, {-2, 0}};

void BM_Grass(benchmark::State& state) {
    static Planet planet(7);
    auto [cx, cz] = CHUNKS[state.range(0)];
    for (auto _ : state) {
        eng::Node chunk("Chunk");
        planet.dressing->grass(cx, cz, chunk);
        benchmark::DoNotOptimize(chunk.children().size());
    }
}

void BM_Decor(benchmark::State& state) {
    static Planet mega(7), fantasy(3);
    Planet& planet = state.range(1) ? fantasy : mega;
    auto [cx, cz] = CHUNKS[state.range(0)];
    for (auto _ : state) {
        eng::Node chunk("Chunk");
        planet.dressing->decor(cx, cz, chunk);
        benchmark::DoNotOptimize(chunk.children().size());
    }
}

// The shared shapes and nature models, made on a planet's first chunk.
void BM_FirstChunkOfAPlanet(benchmark::State& state) {
    point_at_packaged_root();
    tv::Terrain terrain;
    terrain.build_chunk_mesh(0, -1);
    for (auto _ : state) {
        auto dressing = tv::ChunkDressing::for_terrain(terrain, false);
        eng::Node chunk("Chunk");
        dressing->grass(0, -1, chunk);
        dressing->decor(0, -1, chunk);
        benchmark::DoNotOptimize(chunk.children().size());
    }
}

// Loading and flattening every model of a pack (once per run, on the first chunk that needs it).
void BM_LoadNaturePack(benchmark::State& state) {
    point_at_packaged_root();
    const auto& table = state.range(0) ? tv::ChunkDressing::NATURE_TABLE : tv::ChunkDressing::MEGA_TABLE;
    for (auto _ : state) {
        tv::AccessKey::_parts().clear();
        for (const auto& row : table) benchmark::DoNotOptimize(tv::NatureAssets::parts(std::string(row.model)).size());
    }
    tv::AccessKey::_parts().clear();
}

BENCHMARK(BM_LoadNaturePack)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grass)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decor)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstChunkOfAPlanet)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
