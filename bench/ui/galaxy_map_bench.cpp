// The galaxy map's drawing with a full galaxy cache (3000 cached systems over the disc, 40 of the
// universe) on a 860 x 720 map, as the travel screen shows it at 1280 x 720: the list of entries
// alone, the recording of what the map draws (entries, grid, markers, names), and a whole frame
// of the map drawn by GL (recording and rendering, GL finished). Zoomed in on the player (the
// travel screen's view, 1.2 px per ly) and zoomed out on the whole galaxy; and the frame without
// cached systems, which leaves the fill, the stretched backdrop and the markers.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/format.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/galaxy_map.h"
#include "game/universe/universe_manager.h"
#include "tests/engine/ui/gl_canvas.h"

namespace {

constexpr int CACHED = 3000, OWN = 40;

void use_temporary_user_dir() {
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-galaxy").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
}

struct FullCacheMap {
    explicit FullCacheMap(double ppl, int cached = CACHED) {
        use_temporary_user_dir();
        um = tree.root()->add_new_child<tv::UniverseManager>();
        eng::Rng rng(7);
        const char* classes[] = {"O", "B", "A", "F", "G", "K", "M"};
        for (int i = 0; i < cached; ++i) {
            const double r = 2900.0 * std::sqrt(rng.randf()), a = rng.randf() * 6.2831853;
            um->galaxy.systems[eng::format("s%d", i)] = {{"x", r * std::cos(a)}, {"y", r * std::sin(a)}, {"z", 0},
                                                          {"name", eng::format("Système %d", i)},
                                                          {"star_class", classes[i % 7]}};
        }
        eng::Variant systems = eng::Variant::array();
        for (int i = 0; i < OWN; ++i)
            systems.push_back({{"id", i + 1}, {"name", eng::format("Monde %d", i)},
                               {"galaxy_position", {-600.0 + 30.0 * i, 400.0 - 10.0 * i, 0.0}}});
        um->universe = {{"systems", systems}};
        eng::Gui::for_tree(tree).set_size({1280, 720});
        map = tree.root()->add_new_child<tv::GalaxyMap>();
        map->set_size({860, 720});
        map->here = {-300.0f, 300.0f, 0.0f};
        map->route_to = {-100.0f, 250.0f, 0.0f};
        map->sel_pos = {-500.0f, 200.0f, 0.0f};
        map->center = {-300.0f, 300.0f};
        map->ppl = ppl;
    }
    eng::SceneTree tree;
    tv::UniverseManager* um = nullptr;
    tv::GalaxyMap* map = nullptr;
};

void BM_GalaxyEntries(benchmark::State& state) {
    FullCacheMap s(1.2);
    for (auto _ : state) benchmark::DoNotOptimize(tv::AccessKey::_entries(*s.map));
    state.counters["entries"] = double(tv::AccessKey::_entries(*s.map).size());
}

void record_bench(benchmark::State& state, double ppl) {
    FullCacheMap s(ppl);
    for (auto _ : state) {
        s.map->queue_redraw();
        s.map->update_draw_list();
    }
}
void BM_GalaxyRecordZoomedIn(benchmark::State& state) { record_bench(state, 1.2); }
void BM_GalaxyRecordWhole(benchmark::State& state) { record_bench(state, 0.11); }

void frame_bench(benchmark::State& state, double ppl, int cached = CACHED) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    uitest::GlCanvas canvas(1280, 720);
    if (!canvas.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullCacheMap s(ppl, cached);
    eng::ui::draw_canvas(s.tree, canvas.width(), canvas.height());
    glFinish();
    for (auto _ : state) {
        s.map->queue_redraw();
        eng::ui::draw_canvas(s.tree, canvas.width(), canvas.height());
        glFinish();
    }
    state.counters["batches"] = eng::CanvasRenderer::get().last_batch_count();
}
void BM_GalaxyFrameZoomedIn(benchmark::State& state) { frame_bench(state, 1.2); }
void BM_GalaxyFrameWhole(benchmark::State& state) { frame_bench(state, 0.11); }
// The same frames without any cached system: the fill, the backdrop and the markers alone.
void BM_GalaxyFrameEmptyCache(benchmark::State& state) { frame_bench(state, 1.2, 0); }

BENCHMARK(BM_GalaxyEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyRecordZoomedIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyRecordWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyFrameZoomedIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyFrameWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyFrameEmptyCache)->Unit(benchmark::kMicrosecond);

}  // namespace
