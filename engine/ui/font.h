#pragma once
// Fonts: a list of family names resolved through fontconfig (the first installed one wins),
// shaped with HarfBuzz and drawn from FreeType glyphs kept in a shared atlas. A character the
// main face lacks is taken from another installed face that has it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/draw_list.h"

namespace eng {

struct FontFace;

struct ShapedGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;
    float x = 0;         // pen position from the start of the text
    float y_offset = 0;  // downward
    float advance = 0;
    uint32_t cluster = 0;  // byte offset of the character in the text
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;
    // The characters drawn, for the layout check and its reports.
    std::string text;
    // Part of the text is left out (an ellipsis, a width limit, dropped lines).
    bool cut = false;
    // A word longer than its line was broken between characters.
    bool broken = false;
};

class Font {
public:
    explicit Font(std::vector<std::string> families);
    // "Inter", "Noto Sans", "DejaVu Sans", "Roboto", "sans-serif".
    static const std::vector<std::string>& default_families();
    static const std::shared_ptr<Font>& get_default();

    bool valid() const { return _primary != nullptr; }
    // The family of the face that was found ("" when none).
    const std::string& family() const { return _family; }

    float ascent(int size) const;
    float descent(int size) const;
    float height(int size) const { return ascent(size) + descent(size); }

    ShapedText shape(std::string_view text, int size) const;
    float string_width(std::string_view text, int size) const { return shape(text, size).width; }
    // Whether some installed face draws the character.
    bool has_char(char32_t cp) const;

    // Draws shaped text with its baseline starting at pos; an outline is drawn under the fill.
    void draw(DrawList& list, Vec2 pos, const ShapedText& text, int size, Color color, int outline_size = 0,
              Color outline_color = Color{0, 0, 0, 1}) const;
    void draw_string(DrawList& list, Vec2 pos, std::string_view text, int size, Color color) const {
        draw(list, pos, shape(text, size), size, color);
    }

private:
    FontFace* face_for(char32_t cp) const;
    std::vector<std::string> _families;
    std::string _family;
    FontFace* _primary = nullptr;
};

}  // namespace eng
