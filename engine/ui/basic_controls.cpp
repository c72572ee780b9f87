/*
 * Draws panels, colour rectangles and separator lines, taking styles and sizes from the theme.
 */
#include "engine/ui/basic_controls.h"

#include <cmath>

namespace eng {

void Panel::draw() { draw_theme_style("panel"); }

void ColorRect::draw() { draw_rect(Rect2({0, 0}, size()), _color); }

Separator::Separator(bool vertical, std::string name) : Control(std::move(name)), _vertical(vertical) {
    mouse_filter = MouseFilter::Ignore;
}

Vec2 Separator::get_minimum_size() const {
    float s = float(get_theme_constant("separation"));
    // Only the thickness is claimed; the length is 0.
    return _vertical ? Vec2(s, 0) : Vec2(0, s);
}

void Separator::draw() {
    Color c = get_theme_color("separator_color");
    // One pixel thick at the floored middle: a width of 5 puts the line at x = 2.
    if (_vertical)
        draw_rect(Rect2(std::floor(size().x * 0.5f), 0, 1, size().y), c);
    else
        draw_rect(Rect2(0, std::floor(size().y * 0.5f), size().x, 1), c);
}

}  // namespace eng
