// The service client's codex cache pruned by a new manifest: a cache of tens of thousands of
// entries (as one large hostile codex page leaves) meets a manifest of 20 codes, and every entry
// the manifest no longer names is dropped. Then the codex picture cache given 20 pictures of the
// largest size it accepts: the decoded bytes it holds and how much the process grew.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/codex_images.h"
#include "game/networking/network_manager.h"

namespace {

void BM_DropStaleCodexEntries(benchmark::State& state) {
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-codex-cache").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
    eng::set_log_sink([](eng::LogLevel, std::string_view) {});
    eng::SceneTree tree;
    tree.root()->add_new_child<tv::GameManager>()->start({"--tv-fresh", "--tv-no-net"});
    auto* nm = tree.root()->add_new_child<tv::NetworkManager>();
    eng::Variant kept = eng::Variant::object(), full = eng::Variant::object();
    for (int i = 0; i < 20; ++i) kept[eng::format("FLO-%04d", i)] = 1;
    for (int64_t i = 0; i < state.range(0); ++i) full["STALE-" + std::to_string(i)] = {{"code", i}, {"name", "x"}};
    for (const auto& [code, version] : kept.items()) full[code] = {{"code", code}, {"name", "gardé"}};
    for (auto _ : state) {
        state.PauseTiming();
        nm->codex_cache = full;
        nm->manifest = kept;
        state.ResumeTiming();
        tv::AccessKey::_on_manifest(*nm, kept);
    }
    if (nm->codex_cache.size() != kept.size()) state.SkipWithError("stale entries were kept");
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_DropStaleCodexEntries)->Arg(10000)->Arg(40000)->Arg(60000)->Unit(benchmark::kMillisecond);

// Resident memory of the process, in bytes.
int64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}

void BM_PictureCacheHoldsItsBound(benchmark::State& state) {
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-pictures").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
    eng::set_log_sink([](eng::LogLevel, std::string_view) {});
    const int side = tv::CodexImages::MAX_SIDE;
    const std::vector<uint8_t> png = eng::Image(side, side, {40, 90, 200, 255}).encode_png();
    const std::string bytes(png.begin(), png.end());
    int64_t held = 0, grown = 0;
    for (auto _ : state) {
        eng::SceneTree tree;
        auto* images = tree.root()->add_new_child<tv::CodexImages>();
        const int64_t before = resident_bytes();
        for (int i = 0; i < 20; ++i) images->store("BIG-" + std::to_string(i), "png", true, 200, bytes);
        held = images->memory_bytes();
        grown = resident_bytes() - before;
    }
    state.counters["held_MB"] = double(held) / double(1 << 20);
    state.counters["rss_growth_MB"] = double(grown) / double(1 << 20);
    state.counters["png_KB"] = double(bytes.size()) / 1024.0;
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_PictureCacheHoldsItsBound)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
