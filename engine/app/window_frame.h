#pragma once
// The window's picture is drawn into this framebuffer and copied to the screen at the end of the
// frame, so it can be read back at any time (after a swap the screen's buffers are undefined).
#include "engine/render/image.h"

namespace eng {

struct WindowFrame {
    unsigned fbo = 0, color = 0, depth_stencil = 0;
    int width = 0, height = 0;

    // (Re)makes the buffers for this size.
    void ensure(int w, int h);
    // Copies the picture to the window's default framebuffer.
    void present(int w, int h) const;
    Image read() const;
    void release();
};

}  // namespace eng
