#pragma once
// Text drawn into a picture with FreeType (for 3D labels): UTF-8, lines split at '\n', an outline
// around the glyphs, and a fallback font (found with fontconfig) for characters the main one lacks.
#include <string>

#include "engine/math/math.h"
#include "engine/render/image.h"

namespace eng {

struct TextRasterStyle {
    int font_size = 32;      // pixels
    int outline_size = 12;   // pixels of outline width, 0 for none
    Vec4 color{1, 1, 1, 1};  // sRGB
    Vec4 outline_color{0, 0, 0, 1};
    std::string font_path;   // empty: the system's sans-serif
};

// The picture of the text with straight alpha; empty for empty text or when no font is found.
Image rasterize_text(const std::string& text, const TextRasterStyle& style);

}  // namespace eng
