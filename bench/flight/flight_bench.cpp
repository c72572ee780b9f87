// Frame time of space flight against the spawn view, in one run so both see the same machine
// load: the planet scene as the program opens it, then a flight added under it (as the cabin's
// take-off does), seen from the cockpit at 1.6 departure radii (planet, shells, sun and halos,
// stars, belt and rocks in view) and from the chase view in cruise (streaks and the lever). All
// drawn headless at 1280 x 720; one iteration is one whole frame, waited for to the end of its GL
// work. Each view also reports its draws and triangles and the time of each pass over a few
// frames timed pass by pass, so the causes are named. BM_Recenter times one shift of the
// floating frame with the whole space scene in it.
// TV_BENCH_PICTURE=<prefix> saves the last frame of each view as <prefix>-<view>.png.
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
#include <string>
#include <vector>

#include "bench/support/frame_bench.h"
#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/ui.h"
#include "game/services.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/world.h"

namespace {

constexpr int PROFILED_FRAMES = 8;

enum class View { Spawn, Cockpit, Chase };

const char* view_name(View v) { return v == View::Spawn ? "spawn" : v == View::Cockpit ? "cockpit" : "chase"; }

// The ship at radii departure radii, sideways to the sun, looking between the planet and the sun.
void cockpit_place(tv::Flight& f, float radii) {
    const eng::Vec3 sun = eng::safe_normalize(tv::Cosmos::SUN_DIR);
    const eng::Vec3 side = eng::safe_normalize(glm::cross(sun, eng::Vec3(0, 1, 0)));
    f.ship->set_position(f.origin_pos + side * radii * tv::Flight::R_ORIGIN);
    f.ship->set_basis(eng::basis_looking_at(eng::safe_normalize(-side * 1.3f + sun), {0, 1, 0}));
    f.velocity = eng::Vec3(0.0f);
    f.course = f.nose();
    f.course_lock = false;
}

void frame_view(benchmark::State& state, View view) {
    tvbench::NoonSpawn s;
    if (!tvbench::open_noon_spawn(state, "tessaroven-bench-flight", s)) return;
    eng::App& app = *s.app;
    eng::SceneTree& tree = s.tree;
    tv::World* world = s.world;
    const double dt = 1.0 / 60.0;
    tv::Flight* flight = nullptr;
    if (view != View::Spawn) {
        auto made = std::make_unique<tv::Flight>();
        made->world = world;
        flight = made.get();
        world->add_child(std::move(made));
        flight->cam->make_current();
        cockpit_place(*flight, view == View::Cockpit ? 1.6f : 30.0f);
        if (view == View::Chase) {
            flight->enable_chase();
            flight->set_throttle(1.0f);
            flight->velocity = flight->nose() * tv::Flight::CRUISE_SPEED;
        }
    }
    for (int i = 0; i < 10; ++i) app.step_frame(tree, dt);

    const eng::Renderer& renderer = eng::Renderer::get();
    std::vector<double> wall;
    double draws = 0, triangles = 0;
    for (auto _ : state) {
        if (view == View::Cockpit) cockpit_place(*flight, 1.6f);
        glFinish();
        double t0 = tvbench::now_ms();
        app.step_frame(tree, dt);
        glFinish();
        wall.push_back(tvbench::now_ms() - t0);
        const eng::RenderStats& s = renderer.stats();
        draws += s.draw_calls + s.shadow_draw_calls;
        triangles += s.triangles + s.shadow_triangles;
    }
    double n = std::max<double>(wall.size(), 1);
    tvbench::print_passes(app, tree, view_name(view), PROFILED_FRAMES);
    if (const char* prefix = std::getenv("TV_BENCH_PICTURE"))
        app.capture_frame().save_png(std::string(prefix) + "-" + view_name(view) + ".png");
    state.counters["frame_ms"] = tvbench::median(wall);
    state.counters["draws"] = draws / n;
    state.counters["tris_k"] = triangles / n / 1000;
    tree.set_current_scene(nullptr);
    // The next view opens a GL context of its own.
    eng::ui::release_gl();
}

void BM_SpawnView(benchmark::State& state) { frame_view(state, View::Spawn); }
void BM_FlightCockpit(benchmark::State& state) { frame_view(state, View::Cockpit); }
void BM_FlightChaseCruise(benchmark::State& state) { frame_view(state, View::Chase); }

BENCHMARK(BM_SpawnView)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_FlightCockpit)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_FlightChaseCruise)->Unit(benchmark::kMillisecond)->Iterations(40);

// One recentring: every space object of the flight shifted, the belt and the route moved.
void BM_Recenter(benchmark::State& state) {
    eng::SceneTree tree;
    auto* world = tree.root()->add_new_child<eng::Node3D>("World");
    auto made = std::make_unique<tv::Flight>();
    made->world = world;
    tv::Flight* f = made.get();
    world->add_child(std::move(made));
    for (auto _ : state) {
        f->ship->set_position({tv::Flight::RECENTER_DIST * 1.5f, 0.0f, 0.0f});
        benchmark::DoNotOptimize(f->recenter());
    }
    state.counters["objects"] = f->child_count();
}
BENCHMARK(BM_Recenter)->Unit(benchmark::kMicrosecond);

}  // namespace
