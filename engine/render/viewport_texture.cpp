/*
 * Owns an off-screen colour texture with its framebuffer and records whether a finished picture
 * was bound afterwards. ensure() creates the pair, mark_rendered() and gl_texture() take stamps
 * from one counter, and release() drops the GL names. Rendered at stamp 5 and bound at 6 means
 * shown; rendered again at 7 means not yet shown.
 */
#include "engine/render/viewport_texture.h"

#include <epoxy/gl.h>

#include "engine/render/gl_context.h"
#include "engine/render/gl_util.h"

namespace eng {

namespace {

uint64_t next_stamp() {
    static uint64_t clock = 0;
    return ++clock;
}

}  // namespace

ViewportTexture::~ViewportTexture() { release(); }

unsigned ViewportTexture::gl_texture() {
    _shown = next_stamp();
    return _tex;
}

void ViewportTexture::mark_rendered() { _rendered = next_stamp(); }

unsigned ViewportTexture::ensure(int w, int h) {
    if (!gl_context_alive()) return 0;
    if (_fbo && w == _width && h == _height) return _fbo;
    release();
    _width = w;
    _height = h;
    // The tone-mapping pass writes sRGB-encoded values; sampling decodes them to linear.
    _tex = make_texture_2d(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, GL_LINEAR);
    _fbo = make_framebuffer(_tex, 0);
    return _fbo;
}

Image ViewportTexture::read_image() const {
    if (!_fbo || !gl_context_alive()) return {};
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    Image img(_width, _height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, img.data().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    // glReadPixels returns the bottom row first.
    img.flip_vertical();
    return img;
}

void ViewportTexture::release() {
    if (gl_context_alive()) {
        if (_fbo) glDeleteFramebuffers(1, &_fbo);
        if (_tex) glDeleteTextures(1, &_tex);
    }
    // Zeroed even without a context, since the names died with it; a zero _fbo also makes ensure()
    // rebuild at an unchanged size.
    _fbo = _tex = 0;
}

}  // namespace eng
