/*
 * Draws the decals over the scene's colour, then turns that colour into the finished picture. The
 * glow reads hdr_color and leaves its sum in glow_tex[0]; the tone map joins hdr_color, that glow
 * and the effects texture into the framebuffer it is given. The antialiasing and upscaling passes
 * both read ldr_tex, so the tone map must have written there before either runs. Each pass fetches
 * its program through _build and returns early when there is none, leaving its output undrawn.
 */
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/color_space.h"
#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"
#include "engine/render/renderer_frame.h"
#include "engine/render/shader_sources.h"
#include "engine/render/primitives.h"

namespace eng {

// Draws each decal as a box whose shader reads the scene's depth to find the surface inside it.
// The depth texture is read during the pass, so drawing goes to color_only_fbo, and hdr_fbo is
// bound again at the end.
void Renderer::_decals(const RenderScene& scene, Frame& f, RenderTarget& target) {
    ShaderProgram* p = _build("D", "", "", glsl::DECAL_VERTEX, glsl::DECAL_FRAGMENT, nullptr);
    if (!p) return;
    // A cube of size one, built on first use and shared: each decal's own size comes in through
    // its matrix.
    if (!_decal_cube) _decal_cube = box_mesh(Vec3(1));
    const GpuMeshBuffers* cube = _decal_cube->gpu(0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.color_only_fbo);
    p->use();
    p->set("u_view_rot", f.view_rot);
    p->set("u_projection", f.proj);
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_viewport_size", Vec2(f.width, f.height));
    p->set("u_depth_to_ndc", _reversed ? Vec2(1, 0) : Vec2(2, -1));
    p->set("u_depth", 0);
    p->set("u_texture", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.depth);
    // The far faces usually lie behind the surface being marked, so a depth test would throw them
    // away.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the far side of the box, so a camera inside it still sees the decal
    glEnable(GL_BLEND);
    // Source times destination: a decal can tint the picture but not cover it. 0.5 drawn over 0.8
    // gives 0.4, and white changes nothing.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindVertexArray(cube->vao);
    for (auto& d : scene.decals) {
        Transform3D t = d.transform.scaled(d.size);
        // The view matrix holds rotation only, so positions must be relative to the camera. With
        // the camera at x = 1000, a decal at 1003 is placed at 3.
        t.origin -= f.cam_pos;
        Mat4 model = t.to_mat4();
        p->set("u_model", model);
        // The inverse takes a point found from the depth back into the box's own space.
        p->set("u_inv_model", glm::inverse(model));
        p->set("u_modulate", Vec4(srgb_to_linear(Vec3(d.modulate)), d.modulate.a));
        p->set("u_albedo_mix", d.albedo_mix);
        p->set("u_fades", Vec2(d.upper_fade, d.lower_fade));
        p->set("u_distance_fade", Vec3(d.distance_fade ? 1.0f : 0.0f, d.distance_fade_begin, d.distance_fade_length));
        unsigned tex = d.texture ? d.texture->gl_texture() : 0;
        p->set("u_has_texture", tex ? 1 : 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, tex);
        glActiveTexture(GL_TEXTURE0);
        glDrawElements(GL_TRIANGLES, cube->index_count, GL_UNSIGNED_INT, nullptr);
        ++_stats.draw_calls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.hdr_fbo);
    f.last_program = nullptr;
    f.last_material = nullptr;
}

// Works down from the scene's colour through ever smaller levels, then adds them back up into
// level 0. Both programs are fetched before any state is changed.
void Renderer::_glow(const Environment& env, RenderTarget& target) {
    ShaderProgram* down = _build("GD", "", "", glsl::FULLSCREEN_VERTEX, glsl::GLOW_DOWNSAMPLE_FRAGMENT, nullptr);
    ShaderProgram* blur = _build("GB", "", "", glsl::FULLSCREEN_VERTEX, glsl::GLOW_BLUR_FRAGMENT, nullptr);
    if (!down || !blur) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    glActiveTexture(GL_TEXTURE0);
    // The source and its size move on together: the scene's colour for level 0, then the level
    // just drawn. The texel size sent to the shader is the source's, not that of the level being
    // written.
    unsigned source = target.hdr_color;
    int sw = target.width, sh = target.height;
    for (int i = 0; i < RenderTarget::GLOW_LEVELS; ++i) {
        int w = target.glow_w[i], h = target.glow_h[i];
        glViewport(0, 0, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_fbo[i]);
        down->use();
        down->set("u_source", 0);
        down->set("u_texel", Vec2(1.0f / sw, 1.0f / sh));
        down->set("u_first", i == 0 ? 1 : 0);
        down->set("u_threshold", env.glow_hdr_threshold);
        down->set("u_bloom", env.glow_bloom);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        source = target.glow_tex[i];
        sw = w;
        sh = h;
        // The first (half-size) level is smoothed by the upsampling alone: blurring it costs the most.
        if (i == 0) continue;
        // The blur runs across into the temporary texture, then down and back into the level,
        // because a texture cannot be read while it is being drawn into.
        blur->use();
        blur->set("u_source", 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_tmp_fbo[i]);
        blur->set("u_step", Vec2(1.0f / w, 0));
        glBindTexture(GL_TEXTURE_2D, target.glow_tex[i]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_fbo[i]);
        blur->set("u_step", Vec2(0, 1.0f / h));
        glBindTexture(GL_TEXTURE_2D, target.glow_tmp_tex[i]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Smallest to largest: each level adds the smoother one below it.
    ShaderProgram* up = _build("GU", "", "", glsl::FULLSCREEN_VERTEX, glsl::GLOW_UPSAMPLE_FRAGMENT, nullptr);
    // Without this program the levels stay separate, and the tone map finds only level 0 in
    // glow_tex[0].
    if (!up) return;
    up->use();
    up->set("u_source", 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // The smallest level has nothing below it, so the walk starts one above. With five levels, 4
    // is added to 3, then 3 to 2, 2 to 1 and 1 to 0. In any other order level 0 would miss part of
    // the sum.
    for (int i = RenderTarget::GLOW_LEVELS - 2; i >= 0; --i) {
        glViewport(0, 0, target.glow_w[i], target.glow_h[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_fbo[i]);
        up->set("u_texel", Vec2(1.0f / target.glow_w[i + 1], 1.0f / target.glow_h[i + 1]));
        glBindTexture(GL_TEXTURE_2D, target.glow_tex[i + 1]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_BLEND);
}

// The environment may be null: there is then no glow or saturation, the curve is mode 0, and
// exposure and white are both 1. Pass effects as true only once effects_tex has been drawn for
// this frame.
void Renderer::_tonemap(const Environment* env, RenderTarget& target, unsigned output_fbo, bool effects) {
    // The effects, the glow, the curve and the saturation are chosen when the program is built:
    // the software rasteriser runs both sides of a branch, and every curve besides.
    bool glow = env && env->glow_enabled;
    // A saturation of exactly 1 leaves colours as they are, so it uses the program without that
    // step.
    bool saturation = env && env->adjustment_enabled && env->adjustment_saturation != 1.0f;
    // The text is both the shader's header and its key. Glow with mode 2 gives a GLOW line
    // followed by "#define TONEMAP 2".
    std::string defines = std::string(effects ? "#define EFFECTS\n" : "") + (glow ? "#define GLOW\n" : "") +
                          (saturation ? "#define SATURATION\n" : "") + "#define TONEMAP " +
                          std::to_string(env ? int(env->tonemap_mode) : 0) + "\n";
    ShaderProgram* p = _build("T" + defines, defines, "", glsl::FULLSCREEN_VERTEX, glsl::TONEMAP_FRAGMENT, nullptr);
    if (!p) return;
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    p->use();
    p->set("u_hdr", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.hdr_color);
    if (glow) {
        p->set("u_glow", 1);
        p->set("u_glow_scale", 0.25f * env->glow_intensity * env->glow_strength);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, target.glow_tex[0]);
    }
    if (effects) {
        p->set("u_effects", 2);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, target.effects_tex);
    }
    glActiveTexture(GL_TEXTURE0);
    p->set("u_exposure", env ? env->tonemap_exposure : 1.0f);
    p->set("u_white", env ? env->tonemap_white : 1.0f);
    if (saturation) p->set("u_saturation", env->adjustment_saturation);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

namespace {

// One full-screen triangle reading source on unit 0 into fbo, with the program in use.
void draw_full_screen(unsigned source, unsigned fbo, int width, int height, unsigned empty_vao) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    // A core-profile context refuses to draw with no vertex array bound, so an empty one is bound
    // although the triangle reads no buffers.
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

void Renderer::_fxaa(RenderTarget& target, unsigned output_fbo, int width, int height) {
    ShaderProgram* p = _build("A", "", "", glsl::FULLSCREEN_VERTEX, glsl::FXAA_FRAGMENT, nullptr);
    if (!p) return;
    p->use();
    p->set("u_source", 0);
    // The texel size is that of the picture being read, which may differ from the output's width
    // and height.
    p->set("u_texel", Vec2(1.0f / target.width, 1.0f / target.height));
    draw_full_screen(target.ldr_tex, output_fbo, width, height, _empty_vao);
}

void Renderer::_upscale(RenderTarget& target, unsigned output_fbo, int width, int height) {
    ShaderProgram* p = _build("U", "", "", glsl::FULLSCREEN_VERTEX, glsl::UPSCALE_FRAGMENT, nullptr);
    if (!p) return;
    p->use();
    p->set("u_source", 0);
    // The shader gets the source's size in texels, while the viewport covers the output: a 960 by
    // 540 picture can fill 1920 by 1080.
    p->set("u_source_size", Vec2(target.width, target.height));
    draw_full_screen(target.ldr_tex, output_fbo, width, height, _empty_vao);
}

}  // namespace eng
