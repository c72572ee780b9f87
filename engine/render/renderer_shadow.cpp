#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/color_space.h"
#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"
#include "engine/render/renderer_frame.h"
#include "engine/render/shader_sources.h"

namespace eng {

namespace {

// Steps of the shadow frame's centre across the view sphere's radius, and how far the sun turns
// (0.25 degrees) before the map follows it.
constexpr float SHADOW_STEPS = 32.0f;
constexpr float SHADOW_SUN_TURN_COS = 0.99999048f;

// A caster's placement needs this many unchanged frames before it joins the kept map (until then it
// is drawn over a copy of the map each frame).
constexpr int SETTLE_FRAMES = 4;
// Casters unseen for this many frames are forgotten.
constexpr uint64_t FORGET_FRAMES = 120;

// Which caster a draw is (its node, surface and material) and where it stands now.
template <class Entry>
std::pair<uint64_t, uint64_t> caster_identity_and_state(const Entry& e) {
    const DrawItem& item = *e.item;
    Hash state;
    state.add(item.transform.basis).add(item.transform.origin).add(e.instances);
    if (item.mesh) state.add(item.mesh->version());
    if (item.multimesh) state.add(item.multimesh->placement_version()).add(item.multimesh->draw_count());
    Hash id;
    id.add(e.gpu).add(e.material);
    if (item.source) id.add(item.source);
    else id.add(state.value);
    return {id.value, state.value};
}

GLuint make_shadow_texture(int size) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return tex;
}

GLuint make_depth_framebuffer(GLuint tex) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return fbo;
}

// Vertices that follow the time or the camera: such a caster's shadow is drawn every frame.
bool moves_with_time_or_view(const Material& m) {
    if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m))
        return !sm->still_vertices && !sm->still_shadow && sm->code_facts().vertex;
    auto& s = static_cast<const StandardMaterial&>(m);
    return s.billboard || s.fixed_size;
}

// Vertices placed from the camera: such a caster's shadow differs between two cameras.
bool follows_view(const Material& m) {
    auto* standard = dynamic_cast<const StandardMaterial*>(&m);
    auto* shader = dynamic_cast<const ShaderMaterial*>(&m);
    return (standard && (standard->billboard || standard->fixed_size)) || (shader && shader->camera_placed);
}

// The texels of the shadow map a caster can cover: its bounds seen from the light, with room for
// vertices that sway a little past them; the whole map for vertices that follow the view.
template <class Entry>
glm::ivec4 shadow_box(const Entry& e, const Mat3& to_light, const Vec3& centre, float half_size, int texels) {
    if (follows_view(*e.material)) return glm::ivec4(0, 0, texels, texels);
    Vec3 p = to_light * (e.centre - centre);
    float reach = e.radius * 1.25f;
    float scale = float(texels) / (2 * half_size);
    auto first = [&](float v) { return std::clamp(int(std::floor((v - reach + half_size) * scale)) - 2, 0, texels); };
    auto last = [&](float v) { return std::clamp(int(std::ceil((v + reach + half_size) * scale)) + 2, 0, texels); };
    int x0 = first(p.x), y0 = first(p.y);
    return glm::ivec4(x0, y0, last(p.x) - x0, last(p.y) - y0);
}

// Boxes (x, y, width, height) grown into one wherever they overlap, so that a copy of each
// covers every texel of the boxes given, and each texel once.
std::vector<glm::ivec4> merged_boxes(std::vector<glm::ivec4> boxes) {
    auto overlap = [](const glm::ivec4& a, const glm::ivec4& b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < boxes.size() && !grew; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (!overlap(boxes[i], boxes[j])) continue;
                glm::ivec2 lo = glm::min(glm::ivec2(boxes[i]), glm::ivec2(boxes[j]));
                glm::ivec2 hi = glm::max(glm::ivec2(boxes[i].x + boxes[i].z, boxes[i].y + boxes[i].w),
                                         glm::ivec2(boxes[j].x + boxes[j].z, boxes[j].y + boxes[j].w));
                boxes[i] = glm::ivec4(lo, hi - lo);
                boxes.erase(boxes.begin() + long(j));
                grew = true;
                break;
            }
    }
    return boxes;
}

}  // namespace

void Renderer::ShadowSlot::release() {
    if (gl_context_alive()) {
        unsigned fbos[] = {fbo, kept_fbo}, texs[] = {tex, kept_tex};
        glDeleteFramebuffers(2, fbos);
        glDeleteTextures(2, texs);
    }
    *this = {};
}

