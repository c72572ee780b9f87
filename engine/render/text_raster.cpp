/*
 * Turns UTF-8 text into an RGBA picture in two passes over the same glyph choices: one measures
 * the lines, the next draws coverage into a float buffer. A widened copy of that buffer becomes
 * the outline, and both are blended into straight-alpha pixels at the end. Font lookups and opened
 * faces are kept in function-level statics shared by later calls, so a face's pixel size has to be
 * set again before use.
 */
#include "engine/render/text_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace eng {

namespace {

// Bytes that cannot start a sequence, and a sequence cut off by the end of the string, become
// U+FFFD and decoding resumes one byte later. Example: E2 82 AC has extra = 2, so cp goes 0x2,
// 0x82, 0x20AC (the euro sign).
std::vector<uint32_t> decode_utf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// A font file holding the character (0: any sans-serif), from fontconfig.
std::string find_font(uint32_t codepoint) {
    static std::map<uint32_t, std::string> cache;
    auto it = cache.find(codepoint);
    if (it != cache.end()) return it->second;
    std::string path;
    if (FcInit()) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (codepoint) {
            FcCharSet* cs = FcCharSetCreate();
            FcCharSetAddChar(cs, codepoint);
            FcPatternAddCharSet(pat, FC_CHARSET, cs);
            FcCharSetDestroy(cs);
        }
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        // The match is the closest font, which may still lack the character; glyph_of checks the
        // index afterwards. The file string belongs to the match, so it is copied before the
        // pattern is destroyed.
        if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    // An empty path is cached too, so a failed lookup is not repeated for that character.
    return cache[codepoint] = path;
}

class Faces {
public:
    // FT_Done_FreeType also destroys the library's remaining faces, so they must be released
    // first.
    ~Faces() {
        for (auto& [k, f] : _faces) FT_Done_Face(f);
        if (_lib) FT_Done_FreeType(_lib);
    }
    FT_Face get(const std::string& path, int size) {
        if (!_lib && FT_Init_FreeType(&_lib)) return nullptr;
        auto it = _faces.find(path);
        FT_Face face = nullptr;
        if (it != _faces.end()) {
            face = it->second;
        } else {
            if (path.empty() || FT_New_Face(_lib, path.c_str(), 0, &face)) face = nullptr;
            // A null face is stored as well, so a file that failed to open is not tried again.
            _faces[path] = face;
        }
        if (face) FT_Set_Pixel_Sizes(face, 0, size);
        return face;
    }

private:
    FT_Library _lib = nullptr;
    std::map<std::string, FT_Face> _faces;
};

struct Glyph {
    FT_Face face = nullptr;
    FT_UInt index = 0;
};

}  // namespace

