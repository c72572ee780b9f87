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

// What the shadow map's content depends on: its frame and every caster drawn into it, in any
// order (the draws are sorted by distance, which changes as the camera moves).
struct ShadowKey {
    uint64_t frame = 0, casters = 0;
    uint64_t value() const { return frame ^ casters; }
    ShadowKey(const Mat3& basis, const Vec3& centre, float radius, unsigned texture, bool reversed) {
        Hash h;
        h.add(basis), h.add(centre), h.add(radius), h.add(texture), h.add(reversed);
        frame = h.value;
    }
    template <class Entry>
    void add_caster(const Entry& e) {
        Hash h;
        const DrawItem& item = *e.item;
        h.add(item.transform.basis), h.add(item.transform.origin), h.add(e.gpu), h.add(e.material), h.add(e.instances);
        if (item.mesh) h.add(item.mesh->version());
        if (item.multimesh) h.add(item.multimesh->placement_version()), h.add(item.multimesh->draw_count());
        casters += h.value * 0x9E3779B97F4A7C15ull + 1;
    }

private:
    struct Hash {  // FNV-1a
        uint64_t value = 1469598103934665603ull;
        template <class T>
        void add(const T& v) {
            auto* bytes = reinterpret_cast<const unsigned char*>(&v);
            for (size_t i = 0; i < sizeof(T); ++i) value = (value ^ bytes[i]) * 1099511628211ull;
        }
    };
};

// Vertices that follow the time or the camera: such a caster's shadow is drawn every frame.
bool moves_with_time_or_view(const Material& m) {
    if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) return has_glsl_function(sm->code, "vertex");
    auto& s = static_cast<const StandardMaterial&>(m);
    return s.billboard || s.fixed_size;
}

}  // namespace

void Renderer::_shadow_pass(const RenderScene& scene, Frame& f) {
    if (!f.sun) return;
    const LightItem& sun = *f.sun;
    if (_shadow_tex_size != shadow_map_size) {
        if (_shadow_tex) glDeleteTextures(1, &_shadow_tex);
        if (!_shadow_fbo) glGenFramebuffers(1, &_shadow_fbo);
        glGenTextures(1, &_shadow_tex);
        glBindTexture(GL_TEXTURE_2D, _shadow_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, shadow_map_size, shadow_map_size, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadow_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        _shadow_tex_size = shadow_map_size;
        _shadow_cache.valid = false;
    }
    // A sphere holding the near part of the view. Its centre moves in steps of whole shadow texels
    // (so edges do not crawl), a few metres at a time, and the sun's direction is kept until it has
    // turned a little: the map is redrawn only when that frame or a caster changes.
    float dist = std::max(sun.shadow_max_distance, 1.0f);
    float r_view = dist * 0.6f;
    float r = r_view * (1.0f + 1.5f / SHADOW_STEPS);  // still holds the whole view sphere a step behind
    float texel = 2 * r / float(shadow_map_size);
    float step = texel * std::max(std::round(r_view / SHADOW_STEPS / texel), 1.0f);
    Vec3 sun_dir = safe_normalize(-sun.transform.basis[2]);
    if (glm::dot(sun_dir, _shadow_cache.sun_dir) < SHADOW_SUN_TURN_COS) _shadow_cache.sun_dir = sun_dir;
    Vec3 forward = safe_normalize(-scene.camera.transform.basis[2]);
    Mat3 light_basis = basis_looking_at(_shadow_cache.sun_dir);
    Vec3 centre_abs = f.cam_pos + forward * (dist * 0.4f);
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

    Mat3 to_light = glm::transpose(light_basis);
    std::vector<const DrawEntry*> casters;
    bool animated = false;
    ShadowKey key(light_basis, ls, r, _shadow_tex, _reversed);
    for (auto* list : {&f.opaque, &f.shadow_only})
        for (auto& e : *list) {
            if (!e.item->cast_shadow || !e.material->cast_shadow || !(sun.cull_mask & e.item->layers)) continue;
            if (!e.material->depth_write || e.material->unshaded) continue;
            Vec3 p = to_light * (e.centre - centre_rel);
            if (std::abs(p.x) > r + e.radius || std::abs(p.y) > r + e.radius) continue;
            casters.push_back(&e);
            key.add_caster(e);
            animated |= moves_with_time_or_view(*e.material);
        }
    if (!animated && _shadow_cache.valid && key.value() == _shadow_cache.key) return;
    _shadow_cache.valid = !animated;
    _shadow_cache.key = key.value();
    ++_stats.shadow_redraws;

    glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (const DrawEntry* ep : casters) {
        const DrawEntry& e = *ep;
        ShaderProgram* prog = _program(*e.material, false, true);
        if (!prog) continue;
        prog->use();
        prog->set("u_shadow_matrix", f.shadow_clip);
        prog->set("TIME", f.time);
        prog->set("u_camera_position", f.cam_pos);
        _draw_one(f, e, prog, true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    f.last_program = nullptr;
    f.last_material = nullptr;
}

}  // namespace eng
