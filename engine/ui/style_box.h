#pragma once
// Style boxes: what a control draws behind its content, and the inner margins of that content.
#include <memory>

#include "engine/ui/draw_list.h"

namespace eng {

enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
enum Corner { CORNER_TOP_LEFT = 0, CORNER_TOP_RIGHT = 1, CORNER_BOTTOM_RIGHT = 2, CORNER_BOTTOM_LEFT = 3 };

class StyleBox {
public:
    virtual ~StyleBox() = default;
    virtual void draw(DrawList& list, const Rect2& rect) const {}
    // Inner margin of the content on a side.
    float content_margin(Side side) const { return _margins[side]; }
    void set_content_margin(Side side, float value) { _margins[side] = value; }
    void set_content_margin_all(float value) { _margins[0] = _margins[1] = _margins[2] = _margins[3] = value; }
    Vec2 minimum_size() const { return {_margins[0] + _margins[2], _margins[1] + _margins[3]}; }
    Vec2 offset() const { return {_margins[0], _margins[1]}; }
    Rect2 content_rect(const Rect2& r) const {
        return {r.position + offset(), glm::max(r.size - minimum_size(), Vec2(0.0f))};
    }

private:
    float _margins[4] = {0, 0, 0, 0};
};

// Draws nothing.
class StyleBoxEmpty : public StyleBox {};

// A flat rectangle: background, border widths per side (drawn only in a visible colour),
// anti-aliased corner radii.
class StyleBoxFlat : public StyleBox {
public:
    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    bool draw_center = true;
    bool anti_aliased = true;
    int corner_detail = 8;

    void draw(DrawList& list, const Rect2& rect) const override;

    int border_width(Side side) const { return _border[side]; }
    void set_border_width(Side side, int width) { _border[side] = std::max(width, 0); }
    void set_border_width_all(int width) { _border[0] = _border[1] = _border[2] = _border[3] = std::max(width, 0); }
    int corner_radius(Corner corner) const { return _radius[corner]; }
    void set_corner_radius(Corner corner, int radius) { _radius[corner] = std::max(radius, 0); }
    void set_corner_radius_all(int radius) { _radius[0] = _radius[1] = _radius[2] = _radius[3] = std::max(radius, 0); }

private:
    int _border[4] = {0, 0, 0, 0};
    int _radius[4] = {0, 0, 0, 0};
};

}  // namespace eng
