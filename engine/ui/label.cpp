/*
 * Lays out a text once and keeps the lines for both measuring and drawing. A change of text or
 * layout option clears the valid flag and asks for a new minimum size and a redraw; lines() then
 * rebuilds the cache at the next read. Measuring, listing and drawing all go through lines(), so
 * they agree on the same layout.
 */
#include "engine/ui/label.h"

#include <cmath>

#include "engine/ui/utf8.h"

namespace eng {

Label::Label(std::string text, std::string name) : Control(std::move(name)), _text(std::move(text)) {
    mouse_filter = MouseFilter::Ignore;
}

void Label::text_changed() {
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    text_changed();
}

void Label::set_autowrap(bool wrap) {
    _wrap = wrap;
    text_changed();
}

void Label::set_ellipsis(bool on) {
    _ellipsis = on;
    text_changed();
}

void Label::set_max_lines_visible(int lines) {
    _max_lines = lines;
    text_changed();
}

void Label::set_uppercase(bool on) {
    _upper = on;
    text_changed();
}

std::string Label::shown_text() const { return _upper ? utf8::to_upper(_text) : _text; }

float Label::line_height() const { return get_theme_font()->height(get_theme_font_size()); }

// The width counts in the cache check only when wrapping or an ellipsis needs it; otherwise it
// stays -1 and a resize reuses the lines. The font itself is not compared, so a theme change must
// clear the flag.
const std::vector<TextLine>& Label::lines() const {
    float width = (_wrap || _ellipsis) ? size().x : -1.0f;
    int fsize = get_theme_font_size();
    if (_lines_valid && width == _lines_width && fsize == _lines_size) return _lines;
    _shown = shown_text();
    TextLayoutOptions opt;
    opt.width = width;
    opt.wrap = _wrap;
    opt.ellipsis = _ellipsis;
    opt.max_lines = _max_lines;
    _lines = layout_text(*get_theme_font(), _shown, fsize, opt);
    _lines_width = width;
    _lines_size = fsize;
    _lines_valid = true;
    return _lines;
}

std::vector<std::string> Label::visible_lines() const {
    std::vector<std::string> out;
    // Must run before _shown is read, since a rebuild refreshes both together.
    const auto& ls = lines();
    for (const TextLine& l : ls) out.push_back(line_text(_shown, l));
    return out;
}

Vec2 Label::get_minimum_size() const {
    float h = line_height();
    float spacing = float(get_theme_constant("line_spacing"));
    const auto& ls = lines();
    // An empty text still takes one line's height. Three lines of height 20 with spacing 4 ask for
    // 3 * 20 + 2 * 4 = 68.
    int n = std::max(int(ls.size()), 1);
    if (_text.empty()) n = 1;
    float height = float(n) * h + float(n - 1) * spacing;
    float width = 0;
    if (_ellipsis) {
        width = get_theme_font()->string_width("\xE2\x80\xA6", get_theme_font_size());
    } else if (!_wrap) {
        for (const TextLine& l : ls) width = std::max(width, l.shaped.width);
    }
    return {std::ceil(width), std::ceil(height)};
}

void Label::on_resized() {
    // Only these modes fit the text to the width, so only here can a resize change the line count
    // and the minimum height.
    if (_wrap || _ellipsis) {
        _lines_valid = false;
        update_minimum_size();
    }
}

void Label::on_theme_changed() {
    _lines_valid = false;
    Control::on_theme_changed();
}

void Label::draw() {
    const auto& ls = lines();
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    float h = font->height(fsize), ascent = font->ascent(fsize);
    float spacing = float(get_theme_constant("line_spacing"));
    float total = float(ls.size()) * h + float(std::max(int(ls.size()) - 1, 0)) * spacing;
    float y = 0;
    // A total of 68 in a height of 101 starts at floor(16.5) = 16; a text taller than the label
    // gets a negative y.
    if (vertical_alignment == VAlign::Center) y = std::floor((size().y - total) * 0.5f);
    if (vertical_alignment == VAlign::Bottom) y = size().y - total;
    Color color = get_theme_color("font_color");
    int outline = get_theme_constant("outline_size");
    Color outline_color = get_theme_color("font_outline_color");
    for (const TextLine& l : ls) {
        float x = 0;
        if (horizontal_alignment == HAlign::Center) x = std::floor((size().x - l.shaped.width) * 0.5f);
        if (horizontal_alignment == HAlign::Right) x = size().x - l.shaped.width;
        font->draw(draw_list(), {x, y + ascent}, l.shaped, fsize, color, outline, outline_color);
        y += h + spacing;
    }
}

}  // namespace eng
