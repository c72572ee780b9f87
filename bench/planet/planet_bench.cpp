// Frame time of the spawn view: the planet scene as the program opens it, drawn headless at the
// window's 1280 x 720, after the disc of chunks around the spawn has streamed in. One iteration is
// one whole frame (events, physics, process, 3D render, interface, end of frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "game/services.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/world.h"

namespace {

void point_at_packaged_root() {
    if (!std::getenv("TV_RES_DIR")) {
        char exe[PATH_MAX] = {};
        if (readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) {
            auto res = std::filesystem::path(exe).parent_path().parent_path() / "res";
            setenv("TV_RES_DIR", res.c_str(), 1);
        }
    }
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-planet").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void spawn_view(benchmark::State& state, double time_of_day) {
    point_at_packaged_root();
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    eng::App app(options);
    if (!app.init()) {
        state.SkipWithError("no GL context");
        return;
    }
    eng::SceneTree tree;
    tv::start_services(tree, {"--tv-fresh", "--tv-no-net"});
    auto* world = static_cast<tv::World*>(tree.set_current_scene(std::make_unique<tv::World>()));
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 600 && world->chunks->loaded_count() < int(world->chunks->chunks.size()); ++i)
        app.step_frame(tree, dt);
    world->day_night->time = time_of_day;
    world->day_night->apply(true);
    for (int i = 0; i < 10; ++i) app.step_frame(tree, dt);
    for (auto _ : state) app.step_frame(tree, dt);
    state.counters["chunks"] = world->chunks->loaded_count();
    tree.set_current_scene(nullptr);
}

void BM_SpawnViewNoon(benchmark::State& state) { spawn_view(state, 0.25); }
void BM_SpawnViewNight(benchmark::State& state) { spawn_view(state, 0.75); }

BENCHMARK(BM_SpawnViewNoon)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_SpawnViewNight)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
