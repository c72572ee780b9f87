// Frame time of a scene like a planet's surface at 1280x720: nine 64 m terrain chunks, 20,000
// instanced grass blades, 300 meshes, fog, glow, a shadowed sun and a sky. The argument leaves
// parts out (see Without) to show where the time goes.
// TV_BENCH_PICTURE=<file.png> saves the last frame; TV_BENCH_SHADOW_SIZE=<n> sets the shadow map size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/app/app.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"

namespace {

using namespace eng;

// Builds one fixed scene per run and steps it frame by frame, ending each frame with glFinish so
// that an iteration includes its GL work. The ground, the grass and the props all take their
// height from the same function, so they line up without a stored height map. The bits of the
// argument travel through run_frames to the scene's build, which switches the matching parts off.
// One benchmark holds the camera still and varies those bits; the other keeps everything and moves
// the camera.
constexpr float CHUNK = 64.0f;
constexpr int CHUNK_CELLS = 64;

// A pure function of world x and z, so neighbouring chunks agree along their shared edge. The
// result stays within 2.5 + 0.8 = 3.3 m of zero.
float height_at(float x, float z) {
    return 2.5f * std::sin(x * 0.05f) * std::cos(z * 0.043f) + 0.8f * std::sin(x * 0.17f + z * 0.11f);
}

// Builds one chunk in world coordinates with its corner at (ox, oz). 64 cells need 65 vertices a
// side: 4,225 vertices and 8,192 triangles.
std::shared_ptr<Mesh> terrain_chunk(float ox, float oz) {
    Surface s;
    for (int j = 0; j <= CHUNK_CELLS; ++j)
        for (int i = 0; i <= CHUNK_CELLS; ++i) {
            // CHUNK is a float, so the division keeps fractions if the cell count changes. At i =
            // 64 x is ox + 64, exactly where the next chunk begins, which leaves no gap.
            float x = ox + CHUNK * i / CHUNK_CELLS, z = oz + CHUNK * j / CHUNK_CELLS;
            float h = height_at(x, z);
            s.positions.push_back({x, h, z});
            // Blends from green in the hollows to brown on the rises: h = -2.5 gives 0, h = 0
            // gives 0.5, and 2.5 or more gives 1.
            float t = std::clamp(h * 0.2f + 0.5f, 0.0f, 1.0f);
            s.colors.push_back(Vec4(glm::mix(Vec3(0.25f, 0.42f, 0.18f), Vec3(0.45f, 0.38f, 0.28f), t), 1));
        }
    // Vertices were pushed row by row along x, so a row is 65 apart: at(0, 1) is 65, and the first
    // cell uses 0, 1, 66 and 0, 66, 65. Changing the order of the loops above means changing this
    // too.
    auto at = [](int i, int j) { return uint32_t(j * (CHUNK_CELLS + 1) + i); };
    for (int j = 0; j < CHUNK_CELLS; ++j)
        for (int i = 0; i < CHUNK_CELLS; ++i)
            // Clockwise seen from above.
            s.indices.insert(s.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1),
                                               at(i, j + 1)});
    // Comes after the positions and indices, which the normals are worked out from.
    s.generate_normals();
    auto mat = std::make_shared<StandardMaterial>();
    mat->vertex_color = true;
    mat->roughness = 0.9f;
    s.material = mat;
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    return m;
}

// One upright triangle, 8 cm wide and 45 cm tall, shared by all the instances. Culling is off
// because each blade is turned at random and would vanish when seen from behind; blades cast no
// shadow, so the shadow pass does not carry them.
std::shared_ptr<Mesh> grass_blade() {
    Surface s;
    s.positions = {{-0.04f, 0, 0}, {0.04f, 0, 0}, {0, 0.45f, 0}};
    s.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    s.indices = {0, 2, 1};
    auto mat = std::make_shared<StandardMaterial>();
    mat->vertex_color = true;
    mat->cull_mode = CullMode::Disabled;
    mat->cast_shadow = false;
    s.material = mat;
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    return m;
}