// The slot that holds this frame's map, else the one used least lately (its map is drawn anew).
Renderer::ShadowSlot& Renderer::_shadow_slot(uint64_t frame_key) {
    ShadowSlot* pick = &_shadow_slots[0];
    for (ShadowSlot& slot : _shadow_slots) {
        if (slot.valid && slot.frame_key == frame_key && slot.size == shadow_map_size) {
            pick = &slot;
            break;
        }
        if (slot.last_used < pick->last_used) pick = &slot;
    }
    if (pick->size != shadow_map_size) {
        pick->release();
        pick->tex = make_shadow_texture(shadow_map_size);
        pick->fbo = make_depth_framebuffer(pick->tex);
        pick->kept_tex = make_shadow_texture(shadow_map_size);
        pick->kept_fbo = make_depth_framebuffer(pick->kept_tex);
        pick->size = shadow_map_size;
    }
    return *pick;
}

void Renderer::_shadow_pass(const RenderScene& scene, Frame& f) {
    if (!f.sun) return;
    const LightItem& sun = *f.sun;
    // A sphere holding the near part of the view (or the whole shadow distance around the camera's
    // focus). Its centre moves in steps of whole shadow texels (so edges do not crawl), a few metres
    // at a time, and the sun's direction is kept until it has turned a little: the map is redrawn
    // only when that frame or a caster changes.
    const std::optional<Vec3>& focus = scene.camera.shadow_focus;
    float dist = std::max(sun.shadow_max_distance, 1.0f);
    float r_view = focus ? dist : dist * 0.6f;
    float r = r_view * (1.0f + 1.5f / SHADOW_STEPS);  // still holds the whole view sphere a step behind
    float texel = 2 * r / float(shadow_map_size);
    float step = texel * std::max(std::round(r_view / SHADOW_STEPS / texel), 1.0f);
    Vec3 sun_dir = safe_normalize(-sun.transform.basis[2]);
    if (glm::dot(sun_dir, _shadow_cache.sun_dir) < SHADOW_SUN_TURN_COS) _shadow_cache.sun_dir = sun_dir;
    Vec3 forward = safe_normalize(-scene.camera.transform.basis[2]);
    Mat3 light_basis = basis_looking_at(_shadow_cache.sun_dir);
    Vec3 centre_abs = focus ? *focus : f.cam_pos + forward * (dist * 0.4f);
    Vec3 ls = glm::floor(glm::transpose(light_basis) * centre_abs / step + 0.5f) * step;
    Vec3 centre_rel = light_basis * ls - f.cam_pos;
    Transform3D eye(light_basis, centre_rel + light_basis[2] * (r * 4));
    Mat4 light_view = eye.affine_inverse().to_mat4();
    Mat4 ortho = _reversed ? glm::orthoRH_ZO(-r, r, -r, r, 0.0f, r * 8) : glm::orthoRH_NO(-r, r, -r, r, 0.0f, r * 8);
    f.shadow_clip = ortho * light_view;
    Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f, 0.5f, _reversed ? 0.0f : 0.5f)) *
                glm::scale(Mat4(1), Vec3(0.5f, 0.5f, _reversed ? 1.0f : 0.5f));
    f.shadow_tex = bias * f.shadow_clip;
    f.shadow = true;
    f.shadow_radius = r;
    f.shadow_centre = centre_rel;
    f.shadow_texel = texel * (1.0f + sun.shadow_bias * 10.0f);
    f.shadow_fade_from = dist * 0.8f;

    // Casters within the light's box. Those whose shadow cannot change (still material, placement
    // unchanged for a few frames) are kept in a map drawn only when the frame moves or one of them
    // changes; the others are drawn each frame over a copy of it.
    Mat3 to_light = glm::transpose(light_basis);
    Hash frame_key;
    frame_key.add(light_basis).add(ls).add(r).add(shadow_map_size).add(_reversed);
    ShadowSlot& slot = _shadow_slot(frame_key.value);
    slot.last_used = f.id;
    bool redraw = !slot.valid || frame_key.value != slot.frame_key;
    std::vector<const DrawEntry*> settled, moving;
    std::vector<std::pair<uint64_t, uint64_t>> settled_ids;
    size_t kept_seen = 0;
    uint64_t now = f.id;
    // Summed, since two views list the same casters in different orders.
    uint64_t moving_sum = 0;
    for (auto* list : {&f.opaque, &f.shadow_only})
        for (auto& e : *list) {
            if (!e.item->cast_shadow || !e.material->cast_shadow || !(sun.cull_mask & e.item->layers)) continue;
            if (!e.material->depth_write || e.material->unshaded) continue;
            Vec3 p = to_light * (e.centre - centre_rel);
            if (std::abs(p.x) > r + e.radius || std::abs(p.y) > r + e.radius || std::abs(p.z) > r * 4 + e.radius)
                continue;
            auto [id, state] = caster_identity_and_state(e);
            auto& track = _shadow_cache.tracks[id];
            if (track.seen != now) {
                track.still_frames = track.state == state ? track.still_frames + 1 : 0;
                track.state = state;
                track.seen = now;
            }
            bool still = !moves_with_time_or_view(*e.material) && track.still_frames >= SETTLE_FRAMES;
            auto kept = slot.kept.find(id);
            bool in_kept = kept != slot.kept.end() && kept->second == state;
            kept_seen += in_kept;
            if (still) {
                settled.push_back(&e), settled_ids.emplace_back(id, state);
            } else {
                moving.push_back(&e);
                Hash one;
                one.add(id).add(state);
                if (follows_view(*e.material)) one.add(f.cam_pos);
                moving_sum += one.value;
            }
            // A caster that has settled since the map was drawn joins it.
            if (still && !in_kept) redraw = true;
        }
    // A kept caster that moved, went or left the box: its old shadow must go.
    if (kept_seen != slot.kept.size()) redraw = true;
    if (now % FORGET_FRAMES == 0)
        for (auto it = _shadow_cache.tracks.begin(); it != _shadow_cache.tracks.end();)
            it = now - it->second.seen > FORGET_FRAMES ? _shadow_cache.tracks.erase(it) : std::next(it);
    _stats.shadow_moving_draws = int(moving.size());
    Hash drawn_for;
    drawn_for.add(frame_key.value).add(f.time).add(moving_sum);
    if (!redraw && slot.drawn_for == drawn_for.value) {
        _shadow_sampled = slot.sampled;
        return;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    if (redraw) {
        slot.valid = true;
        slot.copy_in_step = false;
        slot.frame_key = frame_key.value;
        slot.kept.clear();
        for (auto& [id, state] : settled_ids) slot.kept.emplace(id, state);
        _draw_casters(f, settled, slot.kept_fbo, true);
        ++_stats.shadow_redraws;
    }
    _shadow_sampled = slot.kept_tex;
    if (!moving.empty()) {
        // Only the boxes the moving casters were drawn in last frame are put back from the kept
        // map, by a pass that writes their depth (a copy of the whole map on the calling thread
        // cost more than the casters themselves), and each caster is drawn within its own box, so
        // the rest of the map stays equal to the kept one. Creatures spread over the map: the
        // union of their boxes would be half of it, their boxes a twentieth.
        std::vector<glm::ivec4>& dirty = slot.copy_dirty;
        if (!slot.copy_in_step) dirty = {glm::ivec4(0, 0, shadow_map_size, shadow_map_size)};
        _copy_depth(slot.kept_tex, slot.fbo, dirty);
        std::vector<glm::ivec4> boxes;
        for (const DrawEntry* e : moving) boxes.push_back(shadow_box(*e, to_light, centre_rel, r, shadow_map_size));
        dirty = merged_boxes(boxes);
        slot.copy_in_step = true;
        _draw_casters(f, moving, slot.fbo, false, &boxes);
        _shadow_sampled = slot.tex;
    }
    slot.sampled = _shadow_sampled;
    slot.drawn_for = drawn_for.value;
    glDisable(GL_POLYGON_OFFSET_FILL);
    f.last_program = nullptr;
    f.last_material = nullptr;
}

