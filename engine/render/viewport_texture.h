#pragma once
// The picture of an off-screen viewport, usable as a texture by materials and the interface.
// The viewport renders into it; it stays valid (0 as GL name) when the viewport is gone.
#include "engine/render/texture.h"

namespace eng {

class ViewportTexture : public Texture {
public:
    ~ViewportTexture() override;
    int width() const override { return _width; }
    int height() const override { return _height; }
    unsigned gl_texture() override { return _tex; }

    // (Re)makes the colour buffer for this size; returns its framebuffer (0 without GL).
    unsigned ensure(int w, int h);
    unsigned framebuffer() const { return _fbo; }
    // Reads the last picture back (rows from the top); empty before the first render or without GL.
    Image read_image() const;
    void release();

private:
    int _width = 0, _height = 0;
    unsigned _tex = 0, _fbo = 0;
};

}  // namespace eng
