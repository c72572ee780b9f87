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
    }
    // A sphere holding the near part of the view, fixed to whole shadow texels in the light's frame
    // so the shadow edges do not crawl as the camera moves.
    float dist = std::max(sun.shadow_max_distance, 1.0f);
    float r = dist * 0.6f;
    Vec3 forward = safe_normalize(-scene.camera.transform.basis[2]);
    Mat3 light_basis = basis_looking_at(safe_normalize(-sun.transform.basis[2]));
    Vec3 centre_abs = f.cam_pos + forward * (dist * 0.4f);
    float texel = 2 * r / float(shadow_map_size);
    Vec3 ls = glm::transpose(light_basis) * centre_abs;
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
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
    Mat3 to_light = glm::transpose(light_basis);
    std::vector<const DrawEntry*> casters;
    for (auto* list : {&f.opaque, &f.shadow_only})
        for (auto& e : *list) casters.push_back(&e);
    for (const DrawEntry* ep : casters) {
        const DrawEntry& e = *ep;
        if (!e.item->cast_shadow || !e.material->cast_shadow || !(sun.cull_mask & e.item->layers)) continue;
        if (!e.material->depth_write || e.material->unshaded) continue;
        Vec3 p = to_light * (e.centre - centre_rel);
        if (std::abs(p.x) > r + e.radius || std::abs(p.y) > r + e.radius) continue;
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
