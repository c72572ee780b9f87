/*
 * Finds installed faces through fontconfig, loads them with FreeType, shapes text with HarfBuzz
 * and draws it as quads from the shared glyph atlas. A Font picks one primary face from its family
 * list; shape() splits text into runs by the face that has each character, and draw() later turns
 * the positioned glyphs into quads. Faces are shared between fonts and carry one current pixel
 * size, so code that measures, shapes or rasterises sets the size first. Faces, stroker and
 * shaping buffer are shared without locking, so calls must not overlap between threads. Text has
 * to be drawn at the size it was shaped with.
 */
#include "engine/ui/font.h"

#include <cmath>
#include <map>
#include <optional>
#include <strings.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include "engine/core/log.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/utf8.h"

namespace eng {

// One open face with its FreeType and HarfBuzz handles, which must agree on the size. It owns
// both, hence no copying: two copies would release the same handles twice.
struct FontFace {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int current_size = 0;
    std::string family;

    void set_size(int size) {
        if (size == current_size) return;
        FT_Set_Pixel_Sizes(ft, 0, FT_UInt(size));
        // HarfBuzz keeps its own scale taken from the FreeType face, so it must be told after the
        // size changes, or advances would still be those of the old size.
        hb_ft_font_changed(hb);
        current_size = size;
    }
    bool has(char32_t cp) const { return FT_Get_Char_Index(ft, cp) != 0; }

    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace() {
        // The HarfBuzz font holds its own reference to the FreeType face, so both releases are
        // needed before the face is really closed.
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

namespace {

// Faces live for the whole program, shared by every font that resolves to them.
struct Library {
    FT_Library ft = nullptr;
    FT_Stroker stroker = nullptr;
    // Keyed by file path and face index, as one file can hold several faces. A null entry records
    // a file that could not be used, so it is not opened again.
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    // Borrowed pointers into the faces above, which are never removed while the program runs.
    std::map<char32_t, FontFace*> fallback;  // nullptr: no face has it

    Library() {
        if (FT_Init_FreeType(&ft) != 0) {
            log_error("interface: FreeType could not start; text will not be drawn");
            ft = nullptr;
        } else {
            FT_Stroker_New(ft, &stroker);
        }
        FcInit();
    }
    // The faces go with the program, before the library that made them.
    ~Library() {
        fallback.clear();
        // Cleared by hand because members are destroyed only after this body, when FreeType would
        // already be shut down and closing a face would touch freed memory.
        faces.clear();
        if (stroker) FT_Stroker_Done(stroker);
        if (ft) FT_Done_FreeType(ft);
    }

    FontFace* open(const std::string& path, int index) {
        auto key = std::make_pair(path, index);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second.get();
        FontFace* result = nullptr;
        FT_Face face = nullptr;
        if (ft && FT_New_Face(ft, path.c_str(), index, &face) == 0) {
            // Bitmap-only faces (colour emoji strikes) cannot be scaled to the sizes we draw at.
            if (FT_IS_SCALABLE(face)) {
                auto f = std::make_unique<FontFace>();
                f->ft = face;
                f->hb = hb_ft_font_create_referenced(face);
                // The same load flags as in atlas_glyph(), so the advances used for layout match
                // the hinted glyphs that are drawn. Change both together.
                hb_ft_font_set_load_flags(f->hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
                f->family = face->family_name ? face->family_name : "";
                f->set_size(16);
                result = f.get();
                faces[key] = std::move(f);
                return result;
            }
            FT_Done_Face(face);
        }
        faces[key] = nullptr;
        return nullptr;
    }

    // The string belongs to the pattern; returning a std::string copies it, so it outlives the
    // pattern. A missing value gives an empty string.
    static std::string pattern_string(FcPattern* p, const char* object) {
        FcChar8* s = nullptr;
        return FcPatternGetString(p, object, 0, &s) == FcResultMatch ? reinterpret_cast<char*>(s) : "";
    }

    // The installed face of a family; a generic family ("sans-serif") accepts the best match.
    FontFace* find_family(const std::string& family) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!pat) return nullptr;
        FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
        // Fontconfig expects both substitutions, configuration first and then defaults, before a
        // pattern is matched.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FontFace* face = nullptr;
        if (match) {
            bool generic = family == "sans-serif" || family == "serif" || family == "monospace";
            std::string found = pattern_string(match, FC_FAMILY);
            // Fontconfig offers its nearest font even when the family is not installed, so a
            // specific name must come back the same, ignoring case. Otherwise the caller could not
            // move on to the next family in its list.
            if (generic || strcasecmp(found.c_str(), family.c_str()) == 0) {
                int index = 0;
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                face = open(pattern_string(match, FC_FILE), index);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
        return face;
    }

    // The first face in fontconfig's order for sans-serif that draws the character, outline
    // fonts before colour bitmap fonts.
    FontFace* find_char(char32_t cp) {
        auto it = fallback.find(cp);
        if (it != fallback.end()) return it->second;
        FontFace* face = nullptr;
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, cp);
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcPatternAddBool(pat, FC_COLOR, FcFalse);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        for (int i = 0; set && i < set->nfont && !face; ++i) {
            FcCharSet* fcs = nullptr;
            // The character set is still owned by the font's pattern, so it is not released here.
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) != FcResultMatch || !FcCharSetHasChar(fcs, cp))
                continue;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            FontFace* f = open(pattern_string(set->fonts[i], FC_FILE), index);
            // The opened face is asked as well, since shaping depends on its own character map;
            // open() also gives null for unusable files, and the search then goes on.
            if (f && f->has(cp)) face = f;
        }
        if (set) FcFontSetDestroy(set);
        FcCharSetDestroy(cs);
        FcPatternDestroy(pat);
        // Failures are stored too, so a character that no face has costs just one search of the
        // installed fonts.
        return fallback[cp] = face;
    }
};

Library& library() {
    static Library lib;
    return lib;
}

// Rasterises a glyph (optionally its outline ring) into the atlas on first use.
const AtlasGlyph& atlas_glyph(FontFace* face, uint32_t glyph, int size, int outline) {
    FontAtlas& atlas = FontAtlas::get();
    if (const AtlasGlyph* g = atlas.find(face, glyph, size, outline)) return *g;
    face->set_size(size);
    static const uint8_t nothing = 0;
    if (FT_Load_Glyph(face->ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
        return atlas.insert(face, glyph, size, outline, &nothing, 0, 0, 0, 0, 0);
    // Plain glyph: the bitmap lives in the face's single glyph slot, which the next load
    // overwrites, so it is handed to the atlas at once. Glyphs without pixels, such as a space,
    // may have no buffer and pass a dummy byte instead.
    if (outline <= 0) {
        FT_GlyphSlot slot = face->ft->glyph;
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = slot->bitmap;
        return atlas.insert(face, glyph, size, outline, bm.buffer ? bm.buffer : &nothing, int(bm.width), int(bm.rows),
                            bm.pitch, slot->bitmap_left, slot->bitmap_top);
    }
    FT_Glyph g = nullptr;
    FT_Get_Glyph(face->ft->glyph, &g);
    // The stroker takes its radius in 64ths of a pixel, so an outline of 2 becomes 128.
    FT_Stroker_Set(library().stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // Keeps just the outside border, which renders as the glyph grown by the outline width. The
    // final 1 here and in the next call frees the glyph being replaced, leaving one to release at
    // the end.
    FT_Glyph_StrokeBorder(&g, library().stroker, 0, 1);
    FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1);
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    const AtlasGlyph& out = atlas.insert(face, glyph, size, outline, bg->bitmap.buffer ? bg->bitmap.buffer : &nothing,
                                         int(bg->bitmap.width), int(bg->bitmap.rows), bg->bitmap.pitch, bg->left,
                                         bg->top);
    // The bitmap passed to insert() belongs to this glyph, so it is released only afterwards.
    FT_Done_Glyph(g);
    return out;
}

}  // namespace

// The first family that resolves wins, so the list is in order of preference. The stored name
// comes from the face itself and can differ from the one asked for when that was generic.
Font::Font(std::vector<std::string> families) : _families(std::move(families)) {
    for (const std::string& fam : _families) {
        if (FontFace* f = library().find_family(fam)) {
            _primary = f;
            _family = f->family;
            break;
        }
    }
    if (!_primary) log_warning("interface: none of the font families is installed; text will not be drawn");
}

const std::vector<std::string>& Font::default_families() {
    // The generic name stays last: it accepts whatever fontconfig matches, so families after it
    // would rarely be reached.
    static const std::vector<std::string> list = {"Inter", "Noto Sans", "DejaVu Sans", "Roboto", "sans-serif"};
    return list;
}

const std::shared_ptr<Font>& Font::get_default() {
    static std::shared_ptr<Font> font = std::make_shared<Font>(default_families());
    return font;
}

float Font::ascent(int size) const {
    if (!_primary) return float(size) * 0.8f;
    _primary->set_size(size);
    // FreeType metrics are in 64ths of a pixel: an ascender of 960 gives 15.
    return std::round(float(_primary->ft->size->metrics.ascender) / 64.0f);
}

float Font::descent(int size) const {
    if (!_primary) return float(size) * 0.2f;
    _primary->set_size(size);
    // FreeType measures the descender upward from the baseline, so it is normally negative;
    // negating it gives a distance below: -256 becomes 4.
    return std::round(float(-_primary->ft->size->metrics.descender) / 64.0f);
}

FontFace* Font::face_for(char32_t cp) const {
    if (!_primary) return nullptr;
    // Control characters stay with the primary face, which avoids a fallback search and keeps them
    // from splitting a run.
    if (cp < 0x20 || _primary->has(cp)) return _primary;
    if (FontFace* f = library().find_char(cp)) return f;
    // When no face has the character, the primary one draws its missing-glyph shape.
    return _primary;
}

bool Font::has_char(char32_t cp) const {
    FontFace* f = face_for(cp);
    // The face must be asked again because face_for() returns the primary face even for characters
    // it lacks.
    return f && f->has(cp);
}

ShapedText Font::shape(std::string_view text, int size) const {
    ShapedText out;
    if (text.empty()) return out;
    out.text = std::string(text);
    // With no face the glyph entries carry a null face, which draw() skips, and the total width is
    // estimated at half the size per character: 4 characters at size 16 give 32.
    if (!_primary) {
        for (size_t i = 0, n = utf8::length(text); i < n; ++i)
            out.glyphs.push_back({nullptr, 0, out.width, 0, size * 0.5f, uint32_t(utf8::byte_offset(text, i))});
        out.width = float(out.glyphs.size()) * size * 0.5f;
        return out;
    }
    // Split into runs of characters drawn by the same face, then shape each run.
    std::vector<std::pair<size_t, FontFace*>> runs;  // byte start, face
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Sequence length from the UTF-8 lead byte: 0xC3 gives 2, 0xE6 gives 3. Invalid bytes
        // count as 1, so the loop always moves on, and the clamp below stops a truncated sequence
        // at the end of the text.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        i = std::min(text.size(), i + len);
        auto cps = utf8::decode(text.substr(start, i - start));
        char32_t cp = cps.empty() ? 0xFFFD : cps[0];
        // Combining marks and joiners stay with the run before them.
        bool attach = !runs.empty() && ((cp >= 0x300 && cp < 0x370) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F));
        FontFace* f = attach ? runs.back().second : face_for(cp);
        // A run starts only when the face changes. Two ASCII letters, a 3-byte character from a
        // fallback face and another letter give runs at bytes 0, 2 and 5.
        if (runs.empty() || runs.back().second != f) runs.push_back({start, f});
    }
    static hb_buffer_t* buf = hb_buffer_create();
    for (size_t r = 0; r < runs.size(); ++r) {
        size_t start = runs[r].first;
        size_t end = r + 1 < runs.size() ? runs[r + 1].first : text.size();
        FontFace* face = runs[r].second;
        face->set_size(size);
        hb_buffer_reset(buf);
        // The whole text is passed with the run marked inside it, so HarfBuzz sees the
        // neighbouring characters and clusters are byte offsets into the full text.
        hb_buffer_add_utf8(buf, text.data(), int(text.size()), unsigned(start), int(end - start));
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        // Fills in only what is still unset, so the direction chosen above stays and script and
        // language are guessed.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(face->hb, buf, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned k = 0; k < count; ++k) {
            ShapedGlyph g;
            g.face = face;
            // After shaping, this field holds a glyph index of the face, no longer a character.
            g.glyph = info[k].codepoint;
            g.cluster = info[k].cluster;
            g.advance = float(pos[k].x_advance) / 64.0f;
            // The width so far is the pen position, carried across runs. The offset shifts just
            // this glyph, while the advance moves the pen for the next one.
            g.x = out.width + float(pos[k].x_offset) / 64.0f;
            // HarfBuzz's y axis points up and the screen's points down, hence the sign.
            g.y_offset = -float(pos[k].y_offset) / 64.0f;
            out.width += g.advance;
            out.glyphs.push_back(g);
        }
    }
    return out;
}

