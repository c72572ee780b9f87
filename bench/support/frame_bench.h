#pragma once
// What the frame-time benchmarks share: the packaged root next to the program, a user folder of
// their own, the offscreen video driver, the headless frame loop with the planet scene as the
// program opens it, wall-clock and CPU milliseconds, the flat pass a frame is counted in and the
// median of a run. Header-only: each benchmark folder is a program of its own.
#include <epoxy/gl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_program.h"
#include "engine/render/shader_sources.h"
#include "engine/scene/world_renderer.h"
#include "engine/ui/ui.h"
#include "game/services.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/world.h"

namespace tvbench {

inline double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Every thread of the process, the rasteriser's included: the work of a frame, which a busy
// machine stretches less than the wall time.
inline double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// One full-screen triangle of a constant colour into a window-sized HDR picture: the unit a frame
// is counted in. Timed between the frames, so both see the same load on the machine.
class FlatPass {
public:
    FlatPass(int width, int height) : _width(width), _height(height) {
        _tex = eng::make_texture_2d(GL_RGBA16F, GL_RGBA, GL_FLOAT, width, height, GL_LINEAR);
        _fbo = eng::make_framebuffer(_tex, 0);
        const char* fragment = "in vec2 v_uv;\nout vec4 frag_color;\nvoid main() { frag_color = vec4(v_uv, 0.5, 1.0); }\n";
        std::string error;
        _ok = _program.build(eng::glsl::compose("", "", eng::glsl::FULLSCREEN_VERTEX),
                             eng::glsl::compose("", "", fragment), error);
        glGenVertexArrays(1, &_vao);
    }
    ~FlatPass() {
        glDeleteVertexArrays(1, &_vao);
        glDeleteFramebuffers(1, &_fbo);
        glDeleteTextures(1, &_tex);
    }
    FlatPass(const FlatPass&) = delete;
    FlatPass& operator=(const FlatPass&) = delete;
    void time_once() {
        if (!_ok) return;
        glBindVertexArray(_vao);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glViewport(0, 0, _width, _height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        _program.use();
        glFinish();
        double t0 = now_ms(), w0 = process_cpu_ms();
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
        times.push_back(now_ms() - t0);
        work.push_back(process_cpu_ms() - w0);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::vector<double> times, work;

private:
    int _width, _height;
    unsigned _tex = 0, _fbo = 0, _vao = 0;
    eng::ShaderProgram _program;
    bool _ok = false;
};

// TV_RES_DIR (unless set) at the build's packaged root, TV_USER_DIR at a temporary folder named
// user_folder, and the offscreen video driver (unless another is asked for).
inline void point_at_packaged_root(const std::string& user_folder) {
    if (!std::getenv("TV_RES_DIR")) {
        char exe[PATH_MAX] = {};
        if (readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) {
            auto res = std::filesystem::path(exe).parent_path().parent_path() / "res";
            setenv("TV_RES_DIR", res.c_str(), 1);
        }
    }
    std::string user = (std::filesystem::temp_directory_path() / user_folder).string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// The frame loop without a window at that size, the interface drawn over each frame; null when
// no GL context can be had.
inline std::unique_ptr<eng::App> open_headless_app(int width, int height) {
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    options.width = width;
    options.height = height;
    auto app = std::make_unique<eng::App>(options);
    if (!app->init()) return nullptr;
    app->draw_ui = [](eng::SceneTree& tree, int w, int h) { eng::ui::draw_canvas(tree, w, h); };
    return app;
}

// The services and the planet scene as the program opens them, offline in a fresh save, run until
// the disc of chunks around the spawn has streamed in (at most 600 frames).
inline tv::World* open_spawn_scene(eng::App& app, eng::SceneTree& tree) {
    tv::start_services(tree, {"--tv-fresh", "--tv-no-net"});
    auto* world = static_cast<tv::World*>(tree.set_current_scene(std::make_unique<tv::World>()));
    for (int i = 0; i < 600 && world->chunks->loaded_count() < int(world->chunks->chunks.size()); ++i)
        app.step_frame(tree, 1.0 / 60.0);
    return world;
}

// Where the views measured against the spawn view start: the packaged root with a user folder of
// its own, the headless frame loop at 1280 x 720 and the planet scene at noon.
struct NoonSpawn {
    std::unique_ptr<eng::App> app;
    eng::SceneTree tree;
    tv::World* world = nullptr;
};

// False (and the benchmark skipped) when no GL context can be had.
inline bool open_noon_spawn(benchmark::State& state, const std::string& user_folder, NoonSpawn& s) {
    point_at_packaged_root(user_folder);
    s.app = open_headless_app(1280, 720);
    if (!s.app) {
        state.SkipWithError("no GL context");
        return false;
    }
    s.world = open_spawn_scene(*s.app, s.tree);
    s.world->day_night->time = 0.25;
    s.world->day_night->apply(true);
    return true;
}

// frames more frames timed pass by pass (GL finished around each), printed as a line
// "<view>: passes (ms, GL finished around each): name ms; ..." in the order the passes ran, then the
// main thread's CPU time and that of all threads in each.
inline void print_passes(eng::App& app, eng::SceneTree& tree, const char* view, int frames) {
    eng::Renderer& renderer = eng::Renderer::get();
    std::map<std::string, double> passes, pass_cpu, pass_work;
    std::vector<std::string> order;
    renderer.profile_passes = true;
    for (int i = 0; i < frames; ++i) {
        app.step_frame(tree, 1.0 / 60.0);
        for (auto& [name, ms] : renderer.stats().pass_ms) {
            if (!passes.count(name)) order.push_back(name);
            passes[name] += ms / frames;
        }
        for (auto& [name, ms] : renderer.stats().pass_cpu_ms) pass_cpu[name] += ms / frames;
        for (auto& [name, ms] : renderer.stats().pass_work_ms) pass_work[name] += ms / frames;
    }
    renderer.profile_passes = false;
    std::printf("%s: passes (ms, GL finished around each):", view);
    for (auto& name : order) std::printf(" %s %.1f;", name.c_str(), passes[name]);
    std::printf("\n%s: main thread's CPU in each pass (ms):", view);
    for (auto& name : order) std::printf(" %s %.1f;", name.c_str(), pass_cpu[name]);
    std::printf("\n%s: CPU of all threads in each pass (ms):", view);
    for (auto& name : order) std::printf(" %s %.1f;", name.c_str(), pass_work[name]);
    std::printf("\n");
}

// frames more frames split in four, GL finished around each part, printed as a line "<view>: frame
// parts (ms): before 3D ms; 3D ms; interface ms; after the interface ms": the events, physics and
// process before the 3D picture, the picture, the interface over it, then the copy to the window,
// the swap and the end-of-frame work. The app's hooks are put back afterwards.
inline void print_frame_parts(eng::App& app, eng::SceneTree& tree, const char* view, int frames) {
    auto render_3d = app.render_3d;
    auto draw_ui = app.draw_ui;
    double mark = 0, before = 0, picture = 0, ui = 0, after = 0;
    auto lap = [&mark](double& into) {
        glFinish();
        double t = now_ms();
        into += t - mark;
        mark = t;
    };
    app.render_3d = [&](eng::SceneTree& t, int w, int h) {
        lap(before);
        if (render_3d) render_3d(t, w, h);
        else eng::render_scene_tree(t, w, h, app.clear_color(), app.options().msaa, app.options().screen_space_aa);
        lap(picture);
    };
    app.draw_ui = [&](eng::SceneTree& t, int w, int h) {
        if (draw_ui) draw_ui(t, w, h);
        lap(ui);
    };
    for (int i = 0; i < frames; ++i) {
        glFinish();
        mark = now_ms();
        app.step_frame(tree, 1.0 / 60.0);
        lap(after);
    }
    app.render_3d = render_3d;
    app.draw_ui = draw_ui;
    std::printf("%s: frame parts (ms): before 3D %.1f; 3D %.1f; interface %.1f; after the interface %.1f\n", view,
                before / frames, picture / frames, ui / frames, after / frames);
}

// frames more frames timed pass by pass, one line per size of render (off-screen views first),
// averaged over the renders of that size, with how many of them a frame made (views that take
// turns render on some frames only): "<view> render w x h, n a frame: total ms; name ms; ...;
// draws, triangles, shadow triangles, kept-map redraws per render".
inline void print_renders(eng::App& app, eng::SceneTree& tree, const char* view, int frames) {
    eng::Renderer& renderer = eng::Renderer::get();
    struct Sum {
        int width = 0, height = 0, count = 0;
        std::map<std::string, double> ms;
        std::vector<std::string> order;
        double draws = 0, triangles = 0, shadow_triangles = 0, redraws = 0;
    };
    std::vector<Sum> sizes;
    renderer.profile_passes = true;
    for (int i = 0; i < frames; ++i) {
        renderer.profiled_renders.clear();
        app.step_frame(tree, 1.0 / 60.0);
        for (const eng::RenderStats& st : renderer.profiled_renders) {
            auto it = std::find_if(sizes.begin(), sizes.end(),
                                   [&](const Sum& s) { return s.width == st.width && s.height == st.height; });
            if (it == sizes.end()) {
                it = sizes.insert(sizes.end(), Sum{});
                it->width = st.width;
                it->height = st.height;
            }
            Sum& sum = *it;
            ++sum.count;
            for (auto& [name, ms] : st.pass_ms) {
                if (!sum.ms.count(name)) sum.order.push_back(name);
                sum.ms[name] += ms;
            }
            sum.draws += st.draw_calls;
            sum.triangles += double(st.triangles);
            sum.shadow_triangles += double(st.shadow_triangles);
            sum.redraws += st.shadow_redraws;
        }
    }
    renderer.profile_passes = false;
    renderer.profiled_renders.clear();
    for (const Sum& sum : sizes) {
        const double n = sum.count;
        double total = 0;
        for (auto& [name, ms] : sum.ms) total += ms / n;
        std::printf("%s: render %d x %d, %.2f a frame: %.1f ms;", view, sum.width, sum.height, n / frames, total);
        for (auto& name : sum.order) std::printf(" %s %.1f;", name.c_str(), sum.ms.at(name) / n);
        std::printf(" draws %.0f, triangles %.0f, shadow triangles %.0f, kept-map redraws %.2f\n", sum.draws / n,
                    sum.triangles / n, sum.shadow_triangles / n, sum.redraws / n);
    }
}

}  // namespace tvbench
