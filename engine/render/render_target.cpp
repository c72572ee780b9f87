#include "engine/render/render_target.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/gl_context.h"

namespace eng {

namespace {

unsigned make_texture(GLenum internal, GLenum format, GLenum type, int w, int h, GLenum filter) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

unsigned make_fbo(unsigned color, unsigned depth) {
    unsigned f = 0;
    glGenFramebuffers(1, &f);
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    return f;
}

}  // namespace

RenderTarget::~RenderTarget() {
    if (gl_context_alive()) release();
}

void RenderTarget::ensure(int w, int h, int samples) {
    samples = std::max(samples, 1);
    if (hdr_fbo && w == width && h == height && samples == msaa) return;
    release();
    width = w;
    height = h;
    msaa = samples;
    hdr_color = make_texture(GL_RGBA16F, GL_RGBA, GL_FLOAT, w, h, GL_LINEAR);
    depth = make_texture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, w, h, GL_NEAREST);
    hdr_fbo = make_fbo(hdr_color, depth);
    color_only_fbo = make_fbo(hdr_color, 0);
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
    int gw = w, gh = h;
    for (int i = 0; i < GLOW_LEVELS; ++i) {
        gw = std::max(gw / 2, 1);
        gh = std::max(gh / 2, 1);
        glow_w[i] = gw;
        glow_h[i] = gh;
        glow_tex[i] = make_texture(GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, gw, gh, GL_LINEAR);
        glow_fbo[i] = make_fbo(glow_tex[i], 0);
        glow_tmp_tex[i] = make_texture(GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, gw, gh, GL_LINEAR);
        glow_tmp_fbo[i] = make_fbo(glow_tmp_tex[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::resolve() const {
    if (msaa <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr_fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::release() {
    if (!hdr_fbo) return;
    unsigned fbos[] = {msaa_fbo, hdr_fbo, color_only_fbo};
    glDeleteFramebuffers(3, fbos);
    glDeleteFramebuffers(GLOW_LEVELS, glow_fbo);
    glDeleteFramebuffers(GLOW_LEVELS, glow_tmp_fbo);
    unsigned texs[] = {hdr_color, depth};
    glDeleteTextures(2, texs);
    glDeleteTextures(GLOW_LEVELS, glow_tex);
    glDeleteTextures(GLOW_LEVELS, glow_tmp_tex);
    unsigned rbs[] = {msaa_color, msaa_depth};
    glDeleteRenderbuffers(2, rbs);
    msaa_fbo = msaa_color = msaa_depth = hdr_fbo = hdr_color = depth = color_only_fbo = 0;
    for (int i = 0; i < GLOW_LEVELS; ++i) glow_fbo[i] = glow_tex[i] = glow_tmp_fbo[i] = glow_tmp_tex[i] = 0;
    width = height = 0;
    msaa = 1;
}

}  // namespace eng
