/*
 * Turns a node tree into pictures: a walk lists the visible nodes of one world and the views met
 * on the way, a second step gathers the drawn items, camera and environment from that list, and
 * the last one sizes the target and calls the renderer. The window and the off-screen views share
 * these steps. Per frame the views come first, inner before outer, then the window's world. The
 * window's target, its last camera and the frame clock live in function statics.
 */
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

// The nodes of one world in tree order, and the off-screen views met on the way: invisible 3D
// branches and the views' own nodes are left out. A frame walks the window's world once.
struct WorldWalk {
    std::vector<Node*> nodes;
    std::vector<SubViewport*> views;
};

void walk_into(Node* n, WorldWalk& out) {
    for (int i = 0; i < n->child_count(); ++i) {  // by index: no copy of the child list per node
        Node* c = n->child(i);
        if (auto* sv = node_cast<SubViewport>(c)) {
            // The view is recorded but not entered, because its nodes belong to its own world.
            out.views.push_back(sv);
            continue;
        }
        // Skipping the node skips its whole branch, so views below a hidden 3D node are not drawn
        // either. Nodes that are not Node3D are walked without a visibility test.
        if (auto* n3 = node_cast<Node3D>(c); n3 && !n3->visible()) continue;
        out.nodes.push_back(c);
        walk_into(c, out);
    }
}

WorldWalk walk_world(Node* world_root) {
    WorldWalk walk;
    if (world_root) walk_into(world_root, walk);
    return walk;
}

void render_views(const std::vector<SubViewport*>& views, double time, uint64_t frame) {
    for (SubViewport* sv : views) {
        // Inner views are drawn first, so an outer view can show their new pictures. They get
        // their turn even when the outer view does not update this frame.
        render_views(walk_world(sv).views, time, frame);
        if (sv->needs_update(frame)) sv->render(time);
    }
}

Ref<Camera3D>& last_window_camera() {
    static Ref<Camera3D> camera;
    return camera;
}

RenderScene collect_walked(const std::vector<Node*>& nodes, Camera3D*& camera) {
    RenderScene scene;
    Camera3D* first = nullptr;
    camera = nullptr;
    WorldEnvironment* world_env = nullptr;
    for (Node* n : nodes) {
        if (auto* v = node_cast<VisualInstance3D>(n)) v->add_to_scene(scene);
        else if (auto* c = node_cast<Camera3D>(n)) {
            if (!first) first = c;
            // In tree order the first current camera wins; the first camera of any kind is kept as
            // the fallback.
            if (c->current() && !camera) camera = c;
        } else if (auto* e = node_cast<WorldEnvironment>(n); e && !world_env) {
            world_env = e;
        }
    }
    if (!camera) camera = first;
    if (camera) {
        scene.camera = camera->params();
        scene.environment = camera->environment;
    }
    // The camera's own environment goes first. Of several WorldEnvironment nodes only the first in
    // tree order counts.
    if (!scene.environment && world_env) scene.environment = world_env->environment;
    return scene;
}

bool render_collected(RenderScene scene, Camera3D* camera, RenderTarget& target, unsigned output_fbo, int width,
                      int height, const Vec4& clear_color, double time, bool screen_space_aa, float resolution_scale,
                      Camera3D* through) {
    // Replacing the camera before the null test lets a world without a camera of its own be drawn.
    // The environment gathered from the world stays when this camera has none.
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
    // 1280 x 720 at a scale of 0.85 is drawn at 1088 x 612; the lower limit of 1 keeps tiny sizes
    // from rounding to nothing.
    int inner_w = std::max(int(std::lround(width * resolution_scale)), 1);
    int inner_h = std::max(int(std::lround(height * resolution_scale)), 1);
    // A resize keeps the sample count the target already has.
    if (target.width != inner_w || target.height != inner_h) target.ensure(inner_w, inner_h, target.msaa);
    Renderer::get().render(scene, target, output_fbo, width, height);
    return true;
}

}  // namespace

RenderScene collect_world(Node* world_root, Camera3D*& camera) {
    return collect_walked(walk_world(world_root).nodes, camera);
}

Camera3D* current_camera(Node* world_root) {
    Camera3D* first = nullptr;
    for (Node* n : walk_world(world_root).nodes) {
        if (auto* c = node_cast<Camera3D>(n)) {
            // A current camera ends the search at once, the same choice collect_walked makes.
            if (c->current()) return c;
            if (!first) first = c;
        }
    }
    return first;
}

Camera3D* window_camera() { return last_window_camera().get(); }

bool render_world(Node* world_root, RenderTarget& target, unsigned output_fbo, int width, int height,
                  const Vec4& clear_color, double time, bool screen_space_aa, float resolution_scale,
                  Camera3D* through) {
    Camera3D* camera = nullptr;
    RenderScene scene = collect_world(world_root, camera);
    return render_collected(std::move(scene), camera, target, output_fbo, width, height, clear_color, time,
                            screen_space_aa, resolution_scale, through);
}

void render_scene_tree(SceneTree& tree, int width, int height, const Vec4& clear_color, int msaa,
                       bool screen_space_aa) {
    if (!gl_context_alive()) return;
    double time = render_time();
    // The time since the last frame began: what the dynamic resolution follows.
    static double last_frame = -1;
    // The first frame has no earlier one to measure from. Reporting before the scale and divisor
    // are read lets a new decision apply to this same frame.
    if (last_frame >= 0) window_resolution().frame_took((time - last_frame) * 1000.0);
    last_frame = time;
    // Set before the views are drawn, so they and the window use the same divisor.
    Renderer::get().effects_divisor = window_resolution().effects_divisor();
    static uint64_t frames = 0;
    const WorldWalk walk = walk_world(tree.root());
    // The count passed on starts at 0, so views with phase 0 are due on the first frame.
    render_views(walk.views, time, frames++);
    // Read only after the views: each restores the binding it found, so this is still the caller's
    // framebuffer.
    GLint output = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    float scale = window_resolution().scale();
    window_target().ensure(std::max(int(std::lround(width * scale)), 1), std::max(int(std::lround(height * scale)), 1),
                           msaa);
    Camera3D* camera = nullptr;
    RenderScene scene = collect_walked(walk.nodes, camera);
    last_window_camera() = camera;
    render_collected(std::move(scene), camera, window_target(), unsigned(output), width, height, clear_color, time,
                     screen_space_aa, scale, nullptr);
}

double render_time() {
    // The first call fixes the start, so it returns about 0. A steady clock does not jump when the
    // system time is changed.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void release_render_resources() {
    // GL objects can only be deleted while their context lives; the renderer is shut down either
    // way.
    if (gl_context_alive()) window_target().release();
    Renderer::shutdown();
}

}  // namespace eng
