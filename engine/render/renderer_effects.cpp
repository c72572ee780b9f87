// The environment's volumetric fog and screen-space ambient occlusion, drawn at a fraction of the
// size from the resolved depth and the sun's shadow map, then applied in the tone map.
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "engine/render/color_space.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_frame.h"
#include "engine/render/shader_sources.h"

namespace eng {

// False comes back before the target's effects buffers are touched, so the tone map then has
// nothing new to read from them. True means the pass has drawn.
bool Renderer::_environment_effects(Frame& f, RenderTarget& target) {
    if (effects_divisor <= 0 || !f.env) return false;
    const Environment& env = *f.env;
    bool ao = env.ssao_enabled && env.ssao_intensity > 0;
    bool fog = env.volumetric_fog_enabled && env.volumetric_fog_density > 0 && env.volumetric_fog_length > 0;
    if (!ao && !fog) return false;
    // The defines are part of the program's key, so ambient occlusion alone, fog alone and both
    // together are three separate programs.
    std::string defines = std::string(ao ? "#define AO\n" : "") + (fog ? "#define VOLUMETRIC_FOG\n" : "");
    ShaderProgram* p = _build("E" + defines, defines, "", glsl::FULLSCREEN_VERTEX, glsl::EFFECTS_FRAGMENT, nullptr);
    if (!p) return false;
    target.ensure_effects(effects_divisor);
    glBindFramebuffer(GL_FRAMEBUFFER, target.effects_fbo);
    glViewport(0, 0, target.effects_w, target.effects_h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    p->use();
    p->set("u_depth", 0);
    p->set("u_shadow_map", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.depth);
    // A sampler object bound to a unit overrides the texture's own settings. The shadow texture
    // filters linearly; through this one the same depth comparison reads a single texel. It is
    // made once and kept.
    if (!_shadow_nearest_sampler) {
        glGenSamplers(1, &_shadow_nearest_sampler);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(_shadow_nearest_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadow_sampled);
    glBindSampler(1, _shadow_nearest_sampler);
    glActiveTexture(GL_TEXTURE0);
    p->set("u_projection", f.proj);
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    // Scale and offset from stored depth to clip-space z. A stored 0.3 stays 0.3 with reversed
    // depth, and otherwise becomes 0.3 * 2 - 1 = -0.4.
    p->set("u_depth_to_ndc", _reversed ? Vec2(1, 0) : Vec2(2, -1));
    p->set("u_far_depth", _reversed ? 0.0f : 1.0f);
    p->set("u_ao_intensity", env.ssao_intensity);
    p->set("u_ao_radius", std::max(env.ssao_radius, 0.01f));
    p->set("u_fog_density", env.volumetric_fog_density);
    p->set("u_fog_length", env.volumetric_fog_length);
    p->set("u_fog_anisotropy", std::clamp(env.volumetric_fog_anisotropy, -0.95f, 0.95f));
    p->set("u_fog_albedo", srgb_to_linear(Vec3(env.volumetric_fog_albedo)));
    // Without a shadow map the sun lights the whole air: this matrix puts every point outside it.
    Mat4 outside(0);
    // With the other columns zero, any point (x, y, z, 1) lands on (2, 2, 2, 1), beyond the map's
    // 0 to 1 range.
    outside[3] = Vec4(2, 2, 2, 1);
    p->set("u_shadow_matrix", f.shadow ? f.shadow_tex : outside);
    // With no sun the energy is zero, so the radiance sent below is zero too.
    float sun_energy = f.sun ? f.sun->volumetric_fog_energy : 0.0f;
    p->set("u_sun_direction", f.sun_direction);
    p->set("u_sun_radiance", f.sun_radiance * sun_energy);
    p->set("u_ambient", f.ambient);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The depth stays bound to no unit: it is the scene's attachment again next frame.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The sampler belongs to the unit, not the texture: left there, it would override the
    // filtering of whatever is bound to unit 1 next.
    glBindSampler(1, 0);
    // The viewport returns to the frame's size, but effects_fbo stays bound, so the next pass must
    // bind its own framebuffer.
    glViewport(0, 0, f.width, f.height);
    f.last_program = nullptr;
    f.last_material = nullptr;
    return true;
}

}  // namespace eng
