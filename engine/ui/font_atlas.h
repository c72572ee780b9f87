#pragma once
// The glyph atlas shared by every font: RGBA pages (white with coverage in alpha) filled on the
// CPU as glyphs are first drawn, and uploaded to GL textures when the renderer binds them.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/ui/ui_types.h"

namespace eng {

struct AtlasGlyph {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, top = 0;  // bitmap offset from the pen position, top upward
};

class FontAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;
    static FontAtlas& get();

    const AtlasGlyph* find(const void* face, uint32_t glyph, int size, int outline) const;
    // Copies a coverage bitmap (rows of pitch bytes) into a page; returns the stored glyph.
    const AtlasGlyph& insert(const void* face, uint32_t glyph, int size, int outline, const uint8_t* coverage,
                             int w, int h, int pitch, int left, int top);
    int page_count() const { return int(_pages.size()); }
    // Every page keeps a small opaque block: untextured shapes sample it, so shapes and text
    // share one texture and one batch. Makes the first page when there is none.
    void ensure_page();
    static Vec2 white_uv() { return Vec2(2.5f / float(PAGE_SIZE)); }
    // The page's GL texture, uploading what changed; 0 without a GL context.
    unsigned gl_texture(int page);
    // Forgets GL objects (the context is going away); pages stay and upload again later.
    void release_gl();

private:
    void add_page();
    struct Page {
        std::vector<uint8_t> pixels;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
        int dirty_y0 = 0, dirty_y1 = 0;
        unsigned gl = 0;
    };
    using Key = std::tuple<const void*, uint32_t, int, int>;
    std::map<Key, AtlasGlyph> _glyphs;
    std::vector<Page> _pages;
};

}  // namespace eng
