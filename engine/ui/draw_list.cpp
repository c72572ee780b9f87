/*
 * Turns shapes into coloured triangles held in one vertex array and one index array, cut into
 * commands wherever the texture source changes. A shape selects its source, appends vertices and
 * joins them through add_triangle(), which counts the indices toward the last command. The source
 * therefore has to be chosen before the triangles are added, and quad() leaves that choice to its
 * caller. Larger shapes build on smaller ones: an arc becomes a polyline, a polyline becomes lines
 * and joint discs, and a disc is a feathered convex polygon.
 */
#include "engine/ui/draw_list.h"

#include <cmath>

namespace eng {

namespace {

// Outward normals offset: moves each vertex of a closed convex outline by d along its bisector.
std::vector<Vec2> offset_outline(const std::vector<Vec2>& pts, float d) {
    size_t n = pts.size();
    std::vector<Vec2> out(n);
    // Twice the signed area; only the sign matters, so outlines of either winding get outward
    // normals. The square (0,0), (1,0), (1,1), (0,1) sums to 2, and its top edge (1,0) gets the
    // normal (0,-1), up on screen.
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = pts[i];
        const Vec2& b = pts[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    float orient = area >= 0 ? 1.0f : -1.0f;  // +1: clockwise on screen (y down)
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
        Vec2 e0 = safe_normalize(cur - prev), e1 = safe_normalize(next - cur);
        Vec2 n0(e0.y, -e0.x), n1(e1.y, -e1.x);
        n0 *= orient;
        n1 *= orient;
        Vec2 bis = safe_normalize(n0 + n1);
        float c = glm::dot(bis, n1);
        // Dividing by the cosine moves the edges by d, not just the corners: at a right angle c is
        // about 0.707, so d = 0.5 moves the corner 0.707 along the bisector, half a pixel on each
        // axis. The cap of 4 * d keeps sharp corners from shooting far out as c nears 0. A
        // negative d moves inward.
        float len = c > 0.25f ? d / c : d * 4.0f;
        out[i] = cur + bis * len;
    }
    return out;
}

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// All four arrays go together, since commands hold positions in the index array and indices hold
// positions in the vertex array.
void DrawList::clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
    _texts.clear();
}

void DrawList::begin(Source source, int page, const std::shared_ptr<Texture>& texture) {
    if (!_commands.empty()) {
        Command& last = _commands.back();
        // Consecutive shapes with the same source extend one command; going back to an earlier
        // source starts a new one, which preserves the drawing order.
        if (last.source == source && last.atlas_page == page && last.texture == texture) return;
    }
    Command c;
    c.source = source;
    c.atlas_page = page;
    c.texture = texture;
    c.first_index = uint32_t(_indices.size());
    _commands.push_back(std::move(c));
}

void DrawList::use_white() { begin(Source::White, 0, nullptr); }
void DrawList::use_atlas(int page) { begin(Source::Atlas, page, nullptr); }
void DrawList::use_texture(const std::shared_ptr<Texture>& texture) { begin(Source::Texture, 0, texture); }

uint32_t DrawList::add_vertex(Vec2 pos, Color color, Vec2 uv) {
    _vertices.push_back({pos, uv, color});
    return uint32_t(_vertices.size() - 1);
}

void DrawList::add_triangle(uint32_t a, uint32_t b, uint32_t c) {
    if (_commands.empty()) use_white();
    _indices.insert(_indices.end(), {a, b, c});
    _commands.back().index_count += 3;
}

void DrawList::rect(const Rect2& r, Color color) {
    use_white();
    // A zero-sized uv rectangle makes all four corners sample the same point of the white source,
    // leaving just the vertex colour.
    quad(r, Rect2(0.5f, 0.5f, 0, 0), color);
}

void DrawList::rect_outline(const Rect2& r, Color color, float width) {
    float w = width;
    rect({r.position, {r.size.x, w}}, color);
    rect({{r.position.x, r.end().y - w}, {r.size.x, w}}, color);
    // The sides start below the top bar and end above the bottom one, so a translucent colour is
    // not blended twice in the corners. A 100 by 50 rectangle with width 2 gets sides 46 high.
    rect({{r.position.x, r.position.y + w}, {w, r.size.y - 2 * w}}, color);
    rect({{r.end().x - w, r.position.y + w}, {w, r.size.y - 2 * w}}, color);
}

void DrawList::quad(const Rect2& r, const Rect2& uv, Color color) {
    Vec2 p = r.position, e = r.end(), up = uv.position, ue = uv.end();
    uint32_t a = add_vertex(p, color, up), b = add_vertex({e.x, p.y}, color, {ue.x, up.y}),
             c = add_vertex(e, color, ue), d = add_vertex({p.x, e.y}, color, {up.x, ue.y});
    add_triangle(a, b, c);
    add_triangle(a, c, d);
}

void DrawList::textured_rect(const std::shared_ptr<Texture>& texture, const Rect2& r, const Rect2& uv, Color color) {
    use_texture(texture);
    quad(r, uv, color);
}

void DrawList::atlas_quad(int page, const Rect2& r, const Rect2& uv, Color color) {
    use_atlas(page);
    quad(r, uv, color);
}

void DrawList::band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color outer_color,
                    Color inner_color) {
    use_white();
    size_t n = outer.size();
    // Outlines are paired point by point, so differing counts add no geometry.
    if (n < 2 || inner.size() != n) return;
    uint32_t base = uint32_t(_vertices.size());
    for (size_t i = 0; i < n; ++i) {
        add_vertex(outer[i], outer_color);
        add_vertex(inner[i], inner_color);
    }
    for (size_t i = 0; i < n; ++i) {
        // Outer and inner vertices alternate: point i is at base + 2 * i and its inner partner
        // right after it. The modulo joins the last pair to the first, so 4 points give 8 vertices
        // and 8 triangles.
        uint32_t o0 = base + 2 * i, i0 = o0 + 1;
        uint32_t o1 = base + 2 * ((i + 1) % n), i1 = o1 + 1;
        add_triangle(o0, o1, i1);
        add_triangle(o0, i1, i0);
    }
}

