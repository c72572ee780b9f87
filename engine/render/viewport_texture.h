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
    // Counts as a use of the picture (a draw binds it): see shown_since_rendered.
    unsigned gl_texture() override;

    // (Re)makes the colour buffer for this size; returns its framebuffer (0 without GL).
    unsigned ensure(int w, int h);
    unsigned framebuffer() const { return _fbo; }
    // Reads the last picture back (rows from the top); empty before the first render or without GL.
    Image read_image() const;
    void release();
    // The viewport marks each new picture; a draw that binds the texture afterwards shows it.
    void mark_rendered();
    bool shown_since_rendered() const { return _shown > _rendered; }

private:
    int _width = 0, _height = 0;
    unsigned _tex = 0, _fbo = 0;
    uint64_t _rendered = 0, _shown = 0;  // stamps of one clock shared by every viewport texture
};

}  // namespace eng
