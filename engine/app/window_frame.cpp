/*
 * Manages an off-screen framebuffer with colour and depth-stencil renderbuffers, in the GL context
 * current at each call. ensure has to come before drawing and present; release sets the names to
 * 0, which is how ensure and read know that there is nothing yet.
 */
#include "engine/app/window_frame.h"

#include <epoxy/gl.h>

namespace eng {

void WindowFrame::ensure(int w, int h) {
    // A matching size returns early and leaves the framebuffer binding alone; only a rebuild ends
    // with fbo bound.
    if (fbo && w == width && h == height) return;
    release();
    width = w;
    height = h;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_stencil);
}

void WindowFrame::present(int w, int h) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image WindowFrame::read() const {
    if (!fbo) return {};
    Image img(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.data().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // glReadPixels delivers the bottom row first, so the rows are turned over to start at the top.
    img.flip_vertical();
    return img;
}

void WindowFrame::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth_stencil) glDeleteRenderbuffers(1, &depth_stencil);
    fbo = color = depth_stencil = 0;
    width = height = 0;
}

}  // namespace eng
