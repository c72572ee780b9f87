// Frame time of the spawn view: the planet scene as the program opens it, drawn headless at the
// window's 1280 x 720, after the disc of chunks around the spawn has streamed in. One iteration is
// one whole frame (events, physics, process, 3D render, interface, end of frame), waited for to
// the end of its GL work.
//
// Besides the median frame it reports the main thread's CPU time, the draws, triangles and lights
// per draw, the share of frames that redrew the shadow map, and the frame as a multiple of one flat
// full-screen pass timed in the same run (so figures compare across machines and loads), the same
// in CPU time of all threads ("work", which other programs on the machine stretch less), then the
// time of each pass over a few frames timed pass by pass.
// TV_BENCH_PICTURE=<file.png> saves the last frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/frame_bench.h"
#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/resolution_scale.h"
#include "engine/scene/world_renderer.h"
#include "engine/ui/ui.h"
#include "game/services.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/world.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int PROFILED_FRAMES = 24;

// A resolution_scale of 0 is the default settings: the scale follows the game's frame-time target,
// and the frames are measured once it has settled.
void spawn_view(benchmark::State& state, const char* view, double time_of_day, float resolution_scale = 1.0f,
                bool with_hud = true, bool air_effects = true) {
    tvbench::point_at_packaged_root("tessaroven-bench-planet");
    const bool dynamic = resolution_scale <= 0;
    if (dynamic) eng::window_resolution().follow(1000.0f / 30.0f);
    else eng::window_resolution().fix(resolution_scale);
    auto app_made = tvbench::open_headless_app(WIDTH, HEIGHT);
    if (!app_made) {
        state.SkipWithError("no GL context");
        return;
    }
    eng::App& app = *app_made;
    std::vector<double> ui_cpu;
    app.draw_ui = [&ui_cpu](eng::SceneTree& tree, int width, int height) {
        double c0 = tvbench::thread_cpu_ms();
        eng::ui::draw_canvas(tree, width, height);
        ui_cpu.push_back(tvbench::thread_cpu_ms() - c0);
    };
    eng::SceneTree tree;
    tv::World* world = tvbench::open_spawn_scene(app, tree);
    const double dt = 1.0 / 60.0;
    // Without the HUD's layer the difference to the same view is what the HUD costs.
    if (!with_hud)
        if (eng::Node* hud = world->hud.get()) hud->parent()->queue_free();
    world->day_night->time = time_of_day;
    world->day_night->apply(true);
    if (!air_effects) world->day_night->env->volumetric_fog_enabled = world->day_night->env->ssao_enabled = false;
    // From full size the scale steps down once every few frames.
    const int settle = dynamic ? 24 * eng::ResolutionScale::FRAMES_PER_DECISION : 10;
    for (int i = 0; i < settle; ++i) app.step_frame(tree, dt);

    eng::Renderer& renderer = eng::Renderer::get();
    tvbench::FlatPass flat_pass(WIDTH, HEIGHT);
    ui_cpu.clear();
    std::vector<double> wall, cpu, work;
    double draws = 0, triangles = 0, shadow_triangles = 0, light_refs = 0, redraws = 0;
    for (auto _ : state) {
        glFinish();
        double t0 = tvbench::now_ms(), c0 = tvbench::thread_cpu_ms(), w0 = tvbench::process_cpu_ms();
        app.step_frame(tree, dt);
        glFinish();
        wall.push_back(tvbench::now_ms() - t0);
        cpu.push_back(tvbench::thread_cpu_ms() - c0);
        work.push_back(tvbench::process_cpu_ms() - w0);
        const eng::RenderStats& s = renderer.stats();
        draws += s.draw_calls + s.shadow_draw_calls;
        triangles += s.triangles;
        shadow_triangles += s.shadow_triangles;
        light_refs += s.draw_calls ? double(s.light_refs) / s.draw_calls : 0;
        redraws += s.shadow_redraws > 0;
        flat_pass.time_once();
    }
    double n = std::max<double>(wall.size(), 1);
    double frame = tvbench::median(wall), flat = tvbench::median(flat_pass.times);
    double frame_work = tvbench::median(work), flat_work = tvbench::median(flat_pass.work);

    double ui_frame_cpu = tvbench::median(ui_cpu);
    // The walk of the scene that gathers what to draw, on its own.
    std::vector<double> walk_cpu;
    for (int i = 0; i < PROFILED_FRAMES; ++i) {
        eng::Camera3D* camera = nullptr;
        double c0 = tvbench::thread_cpu_ms();
        eng::RenderScene scene = eng::collect_world(tree.root(), camera);
        walk_cpu.push_back(tvbench::thread_cpu_ms() - c0);
    }

    // A few frames again, pass by pass.
    tvbench::print_passes(app, tree, view, PROFILED_FRAMES);
    tvbench::print_frame_parts(app, tree, view, PROFILED_FRAMES);
    if (const char* picture = std::getenv("TV_BENCH_PICTURE")) app.capture_frame().save_png(picture);

    state.counters["frame_ms"] = frame;
    state.counters["main_cpu_ms"] = tvbench::median(cpu);
    state.counters["ui_cpu_ms"] = ui_frame_cpu;
    state.counters["walk_cpu_ms"] = tvbench::median(walk_cpu);
    state.counters["draws"] = draws / n;
    state.counters["tris_k"] = triangles / n / 1000;
    state.counters["shadow_tris_k"] = shadow_triangles / n / 1000;
    state.counters["lights_per_draw"] = light_refs / n;
    state.counters["shadow_redraw"] = redraws / n;
    state.counters["flat_pass_ms"] = flat;
    state.counters["flat_passes"] = flat > 0 ? frame / flat : 0;
    state.counters["work_ms"] = frame_work;
    state.counters["flat_work_ms"] = flat_work;
    state.counters["flat_passes_of_work"] = flat_work > 0 ? frame_work / flat_work : 0;
    state.counters["chunks"] = world->chunks->loaded_count();
    state.counters["resolution_scale"] = eng::window_resolution().scale();
    // How many times smaller than the 3D picture the fog and occlusion are drawn.
    state.counters["air_effects_divisor"] = air_effects ? eng::window_resolution().effects_divisor() : 0;
    tree.set_current_scene(nullptr);
    eng::window_resolution().fix(1.0f);
}

void BM_SpawnViewNoon(benchmark::State& state) { spawn_view(state, "noon", 0.25); }
void BM_SpawnViewNight(benchmark::State& state) { spawn_view(state, "night", 0.75); }
void BM_SpawnViewNoonHalfResolution(benchmark::State& state) { spawn_view(state, "noon, 3D at half size", 0.25, 0.5f); }
void BM_SpawnViewNoonNoHud(benchmark::State& state) { spawn_view(state, "noon without HUD", 0.25, 1.0f, false); }
void BM_SpawnViewNoonDefaultSettings(benchmark::State& state) {
    spawn_view(state, "noon, default settings (resolution following the frame time)", 0.25, 0.0f);
}
void BM_SpawnViewNoonWithoutFogAndOcclusion(benchmark::State& state) {
    spawn_view(state, "noon, no volumetric fog or occlusion", 0.25, 1.0f, true, false);
}

BENCHMARK(BM_SpawnViewNoon)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpawnViewNight)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpawnViewNoonDefaultSettings)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpawnViewNoonHalfResolution)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpawnViewNoonNoHud)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SpawnViewNoonWithoutFogAndOcclusion)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
