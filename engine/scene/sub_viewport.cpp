/*
 * Draws a view's 3D world and then its 2D overlay into the view's own texture, and hands input to
 * the nodes below it. A frame loop asks needs_update first and then calls render, which marks the
 * texture as rendered; WhenVisible waits until that texture has been shown again.
 */
#include "engine/scene/sub_viewport.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/gl_context.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/world_renderer.h"

namespace eng {

void SubViewport::push_input(InputEvent& ev) {
    // Depth first, children before their parent, and the view itself gets nothing. The first pass
    // calls input(), the second unhandled_input(); both stop as soon as a node marks the event
    // handled.
    std::function<void(Node*, bool)> deliver = [&](Node* n, bool unhandled) {
        for (Node* c : n->children()) {
            if (ev.handled) return;
            deliver(c, unhandled);
        }
        if (ev.handled || n == this || !n->is_processing_input()) return;
        unhandled ? n->unhandled_input(ev) : n->input(ev);
    };
    deliver(this, false);
    if (!ev.handled) deliver(this, true);
}

bool SubViewport::needs_update(uint64_t frame) const {
    if (update_mode == UpdateMode::Disabled) return false;
    if (!_texture->framebuffer()) return true;
    const uint64_t every = uint64_t(std::max(update_every, 1));
    // With update_every 3 and update_phase 4 the view renders on frames 1, 4, 7, since 4 % 3 is 1.
    // Once ignores this cadence.
    if (update_mode != UpdateMode::Once && frame % every != uint64_t(std::max(update_phase, 0)) % every) return false;
    return update_mode != UpdateMode::WhenVisible || _texture->shown_since_rendered();
}

void SubViewport::render(double time) {
    if (!gl_context_alive() || size.x <= 0 || size.y <= 0) return;
    GLint previous = 0;
    // Put back at the end: render_scene_tree reads the binding after drawing the views to learn
    // where the window's picture goes.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    unsigned fbo = _texture->ensure(size.x, size.y);
    const float scale = std::clamp(resolution_scale, 0.1f, 1.0f);
    _target.ensure(std::max(int(std::lround(size.x * scale)), 1), std::max(int(std::lround(size.y * scale)), 1), msaa);
    Node* source = world_source.get();
    Camera3D* camera = through.get();
    const bool drawn = source && camera
                           ? render_world(world_root_of(source), _target, fbo, size.x, size.y, clear_color, time,
                                          screen_space_aa, scale, camera)
                           : render_world(this, _target, fbo, size.x, size.y, clear_color, time, screen_space_aa,
                                          scale);
    _last_drawn = drawn ? Drawn{IVec2(_target.width, _target.height), _target.msaa, screen_space_aa} : Drawn{};
    // Without a camera nothing was drawn, so the old picture is cleared here.
    if (!drawn) {
        Vec4 c = clear_color;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (draw_ui) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, size.x, size.y);
        draw_ui(*this, size.x, size.y);
    }
    _texture->mark_rendered();
    if (update_mode == UpdateMode::Once) update_mode = UpdateMode::Disabled;
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

}  // namespace eng
