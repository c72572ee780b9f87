// Frame time of the outside view against the spawn view, drawn headless at 1280 x 720 in the same
// run: the planet scene as the program opens it, then the player boarded into the outside view
// (the parked ship from its orbit camera, the cabin's window views suspended), then a hover held
// about 10 m up with the dust on, then the same hover without its dust, and a hover flying forward
// (the player carried along, so the terrain streams around the ship). One iteration is one whole
// frame, waited for to the end of its GL work, with the draws and triangles of its last frame;
// "outside_far_400" is the parked view with the spawn camera's far plane. "hover_x" is the hover's
// frame over the spawn view's; every view's "_x" is its frame over the spawn view's, and the spawn
// view is also counted in flat full-screen passes timed between its frames ("spawn_flat_passes").
// Each view reports its main thread's CPU ("_cpu_ms"): llvmpipe's vertex stage runs there.
// TV_BENCH_PICTURE=<prefix> saves the outside view hovering 30, 100 and 300 m up as
// <prefix>-30m.png and so on.
// The pass timings of the spawn view and the hover are printed to name where the time goes, and
// for the spawn view and the parked outside view the triangles their cameras see, by distance and
// with the share of the chunks' instanced flora.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <iterator>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/mesh_coarse.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "engine/scene/world_renderer.h"
#include "game/diagnostics/access_key.h"
#include "game/player/camera_rig.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"
#include "game/ui/hud/hud.h"
#include "game/world/day_night.h"
#include "bench/support/frame_bench.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr int FRAMES = 40;

// The median frame and main-thread CPU, and the draws and triangles of the last frame.
struct Frame {
    double ms = 0, cpu_ms = 0;
    int draws = 0;
    long triangles = 0;
};

// With a flat pass, one is timed after each frame.
Frame frame_ms(eng::App& app, eng::SceneTree& tree, const std::function<void()>& each = {},
               tvbench::FlatPass* flat = nullptr) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < FRAMES; ++i) {
        if (each) each();
        glFinish();
        const double t0 = tvbench::now_ms(), c0 = tvbench::thread_cpu_ms();
        app.step_frame(tree, DT);
        glFinish();
        wall.push_back(tvbench::now_ms() - t0);
        cpu.push_back(tvbench::thread_cpu_ms() - c0);
        if (flat) flat->time_once();
    }
    const eng::RenderStats& stats = eng::Renderer::get().stats();
    return {tvbench::median(wall), tvbench::median(cpu), stats.draw_calls, stats.triangles};
}

