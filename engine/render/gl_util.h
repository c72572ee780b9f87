#pragma once
// Small GL helpers shared by the render targets.
namespace eng {

// A 2D texture with no mipmaps, clamped at the edges, of this format and filter.
unsigned make_texture_2d(unsigned internal_format, unsigned format, unsigned type, int w, int h, unsigned filter);
// A framebuffer drawing into color (and depth when not 0).
unsigned make_framebuffer(unsigned color, unsigned depth);

}  // namespace eng