Image rasterize_text(const std::string& text, const TextRasterStyle& style) {
    static Faces faces;
    if (text.empty()) return {};
    // Bounded so a stray value cannot ask for a picture of gigabytes.
    int size = std::clamp(style.font_size, 1, 512);
    std::string main_path = style.font_path.empty() ? find_font(0) : style.font_path;
    FT_Face main = faces.get(main_path, size);
    if (!main) {
        log_warning("3D text: no font found");
        return {};
    }
    // Tries the main font, then the fallback, and finally index 0 of the main font, FreeType's
    // missing-glyph shape.
    auto glyph_of = [&](uint32_t cp) {
        FT_UInt idx = FT_Get_Char_Index(main, cp);
        if (idx) return Glyph{main, idx};
        if (FT_Face fb = faces.get(find_font(cp), size)) {
            if (FT_UInt fi = FT_Get_Char_Index(fb, cp)) return Glyph{fb, fi};
        }
        return Glyph{main, 0};
    };
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : decode_utf8(text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    const int ascender = int(main->size->metrics.ascender >> 6);
    const int line_height = int(main->size->metrics.height >> 6);
    // Glyph indices mean something only within their own face, so a pair that crosses into a
    // fallback font gets no kerning.
    auto kerning = [](const Glyph* prev, const Glyph& g) {
        if (!prev || prev->face != g.face || !FT_HAS_KERNING(g.face)) return 0;
        FT_Vector delta{};
        FT_Get_Kerning(g.face, prev->index, g.index, FT_KERNING_DEFAULT, &delta);
        return int(delta.x >> 6);
    };
    // Has to advance as the drawing loop does, including adding nothing for a glyph that fails to
    // load, or lines would end up off centre or clipped.
    auto line_width = [&](const std::vector<uint32_t>& line) {
        long w = 0;
        Glyph prev{};
        for (uint32_t cp : line) {
            Glyph g = glyph_of(cp);
            FT_Set_Pixel_Sizes(g.face, 0, size);
            w += kerning(prev.face ? &prev : nullptr, g);
            if (!FT_Load_Glyph(g.face, g.index, FT_LOAD_DEFAULT)) w += g.face->glyph->advance.x >> 6;
            prev = g;
        }
        return int(w);
    };
    int radius = std::clamp(style.outline_size, 0, 128) / 2;
    int max_w = 0;
    std::vector<int> widths;
    for (auto& l : lines) max_w = std::max(max_w, (widths.push_back(line_width(l)), widths.back()));
    // A margin of radius + 1 on each side: with outline_size 12, radius is 6 and a 100-pixel line
    // gives W = 114.
    int W = max_w + 2 * radius + 2, H = line_height * int(lines.size()) + 2 * radius + 2;
    std::vector<float> fill(size_t(W) * H, 0.0f);
    for (size_t li = 0; li < lines.size(); ++li) {
        int pen_x = radius + 1 + (max_w - widths[li]) / 2;  // lines centred
        int baseline = radius + 1 + ascender + int(li) * line_height;
        Glyph prev{};
        for (uint32_t cp : lines[li]) {
            Glyph g = glyph_of(cp);
            FT_Set_Pixel_Sizes(g.face, 0, size);
            pen_x += kerning(prev.face ? &prev : nullptr, g);
            prev = g;
            if (FT_Load_Glyph(g.face, g.index, FT_LOAD_RENDER)) continue;
            FT_GlyphSlot slot = g.face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    int px = pen_x + slot->bitmap_left + int(x), py = baseline - slot->bitmap_top + int(y);
                    if (px < 0 || py < 0 || px >= W || py >= H) continue;
                    float& dst = fill[size_t(py) * W + px];
                    dst = std::max(dst, bm.buffer[y * bm.pitch + x] / 255.0f);
                }
            pen_x += int(slot->advance.x >> 6);
        }
    }
    std::vector<float> outline(fill);
    if (radius > 0) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Takes the strongest coverage within the radius. With radius 6, a full pixel 5
                // away gives 1, one 6 away 0.5; once m reaches 1 no further rows are searched.
                float m = 0;
                for (int dy = -radius; dy <= radius && m < 1; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                        // Soft edge: the outline fades over its last pixel.
                        float edge = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                        m = std::max(m, fill[size_t(sy) * W + sx] * edge);
                    }
                outline[size_t(y) * W + x] = m;
            }
    }
    Image img(W, H);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float f = fill[size_t(y) * W + x] * style.color.a;
            float o = radius > 0 ? outline[size_t(y) * W + x] * style.outline_color.a : 0.0f;
            float a = f + o * (1 - f);
            // Fill over outline, divided by a since the result is straight alpha. White on opaque
            // black with f = 0.5 and o = 1 gives a = 1 and rgb 0.5, stored as 128. The a > 0 test
            // avoids dividing by zero.
            Vec3 rgb = a > 0 ? (Vec3(style.color) * f + Vec3(style.outline_color) * o * (1 - f)) / a : Vec3(style.color);
            img.set_pixel(x, y, {byte(rgb.r), byte(rgb.g), byte(rgb.b), byte(a)});
        }
    return img;
}

}  // namespace eng
