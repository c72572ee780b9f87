#include "engine/scene/world_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/resolution_scale.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/visual_instance_3d.h"
#include "engine/scene/world_environment.h"

namespace eng {

namespace {

RenderTarget& window_target() {
    static RenderTarget target;
    return target;
}

// Visits the nodes of one world: invisible 3D branches and other views are left out.
void walk_world(Node* n, const std::function<void(Node*)>& visit, const std::function<void(SubViewport*)>& view) {
    for (int i = 0; i < n->child_count(); ++i) {  // by index: no copy of the child list per node
        Node* c = n->child(i);
        if (auto* sv = dynamic_cast<SubViewport*>(c)) {
            if (view) view(sv);
            continue;
        }
        if (auto* n3 = dynamic_cast<Node3D*>(c); n3 && !n3->visible()) continue;
        visit(c);
        walk_world(c, visit, view);
    }
}

void render_views(Node* world_root, double time, uint64_t frame) {
    walk_world(world_root, [](Node*) {}, [&](SubViewport* sv) {
        render_views(sv, time, frame);
        if (sv->needs_update(frame)) sv->render(time);
    });
}

}  // namespace

RenderScene collect_world(Node* world_root, Camera3D*& camera) {
    RenderScene scene;
    Camera3D* first = nullptr;
    camera = nullptr;
    WorldEnvironment* world_env = nullptr;
    walk_world(world_root, [&](Node* n) {
        if (auto* v = dynamic_cast<VisualInstance3D*>(n)) v->add_to_scene(scene);
        else if (auto* c = dynamic_cast<Camera3D*>(n)) {
            if (!first) first = c;
            if (c->current() && !camera) camera = c;
        } else if (auto* e = dynamic_cast<WorldEnvironment*>(n); e && !world_env) {
            world_env = e;
        }
    }, nullptr);
    if (!camera) camera = first;
    if (camera) {
        scene.camera = camera->params();
        scene.environment = camera->environment;
    }
    if (!scene.environment && world_env) scene.environment = world_env->environment;
    return scene;
}

Camera3D* current_camera(Node* world_root) {
    if (!world_root) return nullptr;
    Camera3D* first = nullptr;
    Camera3D* current = nullptr;
    walk_world(world_root, [&](Node* n) {
        if (auto* c = dynamic_cast<Camera3D*>(n)) {
            if (!first) first = c;
            if (c->current() && !current) current = c;
        }
    }, nullptr);
    return current ? current : first;
}

bool render_world(Node* world_root, RenderTarget& target, unsigned output_fbo, int width, int height,
                  const Vec4& clear_color, double time, bool screen_space_aa, float resolution_scale,
                  Camera3D* through) {
    Camera3D* camera = nullptr;
    RenderScene scene = collect_world(world_root, camera);
    if (through) {
        camera = through;
        scene.camera = through->params();
        if (through->environment) scene.environment = through->environment;
    }
    if (!camera) return false;
    camera->set_viewport_size(Vec2(width, height));
    scene.clear_color = clear_color;
    scene.time = time;
    scene.screen_space_aa = screen_space_aa;
    int inner_w = std::max(int(std::lround(width * resolution_scale)), 1);
    int inner_h = std::max(int(std::lround(height * resolution_scale)), 1);
    if (target.width != inner_w || target.height != inner_h) target.ensure(inner_w, inner_h, target.msaa);
    Renderer::get().render(scene, target, output_fbo, width, height);
    return true;
}

void render_scene_tree(SceneTree& tree, int width, int height, const Vec4& clear_color, int msaa,
                       bool screen_space_aa) {
    if (!gl_context_alive()) return;
    double time = render_time();
    // The time since the last frame began: what the dynamic resolution follows.
    static double last_frame = -1;
    if (last_frame >= 0) window_resolution().frame_took((time - last_frame) * 1000.0);
    last_frame = time;
    Renderer::get().effects_divisor = window_resolution().effects_divisor();
    static uint64_t frames = 0;
    render_views(tree.root(), time, frames++);
    GLint output = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    float scale = window_resolution().scale();
    window_target().ensure(std::max(int(std::lround(width * scale)), 1), std::max(int(std::lround(height * scale)), 1),
                           msaa);
    render_world(tree.root(), window_target(), unsigned(output), width, height, clear_color, time, screen_space_aa,
                 scale);
}

double render_time() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void release_render_resources() {
    if (gl_context_alive()) window_target().release();
    Renderer::shutdown();
}

}  // namespace eng
