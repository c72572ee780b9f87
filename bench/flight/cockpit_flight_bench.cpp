// The cockpit in flight against the spawn view, in one run so both see the same machine load: the
// planet scene as the program opens it, then the player boarded, the engines started and the
// ship taken off from the console as in play, the walker at the console watching space through
// the cabin's windows (the flight display on the front glass), 1.6 departure radii out. Drawn
// headless at 1280 x 720; one frame is waited for to the end of its GL work.
//
// The flight display's own cost, on the glass and then moved over the screen: "display_cpu_us" is
// one redraw of its drawing commands (what the display does on the main thread every frame), and
// "display_frame_ms" the whole frame's time with the display shown minus hidden (its rasterising
// included). The cabin's window views are measured apart the same way ("windows_ms").
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <vector>

#include "bench/support/frame_bench.h"
#include "engine/ui/control.h"
#include "game/interior/fps_body.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/world/day_night.h"

namespace {

constexpr int FRAMES = 30;
constexpr double DT = 1.0 / 60.0;

double frame_ms(eng::App& app, eng::SceneTree& tree) {
    std::vector<double> wall;
    for (int i = 0; i < FRAMES; ++i) {
        glFinish();
        const double t0 = tvbench::now_ms();
        app.step_frame(tree, DT);
        glFinish();
        wall.push_back(tvbench::now_ms() - t0);
    }
    return tvbench::median(wall);
}

void steps(eng::App& app, eng::SceneTree& tree, double seconds) {
    for (double t = 0.0; t < seconds; t += DT) app.step_frame(tree, DT);
}

// Median microseconds of one redraw of the display's drawing commands.
double display_cpu_us(eng::Control& display) {
    std::vector<double> us;
    for (int i = 0; i < 200; ++i) {
        const double t0 = tvbench::now_ms();
        display.queue_redraw();
        display.update_draw_list();
        us.push_back((tvbench::now_ms() - t0) * 1000.0);
    }
    return tvbench::median(us);
}

double display_frame_ms(eng::App& app, eng::SceneTree& tree, eng::Control& display) {
    const double shown = frame_ms(app, tree);
    display.hide();
    const double hidden = frame_ms(app, tree);
    display.show();
    return shown - hidden;
}

void windows_rendering(tv::ShipInterior& cabin, bool on) {
    for (tv::LiveWindow* w : {cabin.window.get(), cabin.side_windows[0].get(), cabin.side_windows[1].get()})
        if (w) w->set_rendering(on);
}

// The ship 1.6 departure radii out, sideways to the sun, the planet in the front window.
void hold_in_view(tv::Flight& f) {
    f.ship->set_position(f.origin_pos + eng::Vec3(0.0f, 0.0f, 1.6f * tv::Flight::R_ORIGIN));
    f.ship->set_basis(eng::Mat3(1.0f));
    f.velocity = eng::Vec3(0.0f);
    f.course = f.nose();
    f.course_lock = false;
}

void BM_CockpitFlightAgainstSpawnView(benchmark::State& state) {
    tvbench::NoonSpawn s;
    if (!tvbench::open_noon_spawn(state, "tessaroven-bench-cockpit-flight", s)) return;
    eng::App& app = *s.app;
    eng::SceneTree& tree = s.tree;
    steps(app, tree, 10 * DT);
    for (auto _ : state) {
        const double spawn = frame_ms(app, tree);
        tv::ShipInterior::third_default = false;
        auto* cabin = dynamic_cast<tv::ShipInterior*>(tv::Hud::current()->board_ship());
        if (!cabin) {
            state.SkipWithError("boarding refused");
            return;
        }
        steps(app, tree, 1.2);
        cabin->stand_in_cockpit();
        steps(app, tree, 1.2);  // the ramp swings up
        const double ground = frame_ms(app, tree);
        cabin->engine_time = 0.05;
        cabin->start(cabin->init_engines());
        steps(app, tree, 0.2);
        cabin->start([](tv::ShipInterior* c) -> eng::Task<void> { co_await c->takeoff(); }(cabin));
        steps(app, tree, tv::ShipInterior::TAKEOFF_TIME + 0.3);
        tv::Flight* f = cabin->flight.get();
        if (!f || !f->hud) {
            state.SkipWithError("no flight after the take-off");
            return;
        }
        hold_in_view(*f);
        steps(app, tree, 0.2);
        const double flying = frame_ms(app, tree);
        const double glass_cpu = display_cpu_us(*f->hud.get()), glass_frame = display_frame_ms(app, tree, *f->hud.get());
        windows_rendering(*cabin, false);
        const double no_windows = frame_ms(app, tree);
        windows_rendering(*cabin, true);
        f->set_screen_hud(true);
        steps(app, tree, 2 * DT);
        const double screen_cpu = display_cpu_us(*f->hud.get()), screen_frame = display_frame_ms(app, tree, *f->hud.get());
        f->set_screen_hud(false);
        tvbench::print_passes(app, tree, "cockpit-flight", 6);
        state.counters["spawn_ms"] = spawn;
        state.counters["cabin_ground_ms"] = ground;
        state.counters["cockpit_flight_ms"] = flying;
        state.counters["flight_x"] = spawn > 0 ? flying / spawn : 0;
        state.counters["windows_ms"] = flying - no_windows;
        state.counters["display_cpu_us_glass"] = glass_cpu;
        state.counters["display_frame_ms_glass"] = glass_frame;
        state.counters["display_cpu_us_screen"] = screen_cpu;
        state.counters["display_frame_ms_screen"] = screen_frame;
    }
    tree.set_current_scene(nullptr);
}

BENCHMARK(BM_CockpitFlightAgainstSpawnView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