void DrawList::convex_polygon(const std::vector<Vec2>& points, Color color, bool antialiased) {
    if (points.size() < 3) return;
    // The solid core ends half a pixel inside the outline and the feather fades to zero alpha half
    // a pixel outside, so the true edge falls midway through the fade and the shape keeps its
    // apparent size.
    std::vector<Vec2> core = antialiased ? offset_outline(points, -0.5f) : points;
    use_white();
    uint32_t base = uint32_t(_vertices.size());
    for (const Vec2& p : core) add_vertex(p, color);
    for (uint32_t i = 1; i + 1 < core.size(); ++i) add_triangle(base, base + i, base + i + 1);
    if (antialiased) band(offset_outline(points, 0.5f), core, color.with_alpha(0), color);
}

void DrawList::polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors) {
    size_t n = points.size();
    if (n < 3 || colors.empty()) return;
    use_white();
    uint32_t base = uint32_t(_vertices.size());
    // Any colour count other than one per point falls back to the first colour for the whole
    // polygon.
    for (size_t i = 0; i < n; ++i) add_vertex(points[i], colors.size() == n ? colors[i] : colors[0]);
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += cross2(points[i], points[(i + 1) % n]);
    float orient = area >= 0 ? 1.0f : -1.0f;
    // Holds the points not yet cut off, as positions in the input. Each pass removes one ear, so a
    // simple 6-point outline loses three and the closing fan adds the last triangle, 4 in all.
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
    // Ear clipping; gives up (fan) on degenerate input rather than looping forever.
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vec2 a = points[ia], b = points[ib], c = points[ic];
            // Reflex and straight corners cannot be ears; orient makes the test work for both
            // windings.
            if (cross2(b - a, c - b) * orient <= 0) continue;
            bool inside = false;
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                Vec2 p = points[j];
                // Strictly inside only: a point lying on an edge of the candidate triangle does
                // not block it.
                if (cross2(b - a, p - a) * orient > 0 && cross2(c - b, p - b) * orient > 0 &&
                    cross2(a - c, p - c) * orient > 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            add_triangle(base + ia, base + ib, base + ic);
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i) add_triangle(base + idx[0], base + idx[i], base + idx[i + 1]);
}

void DrawList::line(Vec2 a, Vec2 b, Color color, float width) {
    Vec2 d = safe_normalize(b - a);
    if (d == Vec2(0.0f)) return;
    // Half the width goes to each side of the segment, and widths below one pixel are drawn as
    // one.
    Vec2 n = Vec2(-d.y, d.x) * (std::max(width, 1.0f) * 0.5f);
    use_white();
    uint32_t i0 = add_vertex(a + n, color), i1 = add_vertex(b + n, color), i2 = add_vertex(b - n, color),
             i3 = add_vertex(a - n, color);
    add_triangle(i0, i1, i2);
    add_triangle(i0, i2, i3);
}

void DrawList::polyline(const std::vector<Vec2>& points, Color color, float width, bool closed) {
    size_t n = points.size();
    if (n < 2) return;
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) line(points[i], points[(i + 1) % n], color, width);
    // Round the joints with small discs so thick polylines have no notches.
    if (width > 2.5f)
        for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) circle(points[i], width * 0.5f, color);
}

void DrawList::dashed_line(Vec2 a, Vec2 b, Color color, float width, float dash, float gap) {
    float len = glm::length(b - a);
    if (len <= 0 || dash <= 0) return;
    Vec2 d = (b - a) / len;
    // The last dash is cut at the end point: length 9 with dash 4 and gap 2 draws 0 to 4 and 6 to
    // 9. A negative gap counts as 0, so t always advances by at least the dash.
    for (float t = 0; t < len; t += dash + std::max(gap, 0.0f)) line(a + d * t, a + d * std::min(t + dash, len), color, width);
}

void DrawList::circle(Vec2 center, float radius, Color color) {
    if (radius <= 0) return;
    // More segments for larger discs, within limits: radius 20 gives 30, radius 8 or less gives
    // 12, and 64 or more gives 96.
    int segments = std::clamp(int(radius * 1.5f), 12, 96);
    std::vector<Vec2> pts(segments);
    for (int i = 0; i < segments; ++i) {
        float a = TAU * float(i) / float(segments);
        pts[i] = center + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    convex_polygon(pts, color, true);
}

void DrawList::arc(Vec2 center, float radius, float start, float end, int points, Color color, float width) {
    // At least two points, since the step below divides by points - 1.
    points = std::max(points, 2);
    std::vector<Vec2> pts(points);
    for (int i = 0; i < points; ++i) {
        float a = start + (end - start) * float(i) / float(points - 1);
        pts[i] = center + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    // On a full turn the last point lands on the first, so it is dropped and the polyline closes
    // instead. With 5 points from 0 to TAU, the four quarter points remain. The tolerance absorbs
    // rounding in the angles.
    bool full = std::fabs(end - start) >= TAU - 1e-4f;
    if (full) pts.pop_back();
    polyline(pts, color, width, full);
}

}  // namespace eng