// The triangles the current camera draws (in its view and visibility ranges), by the distance of
// their bounds' centre, and those of instanced meshes (the chunks' flora).
void print_view_triangles(eng::SceneTree& tree, const char* view) {
    eng::Camera3D* camera = nullptr;
    const eng::RenderScene scene = eng::collect_world(tree.current_scene(), camera);
    if (!camera) return;
    const eng::CameraParams& cam = scene.camera;
    const eng::Frustum frustum = eng::camera_frustum(cam, 1280.0f / 720.0f, cam.transform.origin);
    const float bands[] = {60.0f, 120.0f, 250.0f, INFINITY};
    double by_band[4] = {}, instanced = 0.0;
    for (const eng::DrawItem& item : scene.items) {
        if (!(item.layers & cam.cull_mask) || item.shadow_only) continue;
        eng::Vec3 lo, hi;
        long n = 0;
        if (item.multimesh && item.multimesh->mesh) {
            item.multimesh->bounds(lo, hi);
            n = eng::mesh_triangles(*item.multimesh->mesh) * item.multimesh->draw_count();
        } else if (item.mesh) {
            item.mesh->bounds(lo, hi);
            n = eng::mesh_triangles(*item.mesh);
        } else {
            continue;
        }
        if (item.custom_bounds) lo = item.bounds_lo, hi = item.bounds_hi;
        eng::Vec3 wlo(INFINITY), whi(-INFINITY);
        for (int c = 0; c < 8; ++c) {
            const eng::Vec3 corner(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
            const eng::Vec3 w = item.transform.basis * corner + (item.transform.origin - cam.transform.origin);
            wlo = glm::min(wlo, w);
            whi = glm::max(whi, w);
        }
        if (item.frustum_cull && !frustum.intersects_box(wlo, whi)) continue;
        if (eng::outside_visibility_range(item.visibility_range_begin, item.visibility_range, wlo, whi)) continue;
        const float d = glm::length((wlo + whi) * 0.5f);
        by_band[std::find_if(std::begin(bands), std::end(bands), [d](float b) { return d < b; }) - bands] += n / 1000.0;
        if (item.multimesh) instanced += n / 1000.0;
    }
    const eng::Vec3 ahead = -cam.transform.basis[2];
    std::printf("%s: k triangles in view by distance: < 60 m %.0f; 60-120 m %.0f; 120-250 m %.0f; > 250 m %.0f; "
                "instanced flora %.0f (camera fov %.0f deg, looking %.0f deg down)\n",
                view, by_band[0], by_band[1], by_band[2], by_band[3], instanced, cam.fov_degrees,
                glm::degrees(std::asin(-ahead.y)));
}

void steps(eng::App& app, eng::SceneTree& tree, int n) {
    for (int i = 0; i < n; ++i) app.step_frame(tree, DT);
}

// The hover climbed (in long steps) or sunk toward each height, held there a moment with the
// camera looking down at the ground ahead, and its picture saved at noon as <prefix>-<height>m.png.
void save_hover_pictures(eng::App& app, eng::SceneTree& tree, tv::ShipThird& view, tv::DayNight& day,
                         const std::string& prefix) {
    for (float height : {30.0f, 100.0f, 300.0f}) {
        auto toward = [&] {
            view.test_input = {std::clamp(0.1f * (height - view.hover_h) - 0.3f * view.hv.y, -1.0f, 1.0f), 0.0f};
            view.att_t = eng::Vec3(0.0f);
            view.look = {0.0f, 0.12f * std::sqrt(height)};
        };
        for (int i = 0; i < 600 && std::abs(view.hover_h - height) > 2.0f; ++i) {
            toward();
            app.step_frame(tree, 0.1);
        }
        for (int i = 0; i < 60; ++i) {  // the chunks around stream in, the camera settles
            toward();
            day.time = 0.25;
            app.step_frame(tree, DT);
        }
        app.capture_frame().save_png(prefix + "-" + std::to_string(int(height)) + "m.png");
    }
}

void BM_HoverAgainstSpawnView(benchmark::State& state) {
    tvbench::NoonSpawn s;
    if (!tvbench::open_noon_spawn(state, "tessaroven-bench-hover", s)) return;
    eng::App& app = *s.app;
    eng::SceneTree& tree = s.tree;
    steps(app, tree, 10);

    Frame spawn, parked, parked_near, hover, hover_no_dust, hover_forward;
    tvbench::FlatPass flat(1280, 720);
    for (auto _ : state) {
        spawn = frame_ms(app, tree, {}, &flat);
        tvbench::print_passes(app, tree, "spawn view", 20);
        print_view_triangles(tree, "spawn view");
        tv::ShipInterior::third_default = true;
        auto* cabin = dynamic_cast<tv::ShipInterior*>(tv::Hud::current()->board_ship());
        if (!cabin) {
            state.SkipWithError("boarding refused");
            return;
        }
        steps(app, tree, 70);
        tv::ShipThird* view = cabin->third.get();
        if (!view) {
            state.SkipWithError("no outside view");
            return;
        }
        parked = frame_ms(app, tree);
        print_view_triangles(tree, "outside parked");
        // The outside camera sees 4 km; the spawn view's camera 400 m.
        view->cam->far = tv::CameraRig::FAR;
        parked_near = frame_ms(app, tree);
        view->cam->far = tv::ShipThird::CAM_FAR;
        view->start(view->toggle_hover());
        steps(app, tree, 100);  // the engine start
        view->test_input = {0.5f, 0.0f};
        for (int i = 0; i < 200 && view->hover_h < 10.0f; ++i) app.step_frame(tree, DT);
        // A height keeper on the collective: toward 10 m, damped by the climb rate.
        auto hold = [view] {
            view->test_input = {std::clamp(0.1f * (10.0f - view->hover_h) - 0.3f * view->hv.y, -1.0f, 1.0f), 0.0f};
            view->att_t = eng::Vec3(0.0f);
        };
        steps(app, tree, 30);
        hover = frame_ms(app, tree, hold);
        tvbench::print_passes(app, tree, "hover", 20);
        view->dust()->hide();
        hover_no_dust = frame_ms(app, tree, hold);
        view->dust()->show();
        auto forward = [&] {
            hold();
            view->att_t = {0.35f, 0.0f, 0.0f};
            tv::AccessKey::_calm(*view) = 0.0;
        };
        hover_forward = frame_ms(app, tree, forward);
        if (const char* prefix = std::getenv("TV_BENCH_PICTURE")) save_hover_pictures(app, tree, *view, *s.world->day_night.get(), prefix);
    }
    const std::pair<const char*, Frame*> views[] = {{"spawn", &spawn},          {"outside_parked", &parked},
                                                    {"outside_far_400", &parked_near}, {"hover", &hover},
                                                    {"hover_no_dust", &hover_no_dust}, {"hover_forward", &hover_forward}};
    for (const auto& [name, f] : views) {
        state.counters[std::string(name) + "_ms"] = f->ms;
        state.counters[std::string(name) + "_draws"] = f->draws;
        state.counters[std::string(name) + "_ktris"] = double(f->triangles) / 1000.0;
        state.counters[std::string(name) + "_cpu_ms"] = f->cpu_ms;
        if (f != &spawn) state.counters[std::string(name) + "_x"] = spawn.ms > 0 ? f->ms / spawn.ms : 0;
    }
    const double flat_ms = tvbench::median(flat.times);
    state.counters["spawn_flat_passes"] = flat_ms > 0 ? spawn.ms / flat_ms : 0;
    tree.set_current_scene(nullptr);
}

BENCHMARK(BM_HoverAgainstSpawnView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