// Parts left out, to show what the frame time goes to.
enum Without { WITHOUT_NOTHING = 0, WITHOUT_GLOW = 1, WITHOUT_SHADOW = 2, WITHOUT_GRASS = 4, WITHOUT_SKY = 8 };

// Members are destroyed in reverse order, so the tree and its nodes go while the app still exists;
// keep app declared first. The camera pointer is not owned: the node belongs to the tree.
struct ReferenceScene {
    std::unique_ptr<App> app;
    SceneTree tree;
    Camera3D* camera = nullptr;

    // Returns false when the app cannot start, before any node is added and with camera still
    // null, so the caller must not draw. The bits in without can be combined freely.
    bool build(int without) {
        App::Options o;
        o.display = App::Display::Headless;
        app = std::make_unique<App>(o);
        if (!app->init()) return false;
        Node* world = tree.root();
        // Nine chunks centred on the origin: corners at -96, -32 and 32 cover -96 to 96 m, which
        // holds the props (within 90 m) and the grass (within 30 m).
        for (int cz = -1; cz <= 1; ++cz)
            for (int cx = -1; cx <= 1; ++cx)
                world->add_child(std::make_unique<MeshInstance3D>("Chunk", terrain_chunk(cx * CHUNK - CHUNK / 2,
                                                                                         cz * CHUNK - CHUNK / 2)));
        auto grass = std::make_shared<MultiMesh>();
        grass->mesh = grass_blade();
        grass->set_instance_count(20000);
        uint32_t seed = 7;
        // The unsigned seed wraps at 32 bits, and its top 24 bits, which a float holds exactly,
        // give a value from 0 up to but not including 1. The fixed start gives the same scene on
        // every run.
        auto rnd = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
        for (int i = 0; i < 20000; ++i) {
            float x = (rnd() - 0.5f) * 60, z = (rnd() - 0.5f) * 60;
            grass->set_instance_transform(i, Transform3D(basis_from_euler({0, rnd() * 6.28f, 0}), {x, height_at(x, z), z}));
            grass->set_instance_color(i, Vec4(0.3f + 0.2f * rnd(), 0.6f + 0.2f * rnd(), 0.2f, 1));
        }
        // The blades are generated even when they are left out, so the random sequence reaches the
        // props at the same point and they stand in the same places in every variant.
        if (!(without & WITHOUT_GRASS)) world->add_child(std::make_unique<MultiMeshInstance3D>("Grass", grass));
        std::shared_ptr<Mesh> shapes[] = {box_mesh(Vec3(1.5f)), sphere_mesh(0.8f, 1.6f, 24, 12),
                                          cylinder_mesh(0.3f, 0.4f, 3.0f, 16), cylinder_mesh(0.0f, 1.2f, 2.5f, 16)};
        // The 300 props share four meshes but each gets its own material through the override.
        for (int i = 0; i < 300; ++i) {
            float x = (rnd() - 0.5f) * 180, z = (rnd() - 0.5f) * 180;
            auto mat = std::make_shared<StandardMaterial>();
            mat->albedo = {0.4f + 0.3f * rnd(), 0.35f + 0.2f * rnd(), 0.3f, 1};
            mat->roughness = 0.6f;
            // Props 0, 50, 100, 150, 200 and 250 emit light, so the glow pass has bright spots to
            // spread.
            if (i % 50 == 0) {
                mat->emission_enabled = true;
                mat->emission = {0.3f, 0.8f, 1.0f, 1};
                mat->emission_energy = 4;
            }
            auto* mi = world->add_new_child<MeshInstance3D>("Prop", shapes[i % 4]);
            mi->material_override = mat;
            mi->set_position({x, height_at(x, z) + 0.6f, z});
        }
        auto env = std::make_shared<Environment>();
        env->background = without & WITHOUT_SKY ? Background::Color : Background::Sky;
        env->background_color = {0.6f, 0.68f, 0.78f, 1};
        env->ambient_light_color = {0.35f, 0.4f, 0.5f, 1};
        env->ambient_light_energy = 0.6f;
        env->fog_enabled = true;
        env->fog_density = 0.006f;
        // Same colour as the plain background, so distant ground fades into it when the sky is
        // left out.
        env->fog_light_color = {0.6f, 0.68f, 0.78f, 1};
        env->fog_sky_affect = 0.3f;
        env->glow_enabled = !(without & WITHOUT_GLOW);
        env->tonemap_mode = ToneMapper::Aces;
        env->tonemap_exposure = 1.1f;
        world->add_new_child<WorldEnvironment>(env);
        auto* sun = world->add_new_child<DirectionalLight3D>();
        sun->shadow_enabled = !(without & WITHOUT_SHADOW);
        sun->light_energy = 1.4f;
        sun->light_color = {1, 0.95f, 0.85f, 1};
        sun->set_rotation({-0.9f, 0.6f, 0});
        camera = world->add_new_child<Camera3D>();
        camera->set_position({0, 6, 30});
        camera->look_at({0, 1, 0});
        camera->far = 2000;
        camera->make_current();
        return true;
    }
};

