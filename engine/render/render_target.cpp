/*
 * Creates and frees the textures, renderbuffers and framebuffers of one viewport as a set.
 * ensure() rebuilds the set when size or sample count changes, and hdr_fbo being nonzero stands
 * for the whole set existing. ensure_effects() may replace its one picture on its own, but takes
 * its size from the width and height that ensure() stored. A frame is drawn into scene_fbo() and
 * then brought into the single-sample buffers by resolve().
 */
#include "engine/render/render_target.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/gl_context.h"
#include "engine/render/gl_util.h"

namespace eng {


RenderTarget::~RenderTarget() {
    // Without a context there is nothing left to delete and no GL call may be made.
    if (gl_context_alive()) release();
}

void RenderTarget::ensure(int w, int h, int samples) {
    samples = std::max(samples, 1);
    if (hdr_fbo && w == width && h == height && samples == msaa) return;
    // Must come before the new size is stored, because release() resets width, height and msaa. It
    // also clears effects_fbo, without which ensure_effects(2) below could keep a picture of the
    // old size.
    release();
    width = w;
    height = h;
    msaa = samples;
    hdr_color = make_texture_2d(GL_RGBA16F, GL_RGBA, GL_FLOAT, w, h, GL_LINEAR);
    depth = make_texture_2d(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, w, h, GL_NEAREST);
    hdr_fbo = make_framebuffer(hdr_color, depth);
    color_only_fbo = make_framebuffer(hdr_color, 0);
    if (msaa > 1) {
        glGenRenderbuffers(1, &msaa_color);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_RGBA16F, w, h);
        glGenRenderbuffers(1, &msaa_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH_COMPONENT32F, w, h);
        glGenFramebuffers(1, &msaa_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    }
    ldr_tex = make_texture_2d(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, GL_LINEAR);
    ldr_fbo = make_framebuffer(ldr_tex, 0);
    ensure_effects(2);
    // The glow starts at a quarter of the size: its finest level is blurred by the upsampling anyway.
    int gw = std::max(w / 2, 1), gh = std::max(h / 2, 1);
    for (int i = 0; i < GLOW_LEVELS; ++i) {
        // Each level halves before it is made, so a width of 1280 gives 320, 160 and 80. The floor
        // of 1 keeps tiny targets valid.
        gw = std::max(gw / 2, 1);
        gh = std::max(gh / 2, 1);
        glow_w[i] = gw;
        glow_h[i] = gh;
        glow_tex[i] = make_texture_2d(GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, gw, gh, GL_LINEAR);
        glow_fbo[i] = make_framebuffer(glow_tex[i], 0);
        glow_tmp_tex[i] = make_texture_2d(GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, gw, gh, GL_LINEAR);
        glow_tmp_fbo[i] = make_framebuffer(glow_tmp_tex[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::ensure_effects(int divisor) {
    divisor = std::max(divisor, 1);
    // Compares only the divisor, not the size; a new size reaches this point with effects_fbo
    // already cleared by release().
    if (effects_fbo && divisor == effects_divisor) return;
    if (effects_fbo) glDeleteFramebuffers(1, &effects_fbo);
    if (effects_tex) glDeleteTextures(1, &effects_tex);
    effects_divisor = divisor;
    effects_w = std::max(width / divisor, 1);
    effects_h = std::max(height / divisor, 1);
    effects_tex = make_texture_2d(GL_RGBA16F, GL_RGBA, GL_FLOAT, effects_w, effects_h, GL_LINEAR);
    effects_fbo = make_framebuffer(effects_tex, 0);
}

void RenderTarget::resolve() const {
    if (msaa <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr_fbo);
    // Depth can only be blitted with GL_NEAREST, and a multisample resolve needs equal rectangles.
    // The read and draw bindings stay changed afterwards, so a caller has to bind what it draws
    // into next.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::release() {
    if (!hdr_fbo) return;
    // Names that were not made, such as the multisample ones without MSAA, are 0, which GL ignores
    // on deletion. The counts passed must match the arrays.
    unsigned fbos[] = {msaa_fbo, hdr_fbo, color_only_fbo, ldr_fbo, effects_fbo};
    glDeleteFramebuffers(5, fbos);
    glDeleteFramebuffers(GLOW_LEVELS, glow_fbo);
    glDeleteFramebuffers(GLOW_LEVELS, glow_tmp_fbo);
    unsigned texs[] = {hdr_color, depth, ldr_tex, effects_tex};
    glDeleteTextures(4, texs);
    glDeleteTextures(GLOW_LEVELS, glow_tex);
    glDeleteTextures(GLOW_LEVELS, glow_tmp_tex);
    unsigned rbs[] = {msaa_color, msaa_depth};
    glDeleteRenderbuffers(2, rbs);
    // Zeroed names make a second release() return at once and the next ensure() build afresh.
    msaa_fbo = msaa_color = msaa_depth = hdr_fbo = hdr_color = depth = color_only_fbo = ldr_fbo = ldr_tex = 0;
    effects_fbo = effects_tex = 0;
    effects_w = effects_h = effects_divisor = 0;
    for (int i = 0; i < GLOW_LEVELS; ++i) glow_fbo[i] = glow_tex[i] = glow_tmp_fbo[i] = glow_tmp_tex[i] = 0;
    width = height = 0;
    msaa = 1;
}

}  // namespace eng
