/*
 * Draws a progress bar and a picture, both sized from the theme or the texture. The bar funnels
 * changes through set_value, which limits the value and signals real changes, and ratio turns it
 * into the share that draw paints. The picture is laid out by picture_rects in control and texture
 * pixels, and draw then converts the texture part to normalized coordinates, adding tiling and
 * flips.
 */
#include "engine/ui/range_controls.h"

#include <cmath>

#include "engine/ui/font.h"

namespace eng {

// --- ProgressBar ---

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {}

void ProgressBar::set_value(double v) {
    // Infinity and NaN become min_value. Sorting the two bounds keeps std::clamp valid when
    // min_value is above max_value.
    double clamped = std::isfinite(v) ? std::clamp(v, std::min(min_value, max_value), std::max(min_value, max_value))
                                      : min_value;
    // An unchanged value stops here without a signal, so a listener that sets the same value again
    // does not loop.
    if (clamped == _value) return;
    _value = clamped;
    queue_redraw();
    value_changed.emit(_value);
}

void ProgressBar::set_range(double min, double max) {
    min_value = min;
    max_value = max;
    // Fits the old value into the new range: 80 becomes 50 in 0 to 50 and is signalled. The redraw
    // below is still needed when the value stays, since 50 fills half of 0 to 100 but a quarter of
    // 0 to 200.
    set_value(_value);
    queue_redraw();
}

double ProgressBar::ratio() const {
    double span = max_value - min_value;
    // Written as a negation so that a NaN span is caught along with empty and reversed ranges. The
    // clamp below covers bounds assigned directly to the public fields, which bypass set_value.
    if (!(span > 0)) return 0;
    return std::clamp((_value - min_value) / span, 0.0, 1.0);
}

Vec2 ProgressBar::get_minimum_size() const {
    Vec2 m = glm::max(get_theme_stylebox("background")->minimum_size(), get_theme_stylebox("fill")->minimum_size());
    if (show_percentage) m.y = std::max(m.y, get_theme_font()->height(get_theme_font_size()));
    return m;
}

void ProgressBar::draw() {
    Rect2 r({0, 0}, size());
    draw_style_box(get_theme_stylebox("background"), r);
    float w = std::round(float(ratio()) * r.size.x);
    // A share that rounds to no pixel draws no fill: 0.002 of 200 is 0.4, so w is 0.
    if (w > 0) draw_style_box(get_theme_stylebox("fill"), Rect2(0, 0, w, r.size.y));
    if (!show_percentage) return;
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    // The text shows the share, not the value: 20 in a range of 0 to 50 reads "40 %".
    std::string text = std::to_string(int(std::round(ratio() * 100))) + " %";
    ShapedText s = font->shape(text, fsize);
    Vec2 p(std::floor((r.size.x - s.width) * 0.5f),
           std::floor((r.size.y - font->height(fsize)) * 0.5f) + font->ascent(fsize));
    font->draw(draw_list(), p, s, fsize, get_theme_color("font_color"));
}

// --- TextureRect ---

TextureRect::TextureRect(std::shared_ptr<Texture> texture, std::string name)
    : Control(std::move(name)), _texture(std::move(texture)) {
    mouse_filter = MouseFilter::Pass;
}

void TextureRect::set_texture(std::shared_ptr<Texture> t) {
    _texture = std::move(t);
    update_minimum_size();
    queue_redraw();
}

Vec2 TextureRect::get_minimum_size() const {
    if (!_texture || expand_mode == ExpandMode::IgnoreSize) return Vec2(0.0f);
    return {float(_texture->width()), float(_texture->height())};
}

// dest is in the control's own coordinates and source in texture pixels. Keep and KeepCentered do
// not shrink the picture, so dest can exceed the control.
void TextureRect::picture_rects(Rect2& dest, Rect2& source) const {
    Vec2 ts = _texture ? Vec2(float(_texture->width()), float(_texture->height())) : Vec2(0.0f);
    Vec2 s = size();
    dest = Rect2({0, 0}, s);
    source = Rect2({0, 0}, ts);
    if (ts.x <= 0 || ts.y <= 0) return;
    switch (stretch_mode) {
        case StretchMode::Scale:
        case StretchMode::Tile: break;
        case StretchMode::Keep: dest.size = ts; break;
        case StretchMode::KeepCentered: dest = Rect2(glm::floor((s - ts) * 0.5f), ts); break;
        case StretchMode::KeepAspect:
        case StretchMode::KeepAspectCentered: {
            // The smaller scale fits both sides: 200x100 in 300x300 gives k = 1.5 and a picture of
            // 300x150, centred at y 75.
            float k = std::min(s.x / ts.x, s.y / ts.y);
            Vec2 d = ts * k;
            dest = Rect2(stretch_mode == StretchMode::KeepAspect ? Vec2(0.0f) : glm::floor((s - d) * 0.5f), d);
            break;
        }
        case StretchMode::KeepAspectCovered: {
            // Fills the rectangle; the overflow is cut equally on both sides of the long axis.
            float k = std::max(s.x / ts.x, s.y / ts.y);
            // The control's size measured in texture pixels. For 200x100 in 300x300, k is 3 and
            // the window 100x100, so the texture's x from 50 to 150 is shown.
            Vec2 window = s / k;
            source = Rect2((ts - window) * 0.5f, window);
            break;
        }
    }
}

void TextureRect::draw() {
    if (!_texture) return;
    Rect2 dest, source;
    picture_rects(dest, source);
    Vec2 ts(float(_texture->width()), float(_texture->height()));
    if (ts.x <= 0 || ts.y <= 0) return;
    Rect2 uv(source.position / ts, source.size / ts);
    // One unit is one whole texture, so a 64 pixel texture across 160 pixels spans 2.5 repeats.
    if (stretch_mode == StretchMode::Tile) uv.size = dest.size / ts;
    // A flip starts at the far edge and runs backwards: position 0 with size 1 becomes 1 with -1.
    // It follows the tiling step so that it mirrors the final extent.
    if (flip_h) {
        uv.position.x += uv.size.x;
        uv.size.x = -uv.size.x;
    }
    if (flip_v) {
        uv.position.y += uv.size.y;
        uv.size.y = -uv.size.y;
    }
    draw_list().textured_rect(_texture, dest, uv, Color{1, 1, 1, 1});
}

}  // namespace eng
