/*
 * Turns a flat style into triangles. box_outlines walks the four corners once and adds a point to
 * both outlines at each step, so the two stay equal in length and matched by index.
 * StyleBoxFlat::draw then fills one outline as a fan and lays bands between outlines for the
 * border and the soft edge.
 */
#include "engine/ui/style_box.h"

#include <cmath>

namespace eng {

namespace {

// Outer outline, and the inner one at the same angles inset by the border widths.
void box_outlines(const Rect2& r, const int radius[4], const int border[4], int detail, std::vector<Vec2>& outer,
                  std::vector<Vec2>& inner) {
    // Half the shorter side is the largest radius at which neighbouring arcs do not overlap: a 40
    // by 20 box with radius 16 gets 10.
    float limit = std::max(std::min(r.size.x, r.size.y) * 0.5f, 0.0f);
    Vec2 p = r.position, e = r.end();
    const Vec2 corners[4] = {{p.x, p.y}, {e.x, p.y}, {e.x, e.y}, {p.x, e.y}};
    const Vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // With y pointing down, each quarter turn runs clockwise on screen, so the arcs join up in the
    // order of the Corner enum.
    const float start_angle[4] = {PI, 1.5f * PI, 0.0f, 0.5f * PI};
    // Border on the horizontal and vertical side meeting at each corner.
    const int side_x[4] = {SIDE_LEFT, SIDE_RIGHT, SIDE_RIGHT, SIDE_LEFT};
    const int side_y[4] = {SIDE_TOP, SIDE_TOP, SIDE_BOTTOM, SIDE_BOTTOM};
    for (int c = 0; c < 4; ++c) {
        float rad = std::min(float(radius[c]), limit);
        float bx = float(border[side_x[c]]), by = float(border[side_y[c]]);
        if (rad < 0.5f) {
            outer.push_back(corners[c]);
            inner.push_back(corners[c] + inward[c] * Vec2(bx, by));
            continue;
        }
        Vec2 center = corners[c] + inward[c] * rad;
        // About one segment per pixel of radius, capped by detail but never below 2: radius 4 with
        // detail 8 gives 4 segments and 5 points.
        int segments = std::max(2, std::min(detail, int(rad)));
        for (int s = 0; s <= segments; ++s) {
            float a = start_angle[c] + 0.5f * PI * float(s) / float(segments);
            Vec2 dir(std::cos(a), std::sin(a));
            outer.push_back(center + dir * rad);
            // Where the border is wider than the radius the inner corner is square.
            Vec2 in_rad(std::max(rad - bx, 0.0f), std::max(rad - by, 0.0f));
            // With radius 8 and border 2 the inner arc keeps the centre and has radius 6. With
            // radius 4 and border 6 its points all fall on one spot, yet are still added to keep
            // the outlines paired.
            Vec2 in_center = corners[c] + inward[c] * glm::max(Vec2(rad), Vec2(bx, by));
            inner.push_back(in_center + dir * in_rad);
        }
    }
}

std::vector<Vec2> grow_outline(const std::vector<Vec2>& pts, const Vec2& center, float by) {
    std::vector<Vec2> out(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 d = pts[i] - center;
        // Axis-wise growth keeps straight edges straight.
        out[i] = pts[i] + Vec2(d.x > 0.01f ? by : d.x < -0.01f ? -by : 0, d.y > 0.01f ? by : d.y < -0.01f ? -by : 0);
    }
    return out;
}

}  // namespace

void StyleBoxFlat::draw(DrawList& list, const Rect2& rect) const {
    if (!rect.has_area()) return;
    bool has_border = color_visible(border_color) &&
                      (_border[0] > 0 || _border[1] > 0 || _border[2] > 0 || _border[3] > 0);
    bool has_fill = draw_center && color_visible(bg_color);
    if (!has_border && !has_fill) return;
    const int none[4] = {0, 0, 0, 0};
    std::vector<Vec2> outer, inner;
    box_outlines(rect, _radius, has_border ? _border : none, corner_detail, outer, inner);
    Vec2 center = rect.center();
    // The feathered edge straddles the outline: half a pixel in, half out.
    float feather = anti_aliased ? 0.5f : 0.0f;
    std::vector<Vec2> core = feather > 0 ? grow_outline(outer, center, -feather) : outer;
    if (has_fill) {
        const std::vector<Vec2>& fill = has_border ? inner : core;
        list.use_white();
        uint32_t base = uint32_t(list.vertices().size());
        list.add_vertex(center, bg_color);
        for (const Vec2& p : fill) list.add_vertex(p, bg_color);
        uint32_t n = uint32_t(fill.size());
        // The fan needs an outline that is convex around the centre; the modulo closes it from the
        // last point to the first.
        for (uint32_t i = 0; i < n; ++i) list.add_triangle(base, base + 1 + i, base + 1 + (i + 1) % n);
    }
    Color edge = has_border ? border_color : bg_color;
    if (has_border) list.band(core, inner, border_color, border_color);
    // Only alpha falls to 0 outwards; the colour stays, so the edge does not tint as it fades.
    if (feather > 0) list.band(grow_outline(outer, center, feather), core, edge.with_alpha(0), edge);
}

}  // namespace eng
