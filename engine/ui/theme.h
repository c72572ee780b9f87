#pragma once
// Themes: style boxes, colours, constants, font sizes and fonts by (control type, item name).
// A control looks an item up in its own overrides, then in the themes installed on itself and
// its ancestors (nearest first), then in the built-in default theme; at each level it tries its
// type variation, its own type and then the types it derives from.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/style_box.h"

namespace eng {

class Font;

class Theme {
public:
    void set_stylebox(const std::string& type, const std::string& name, std::shared_ptr<StyleBox> style);
    void set_color(const std::string& type, const std::string& name, Color color);
    void set_constant(const std::string& type, const std::string& name, int value);
    void set_font_size(const std::string& type, const std::string& name, int size);
    void set_font(const std::string& type, const std::string& name, std::shared_ptr<Font> font);

    std::shared_ptr<StyleBox> stylebox(const std::string& type, const std::string& name) const;
    std::optional<Color> color(const std::string& type, const std::string& name) const;
    std::optional<int> constant(const std::string& type, const std::string& name) const;
    std::optional<int> font_size(const std::string& type, const std::string& name) const;
    std::shared_ptr<Font> font(const std::string& type, const std::string& name) const;

    // Used when no type defines the font or the size.
    std::shared_ptr<Font> default_font;
    int default_font_size = 0;

    // The theme every control falls back to (made on first use).
    static const std::shared_ptr<Theme>& builtin();

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::shared_ptr<StyleBox>> _styles;
    std::map<Key, Color> _colors;
    std::map<Key, int> _constants;
    std::map<Key, int> _font_sizes;
    std::map<Key, std::shared_ptr<Font>> _fonts;
};

// A flat style box in one call (border width only where the border is visible).
std::shared_ptr<StyleBoxFlat> make_flat_box(Color bg, Color border = Color{0, 0, 0, 0}, int radius = 0, int margin = 0,
                                            int border_width = 1);

}  // namespace eng