// User plus system time of the whole process; seconds and microseconds are summed apart, so 1 s
// and 500,000 us give 1.5.
double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Frames of the reference scene; walk_per_frame moves the camera sideways each frame (metres).
void run_frames(benchmark::State& state, int without, float walk_per_frame) {
    ReferenceScene scene;
    // Set before the scene is built, so the first frame already uses this size.
    if (const char* size = std::getenv("TV_BENCH_SHADOW_SIZE")) Renderer::get().shadow_map_size = std::atoi(size);
    if (!scene.build(without)) {
        state.SkipWithError("no GL context");
        return;
    }
    scene.app->step_frame(scene.tree, 1.0 / 60.0);  // uploads and shader builds
    // Waits for the warm-up frame, or its remaining GL work would be charged to the first
    // iteration.
    glFinish();
    // Processor time of every thread (the software rasteriser's too): on a shared machine the wall
    // time depends on the other loads, this does not.
    double cpu_before = process_cpu_seconds();
    int shadow_redraws = 0;
    for (auto _ : state) {
        // Only the position changes, so the view direction stays. The distance grows with the
        // iteration count: 100 frames move the camera 10 m.
        if (walk_per_frame != 0) scene.camera->set_position(scene.camera->position() + Vec3(walk_per_frame, 0, 0));
        scene.app->step_frame(scene.tree, 1.0 / 60.0);
        glFinish();
        shadow_redraws += Renderer::get().stats().shadow_redraws;
    }
    double frames = double(state.iterations());
    // Seconds over the whole loop become milliseconds a frame: 6 s over 120 frames is 50.
    state.counters["cpu_all_threads_ms"] = (process_cpu_seconds() - cpu_before) * 1000.0 / frames;
    // These are the last frame's figures, not averages, so they are read before the capture below.
    const RenderStats& s = Renderer::get().stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["shadow_redraw_share"] = shadow_redraws / frames;
    state.counters["culled"] = s.objects_culled;
    if (const char* picture = std::getenv("TV_BENCH_PICTURE")) scene.app->capture_frame().save_png(picture);
}

void BM_ReferenceFrame(benchmark::State& state) { run_frames(state, int(state.range(0)), 0.0f); }

// Walking at 3 m/s at 30 frames a second: the sun's shadow map is redrawn whenever its frame steps on.
void BM_WalkingFrame(benchmark::State& state) { run_frames(state, WITHOUT_NOTHING, 0.1f); }
BENCHMARK(BM_WalkingFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The last argument sets all four bits (15), leaving the terrain, the props and the fog as the
// base cost.
BENCHMARK(BM_ReferenceFrame)
    ->ArgName("without")
    ->Arg(WITHOUT_NOTHING)
    ->Arg(WITHOUT_GLOW)
    ->Arg(WITHOUT_SHADOW)
    ->Arg(WITHOUT_GRASS)
    ->Arg(WITHOUT_SKY)
    ->Arg(WITHOUT_GLOW | WITHOUT_SHADOW | WITHOUT_GRASS | WITHOUT_SKY)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
