/*
 * Gives the world tests a ground computed from formulas, a way to swap the resource folder, and a
 * headless view that ends in a PNG. Slope, lowest point and picture mesh are all worked out from
 * height_at, so they agree with each other. Nature models and materials sit in shared caches that
 * have to be emptied whenever the folder changes, as ResRoot does at both ends of its life. For
 * pictures, SetUp skips the test without a GL context, make_view hangs a lit view under root, and
 * render draws and saves it.
 */
#include "game/diagnostics/access_key.h"
#include "tests/game/world/world_test_support.h"

#include "tests/support/headless_gl.h"
#include "tests/support/picture_view.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/fs.h"
#include "engine/render/environment.h"
#include "engine/render/gl_context.h"
#include "engine/render/material.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/nature_assets.h"
#include "tests/support/test_support.h"

namespace worldtest {

using eng::Vec3;

namespace {

float smoothstep(float e0, float e1, float x) {
    // The edges may be given in falling order. With 30 and 8, as for the lake, a distance of 30
    // gives 0, 19 gives 0.5 and 8 gives 1, so the ground sinks towards the middle, by 9 m at most.
    float s = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

}  // namespace

float TestGround::height_at(float x, float z) const {
    float h = 2.0f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.8f * std::sin(z * 0.13f + x * 0.03f) + 0.5f;
    float lake = std::hypot(x + 80.0f, z - 10.0f);
    return h - 9.0f * smoothstep(30.0f, 8.0f, lake);
}

float TestGround::slope_at(float x, float z) const {
    const float d = 0.8f;
    // Heights are taken 0.8 m to either side, so the differences span 1.6 m and the result is rise
    // over run: 1 means 45 degrees.
    float gx = height_at(x + d, z) - height_at(x - d, z), gz = height_at(x, z + d) - height_at(x, z - d);
    return std::hypot(gx, gz) / (2 * d);
}

std::array<float, 3> TestGround::weights_fast(float x, float) const {
    int b = only_biome >= 0 ? only_biome : (x < -40 ? 2 : (x > 40 ? 1 : 0));
    // One biome gets the full weight and the others none, so there is no blending at the borders.
    std::array<float, 3> w{0, 0, 0};
    w[size_t(b)] = 1;
    return w;
}

float TestGround::chunk_min_height(int cx, int cz) const {
    float lowest = 1e9f;
    // Both edges are included, 33 samples a side at 2 m steps. These are the same points as the
    // vertices of ground_mesh, so the result is the lowest vertex of the chunk.
    for (int j = 0; j <= 32; ++j)
        for (int i = 0; i <= 32; ++i)
            lowest = std::min(lowest, height_at(float(cx) * 64 + float(i) * 2, float(cz) * 64 + float(j) * 2));
    return lowest;
}

std::shared_ptr<eng::Mesh> TestGround::ground_mesh(int cx0, int cz0, int cx1, int cz1) const {
    const float cell = 2.0f;
    const int nx = (cx1 - cx0 + 1) * 32, nz = (cz1 - cz0 + 1) * 32;
    const eng::Vec4 colours[3] = {{0.12f, 0.2f, 0.22f, 1}, {0.45f, 0.5f, 0.55f, 1}, {0.55f, 0.52f, 0.45f, 1}};
    eng::Surface s;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            float x = float(cx0) * 64 + float(i) * cell, z = float(cz0) * 64 + float(j) * cell;
            float h = height_at(x, z);
            s.positions.push_back({x, h, z});
            std::array<float, 3> w = weights_fast(x, z);
            eng::Vec4 c = colours[0] * w[0] + colours[1] * w[1] + colours[2] * w[2];
            if (h < tv::ChunkDressing::LAKE_LEVEL + 0.6f) c = glm::mix(c, eng::Vec4(0.75f, 0.82f, 0.8f, 1), 0.5f);
            s.colors.push_back(c);
        }
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 vertices, one more than its cells, so a + n is the vertex one row
            // further along z. Both triangles of a cell run the same way round, which keeps their
            // normals on the same side.
            uint32_t a = uint32_t(j * (nx + 1) + i), n = uint32_t(nx + 1);
            s.indices.insert(s.indices.end(), {a, a + 1, a + n, a + 1, a + n + 1, a + n});
        }
    s.generate_normals();
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->vertex_color = true;
    mat->roughness = 0.95f;
    s.material = mat;
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

void clear_nature_caches() {
    // Models and skins loaded from one folder would otherwise still be served after the root has
    // moved to another.
    tv::AccessKey::_parts().clear();
    tv::AccessKey::_materials().clear();
}

ResRoot::ResRoot(const std::string& dir) {
    const char* old = std::getenv("TV_RES_DIR");
    _saved = old ? old : "";
    // The shared shader materials are made once per run: keep the shaders they read.
    eng::fs::make_dirs(dir + "/shaders");
    for (const std::string& name : eng::fs::list_dir(_saved + "/shaders"))
        eng::fs::copy_file(_saved + "/shaders/" + name, dir + "/shaders/" + name);
    setenv("TV_RES_DIR", dir.c_str(), 1);
    clear_nature_caches();
}

ResRoot::~ResRoot() {
    setenv("TV_RES_DIR", _saved.c_str(), 1);
    clear_nature_caches();
}

void WorldView::SetUpTestSuite() { tvtest::open_headless_gl(); }

void WorldView::SetUp() {
    // The context is asked for again before each test, so without one each test is reported as
    // skipped rather than failed.
    if (!tvtest::open_headless_gl()) GTEST_SKIP() << "no GL context: " << SDL_GetError();
}

eng::SubViewport& WorldView::make_view(int width, int height, const Vec3& eye, const Vec3& target) {
    auto* view = tvtest::add_picture_view(root.get(), width, height, {0.32f, 0.42f, 0.55f, 1}, {0.45f, 0.5f, 0.6f, 1});
    if (auto* sun = view->find_child_of_type<eng::DirectionalLight3D>()) sun->light_color = {1.0f, 0.95f, 0.85f, 1};
    auto* cam = view->add_new_child<eng::Camera3D>();
    cam->set_position(eye);
    cam->look_at(target);
    cam->fov = 55;
    cam->make_current();
    return *view;
}

eng::Image WorldView::render(eng::SubViewport& view, const std::string& name) {
    // The view has to be drawn before its image is read back.
    view.render(1.0);
    eng::Image img = view.get_image();
    img.save_png(tvtest::output_dir("world") + "/" + name + ".png");
    return img;
}

}  // namespace worldtest
