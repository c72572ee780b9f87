/*
 * Packs glyph bitmaps into square pages held in CPU memory and copies those pages to GL textures
 * when one is asked for. insert writes into the last page and widens that page's dirty row range,
 * and gl_texture later uploads just those rows. Glyph records sit in a map keyed by face pointer,
 * glyph, size and outline, so a lookup must pass the same four values as the insert. Pixels
 * outlive the textures, which is what lets release_gl drop them at any time.
 */
#include "engine/ui/font_atlas.h"

#include <cstring>

#include <epoxy/gl.h>

#include "engine/render/gl_context.h"

namespace eng {

FontAtlas& FontAtlas::get() {
    static FontAtlas atlas;
    return atlas;
}

void FontAtlas::add_page() {
    Page p;
    p.pixels.assign(size_t(PAGE_SIZE) * PAGE_SIZE * 4, 0);
    // Colour is white even where alpha is 0, so linear filtering at a glyph's edge does not mix in
    // black.
    for (size_t i = 0; i < p.pixels.size(); i += 4) p.pixels[i] = p.pixels[i + 1] = p.pixels[i + 2] = 255;
    // The block covers texels 1 to 3; white_uv points at 2.5, the centre of texel 2, so filtering
    // reads opaque texels only.
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x) p.pixels[(size_t(y) * PAGE_SIZE + x) * 4 + 3] = 255;
    p.shelf_x = 5;
    p.shelf_y = 1;
    p.shelf_h = 3;
    p.dirty_y0 = 0;
    p.dirty_y1 = PAGE_SIZE;
    _pages.push_back(std::move(p));
}

void FontAtlas::ensure_page() {
    if (_pages.empty()) add_page();
}

const AtlasGlyph* FontAtlas::find(const void* face, uint32_t glyph, int size, int outline) const {
    auto it = _glyphs.find({face, glyph, size, outline});
    return it == _glyphs.end() ? nullptr : &it->second;
}

const AtlasGlyph& FontAtlas::insert(const void* face, uint32_t glyph, int size, int outline, const uint8_t* coverage,
                                    int w, int h, int pitch, int left, int top) {
    AtlasGlyph g;
    g.w = std::min(w, PAGE_SIZE - 2);
    g.h = std::min(h, PAGE_SIZE - 2);
    g.left = left;
    g.top = top;
    // An empty glyph takes no room and keeps page -1, but is still stored so that find returns it.
    if (g.w > 0 && g.h > 0) {
        // Shelf packing with a pixel of padding; a full page opens the next one.
        auto fits = [&](Page& p) {
            // With shelf_x at 1000, a glyph 30 wide needs 1031 columns, so it starts a new shelf
            // below the tallest glyph of this one.
            if (p.shelf_x + g.w + 1 > PAGE_SIZE) {
                p.shelf_y += p.shelf_h + 1;
                p.shelf_x = 1;
                p.shelf_h = 0;
            }
            return p.shelf_y + g.h + 1 <= PAGE_SIZE;
        };
        if (_pages.empty() || !fits(_pages.back())) add_page();
        Page& p = _pages.back();
        g.page = int(_pages.size()) - 1;
        g.x = p.shelf_x;
        g.y = p.shelf_y;
        for (int row = 0; row < g.h; ++row)
            for (int col = 0; col < g.w; ++col)
                p.pixels[(size_t(g.y + row) * PAGE_SIZE + g.x + col) * 4 + 3] = coverage[row * pitch + col];
        p.shelf_x += g.w + 1;
        p.shelf_h = std::max(p.shelf_h, g.h);
        // An empty range is replaced, since taking the minimum with its 0 would stretch the upload
        // to the top row.
        if (p.dirty_y0 >= p.dirty_y1) {
            p.dirty_y0 = g.y;
            p.dirty_y1 = g.y + g.h;
        } else {
            p.dirty_y0 = std::min(p.dirty_y0, g.y);
            p.dirty_y1 = std::max(p.dirty_y1, g.y + g.h);
        }
    }
    // References into a std::map survive later insertions, so the result stays usable as more
    // glyphs arrive.
    return _glyphs[{face, glyph, size, outline}] = g;
}

unsigned FontAtlas::gl_texture(int index) {
    if (!gl_context_alive() || index < 0 || index >= int(_pages.size())) return 0;
    Page& p = _pages[index];
    // The first upload sends the whole page, pending rows included; later ones send a full-width
    // band.
    if (!p.gl) {
        glGenTextures(1, &p.gl);
        glBindTexture(GL_TEXTURE_2D, p.gl);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PAGE_SIZE, PAGE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
        p.dirty_y0 = p.dirty_y1 = 0;
    } else if (p.dirty_y1 > p.dirty_y0) {
        glBindTexture(GL_TEXTURE_2D, p.gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirty_y0, PAGE_SIZE, p.dirty_y1 - p.dirty_y0, GL_RGBA, GL_UNSIGNED_BYTE,
                        p.pixels.data() + size_t(p.dirty_y0) * PAGE_SIZE * 4);
        p.dirty_y0 = p.dirty_y1 = 0;
    }
    return p.gl;
}

void FontAtlas::release_gl() {
    for (Page& p : _pages) {
        if (p.gl && gl_context_alive()) glDeleteTextures(1, &p.gl);
        p.gl = 0;
    }
}

}  // namespace eng