void Font::draw(DrawList& list, Vec2 pos, const ShapedText& text, int size, Color color, int outline_size,
                Color outline_color) const {
    std::optional<Rect2> ink;
    auto pass = [&](int outline, Color col) {
        for (const ShapedGlyph& g : text.glyphs) {
            if (!g.face) continue;
            const AtlasGlyph& a = atlas_glyph(g.face, g.glyph, size, outline);
            if (a.page < 0) continue;
            // Pen positions are rounded to whole pixels so that atlas pixels are not smeared at
            // scale 1. pos is the start of the baseline: with pos.y 20 and top 12, the quad begins
            // at y 8.
            float x = std::round(pos.x + g.x) + float(a.left);
            float y = std::round(pos.y + g.y_offset) - float(a.top);
            const float inv = 1.0f / float(FontAtlas::PAGE_SIZE);
            Rect2 quad(x, y, float(a.w), float(a.h));
            list.atlas_quad(a.page, quad, Rect2(float(a.x) * inv, float(a.y) * inv, float(a.w) * inv, float(a.h) * inv),
                            col);
            // Glyphs without pixels, such as spaces, do not widen the ink rectangle.
            if (quad.has_area()) ink = ink ? ink->merge(quad) : quad;
        }
    };
    // The outline goes first so that the glyphs themselves cover its middle.
    if (outline_size > 0 && color_visible(outline_color)) pass(outline_size, outline_color);
    pass(0, color);
    // Text that left no ink is not recorded; with an outline, the rectangle includes it.
    if (ink) list.add_text({text.text, *ink, color.a, text.cut, text.broken});
}

}  // namespace eng
