#pragma once
// Gathers the drawable nodes of a world (the tree outside any SubViewport, or one SubViewport's
// nodes) into a frame for the renderer, and renders the views of a tree.
#include "engine/core/scene_tree.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_target.h"

namespace eng {

class Camera3D;

// The frame of the world under world_root; camera is its current camera (null when it has none).
RenderScene collect_world(Node* world_root, Camera3D*& camera);
// The camera the world renders through: its current camera, else its first one; null without any.
Camera3D* current_camera(Node* world_root);
// The camera the window's world was last drawn through, without walking the world again (null
// before the first frame, or when that world had no camera).
Camera3D* window_camera();
// Renders that world into output_fbo (of width x height) through target, which is sized to that
// times resolution_scale (false when the world has no camera). A camera given as through replaces
// the world's current one (its environment too, when it has one).
bool render_world(Node* world_root, RenderTarget& target, unsigned output_fbo, int width, int height,
                  const Vec4& clear_color, double time, bool screen_space_aa = false, float resolution_scale = 1.0f,
                  Camera3D* through = nullptr);
// The frame loop's 3D step: every SubViewport that updates (inner ones first), then the main world
// into the framebuffer bound now, drawn at window_resolution() and scaled up to width x height.
void render_scene_tree(SceneTree& tree, int width, int height, const Vec4& clear_color, int msaa = 1,
                       bool screen_space_aa = false);
// Seconds since the first render (the TIME of shaders).
double render_time();
// Frees the GL objects of the renderer and the window's buffers (before the context goes).
void release_render_resources();

}  // namespace eng