void Renderer::_draw_casters(Frame& f, const std::vector<const DrawEntry*>& casters, unsigned fbo, bool clear,
                             const std::vector<glm::ivec4>* boxes) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    if (clear) {
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (boxes) glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < casters.size(); ++i) {
        const DrawEntry& e = *casters[i];
        ShaderProgram* prog = _program(*e.material, false, true);
        if (!prog) continue;
        if (boxes) {
            const glm::ivec4& box = (*boxes)[i];
            if (box.z <= 0 || box.w <= 0) continue;
            glScissor(box.x, box.y, box.z, box.w);
        }
        prog->use();
        prog->set("u_shadow_matrix", f.shadow_clip);
        prog->set("TIME", f.time);
        prog->set("u_camera_position", f.cam_pos);
        _draw_one(f, e, prog, true);
    }
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::_copy_depth(unsigned from_tex, unsigned to_fbo, const std::vector<glm::ivec4>& boxes) {
    if (boxes.empty()) return;
    ShaderProgram* p = _build("Z", "", "", glsl::FULLSCREEN_VERTEX, glsl::DEPTH_COPY_FRAGMENT, nullptr);
    if (!p) return;
    if (!_depth_read_sampler) {
        // Read as plain values: the texture itself is set up for comparison.
        glGenSamplers(1, &_depth_read_sampler);
        glSamplerParameteri(_depth_read_sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glSamplerParameteri(_depth_read_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(_depth_read_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, to_fbo);
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_ALWAYS);
    p->use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from_tex);
    glBindSampler(0, _depth_read_sampler);
    p->set("u_depth", 0);
    glBindVertexArray(_empty_vao);
    for (const glm::ivec4& box : boxes) {
        if (box.z <= 0 || box.w <= 0) continue;
        glScissor(box.x, box.y, box.z, box.w);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace eng
