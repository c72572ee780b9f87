// Frame time of the cabin on the ground against the spawn view, both drawn headless at 1280 x 720
// in the same run (so both see the same load on the machine): the planet scene as the program
// opens it, then the same scene with the player boarded and standing at the console, its panes
// showing the planet (the front glass and the side panes read one outside view drawn for all of
// them; the rear one has its own view while the ramp is down), then the cabin with every window
// view suspended, which names what the windows cost. One iteration is one whole frame, waited for
// to the end of its GL work; the main thread's CPU time of a frame is counted alongside, and the
// draws and triangles of a frame are summed over all its renders (off-screen views included).
// "cabin_x" is the cabin's frame over the spawn view's. After the timed frames of the spawn view
// and of the cabin, a few more are timed pass by pass, each render of the frame on its own line
// (the off-screen views first).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/render/renderer.h"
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

// The median frame and the median main-thread CPU of a frame, then the draws and triangles of
// every render of a frame, averaged over a few more.
struct Frame {
    double ms = 0, cpu_ms = 0, draws = 0, ktris = 0;
};

Frame measure(eng::App& app, eng::SceneTree& tree) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < FRAMES; ++i) {
        glFinish();
        const double t0 = tvbench::now_ms(), c0 = tvbench::thread_cpu_ms();
        app.step_frame(tree, DT);
        glFinish();
        wall.push_back(tvbench::now_ms() - t0);
        cpu.push_back(tvbench::thread_cpu_ms() - c0);
    }
    Frame f{tvbench::median(wall), tvbench::median(cpu)};
    eng::Renderer& renderer = eng::Renderer::get();
    renderer.profile_passes = true;
    for (int i = 0; i < PROFILED_FRAMES; ++i) {
        renderer.profiled_renders.clear();
        app.step_frame(tree, DT);
        for (const eng::RenderStats& st : renderer.profiled_renders) {
            f.draws += double(st.draw_calls) / PROFILED_FRAMES;
            f.ktris += double(st.triangles) / 1000.0 / PROFILED_FRAMES;
        }
    }
    renderer.profile_passes = false;
    renderer.profiled_renders.clear();
    return f;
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

    Frame spawn, cabin_standing, cabin_ramp, cabin_no_windows;
    for (auto _ : state) {
        spawn = measure(app, tree);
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
        cabin_standing = measure(app, tree);
        tvbench::print_renders(app, tree, "cabin", PROFILED_FRAMES);
        cabin->body.get()->set_position({0.0f, 0.1f, 5.0f});
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);
        cabin_ramp = measure(app, tree);
        cabin->stand_in_cockpit();
        for (int i = 0; i < WAIT_FRAMES; ++i) app.step_frame(tree, WAIT_DT);
        windows_rendering(*cabin, false);
        cabin_no_windows = measure(app, tree);
        windows_rendering(*cabin, true);
    }
    const std::pair<const char*, Frame*> views[] = {{"spawn", &spawn},
                                                    {"cabin", &cabin_standing},
                                                    {"cabin_ramp_down", &cabin_ramp},
                                                    {"cabin_no_windows", &cabin_no_windows}};
    for (const auto& [name, f] : views) {
        state.counters[std::string(name) + "_ms"] = f->ms;
        state.counters[std::string(name) + "_cpu_ms"] = f->cpu_ms;
        state.counters[std::string(name) + "_draws"] = f->draws;
        state.counters[std::string(name) + "_ktris"] = f->ktris;
    }
    state.counters["cabin_x"] = spawn.ms > 0 ? cabin_standing.ms / spawn.ms : 0;
    state.counters["ramp_down_x"] = spawn.ms > 0 ? cabin_ramp.ms / spawn.ms : 0;
    tree.set_current_scene(nullptr);
}

BENCHMARK(BM_CabinAgainstSpawnView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
