// Frame time of the cabin on the ground against the spawn view, both drawn headless at 1280 x 720
// in the same run (so both see the same load on the machine): the planet scene as the program
// opens it, then the same scene with the player boarded and standing at the console, its four
// window views rendering the planet (the rear one while the ramp is down), then the cabin with
// every window view suspended, which names what the windows cost. One iteration is one whole
// frame, waited for to the end of its GL work. "cabin_x" is the cabin's frame over the spawn
// view's. After the timed frames of the spawn view and of the cabin, a few more are timed pass by
// pass, each render of the frame on its own line (the window views first).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "game/interior/fps_body.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "bench/support/frame_bench.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr int FRAMES = 24;
constexpr int PROFILED_FRAMES = 8;  // two whole turns of the panes
// The cabin's fades and the ramp are waited for in longer steps (these frames are not timed).
constexpr double WAIT_DT = 1.0 / 20.0;
constexpr int WAIT_FRAMES = 28;

double ms_now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double frame_ms(eng::App& app, eng::SceneTree& tree) {
    std::vector<double> wall;
    for (int i = 0; i < FRAMES; ++i) {
        glFinish();
        const double t0 = ms_now();
        app.step_frame(tree, DT);
        glFinish();
        wall.push_back(ms_now() - t0);
    }
    return median_of(wall);
}

void windows_rendering(tv::ShipInterior& cabin, bool on) {
    for (tv::LiveWindow* w : {cabin.window.get(), cabin.side_windows[0].get(), cabin.side_windows[1].get()})
        if (w) w->set_rendering(on);
    if (tv::LiveWindow* rear = cabin.rear_window.get()) rear->set_rendering(on && cabin.ramp_open);
}

void BM_CabinAgainstSpawnView(benchmark::State& state) {
    tvbench::NoonSpawn s;
    if (!tvbench::open_noon_spawn(state, "tessaroven-bench-cabin", s)) return;
    eng::App& app = *s.app;
    eng::SceneTree& tree = s.tree;
    for (int i = 0; i < 10; ++i) app.step_frame(tree, DT);

    double spawn = 0, cabin_standing = 0, cabin_ramp = 0, cabin_no_windows = 0;
    for (auto _ : state) {
        spawn = frame_ms(app, tree);
        tvbench::print_renders(app, tree, "spawn view", PROFILED_FRAMES);
        tv::ShipInterior::third_default = false;
        auto* cabin = dynamic_cast<tv::ShipInterior*>(tv::Hud::current()->board_ship());
        if (!cabin) {
            state.SkipWithError("boarding refused");
            return;
        }
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);
        cabin->stand_in_cockpit();
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);  // the ramp swings up
        cabin_standing = frame_ms(app, tree);
        tvbench::print_renders(app, tree, "cabin", PROFILED_FRAMES);
        cabin->body.get()->set_position({0.0f, 0.1f, 5.0f});
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);
        cabin_ramp = frame_ms(app, tree);
        cabin->stand_in_cockpit();
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);
        windows_rendering(*cabin, false);
        cabin_no_windows = frame_ms(app, tree);
        windows_rendering(*cabin, true);
    }
    state.counters["spawn_ms"] = spawn;
    state.counters["cabin_ms"] = cabin_standing;
    state.counters["cabin_ramp_down_ms"] = cabin_ramp;
    state.counters["cabin_no_windows_ms"] = cabin_no_windows;
    state.counters["cabin_x"] = spawn > 0 ? cabin_standing / spawn : 0;
    state.counters["ramp_down_x"] = spawn > 0 ? cabin_ramp / spawn : 0;
    tree.set_current_scene(nullptr);
}

BENCHMARK(BM_CabinAgainstSpawnView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
