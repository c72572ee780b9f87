/*
 * Builds simple solids by sampling a formula over a grid of u and v. Each public function hands
 * add_grid a callback that gives position and normal, adds flat caps with add_disc where needed,
 * and wraps the surface with single. Triangles go through add_triangle, which settles the winding
 * from the normals, so a callback must give outward normals but need not care about the direction
 * in which u and v run.
 */
#include "engine/render/primitives.h"

#include <cmath>
#include <functional>

namespace eng {

namespace {


// Appends a triangle, ordered so it is clockwise seen from the side its normals point to.
void add_triangle(Surface& s, uint32_t a, uint32_t b, uint32_t c) {
    // This cross product points to the side from which a, b, c runs clockwise. For a = (0, 0, 0),
    // b = (1, 0, 0), c = (0, 1, 0) it is (0, 0, -1); with normals along +z the dot product is
    // negative, so b and c are swapped.
    Vec3 geometric = glm::cross(s.positions[c] - s.positions[a], s.positions[b] - s.positions[a]);
    Vec3 wanted = s.normals[a] + s.normals[b] + s.normals[c];
    if (glm::dot(geometric, wanted) < 0) std::swap(b, c);
    s.indices.insert(s.indices.end(), {a, b, c});
}

uint32_t add_vertex(Surface& s, const Vec3& p, const Vec3& n, const Vec2& uv) {
    s.positions.push_back(p);
    s.normals.push_back(n);
    s.uvs.push_back(uv);
    return uint32_t(s.positions.size() - 1);
}

// A (columns+1) x (rows+1) grid of vertices from f(u, v) -> position and normal, u and v in [0, 1].
void add_grid(Surface& s, int columns, int rows, const std::function<void(float, float, Vec3&, Vec3&)>& f) {
    // The offset lets several grids share one surface, as the six faces of a box do.
    uint32_t base = uint32_t(s.positions.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            // Both counts divide here, so they must be at least 1. The first and last column get
            // separate vertices even where a shape closes on itself, which lets u reach 1 at the
            // seam instead of jumping back to 0.
            float u = float(c) / columns, v = float(r) / rows;
            Vec3 p, n;
            f(u, v, p, n);
            add_vertex(s, p, n, {u, v});
        }
    // A row holds columns + 1 vertices: with 2 columns, at(1, 1) is base + 4.
    auto at = [&](int c, int r) { return base + uint32_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Degenerate corners (poles, cone tips) still get the triangle that has area.
            uint32_t a = at(c, r), b = at(c + 1, r), cc = at(c + 1, r + 1), d = at(c, r + 1);
            // At a sphere's top pole or a cone's tip a and b coincide, so this triangle has no
            // area and is left out while the one below is kept.
            if (glm::length(glm::cross(s.positions[cc] - s.positions[a], s.positions[b] - s.positions[a])) > 1e-12f)
                add_triangle(s, a, b, cc);
            if (glm::length(glm::cross(s.positions[d] - s.positions[a], s.positions[cc] - s.positions[a])) > 1e-12f)
                add_triangle(s, a, cc, d);
        }
}

void add_disc(Surface& s, float radius, float y, float normal_y, int segments) {
    // A cone's tip has radius 0 and needs no cap.
    if (radius <= 0) return;
    // The cap has its own vertices with a flat normal; sharing the rim with the side wall would
    // smooth the shading across the edge.
    uint32_t centre = add_vertex(s, {0, y, 0}, {0, normal_y, 0}, {0.5f, 0.5f});
    uint32_t first = uint32_t(s.positions.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * PI * i / segments;
        add_vertex(s, {std::sin(a) * radius, y, std::cos(a) * radius}, {0, normal_y, 0},
                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    // The same order serves top and bottom caps, because add_triangle turns it to suit normal_y.
    for (int i = 0; i < segments; ++i) add_triangle(s, centre, first + i, first + i + 1);
}

std::shared_ptr<Mesh> single(Surface s) {
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    return m;
}

Vec3 ring_point(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

}  // namespace

std::shared_ptr<Mesh> box_mesh(const Vec3& size) {
    Surface s;
    Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[axis] * sign;
            Vec3 t = axes[(axis + 1) % 3], b = axes[(axis + 2) % 3];
            add_grid(s, 1, 1, [&](float u, float v, Vec3& p, Vec3& nn) {
                // Picks a corner of the cube from -1 to 1 and scales it by the half size. For size
                // (2, 4, 6) on the +x face, u = v = 0 gives (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
                p = (n + t * (u * 2 - 1) + b * (v * 2 - 1)) * h;
                nn = n;
            });
        }
    return single(std::move(s));
}

std::shared_ptr<Mesh> sphere_mesh(float radius, float height, int radial_segments, int rings, bool hemisphere) {
    Surface s;
    float half_h = height * 0.5f;
    // Half the polar range stops the grid at the equator, where the disc below closes it. Height
    // still means that of the full sphere, so a hemisphere of height 1 spans y from 0 to 0.5.
    float v_end = hemisphere ? 0.5f : 1.0f;
    add_grid(s, radial_segments, rings, [&](float u, float v, Vec3& p, Vec3& n) {
        float polar = v * v_end * PI;  // 0 at the top
        float a = u * 2 * PI;
        Vec3 dir = {std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a)};
        p = {dir.x * radius, dir.y * half_h, dir.z * radius};
        // Dividing by the radii rather than multiplying keeps the normal perpendicular to a
        // stretched sphere; on a round one it is simply dir.
        n = safe_normalize(Vec3(dir.x / radius, dir.y / std::max(half_h, 1e-6f), dir.z / radius));
    });
    if (hemisphere) add_disc(s, radius, 0, -1, radial_segments);
    return single(std::move(s));
}

std::shared_ptr<Mesh> cylinder_mesh(float top_radius, float bottom_radius, float height, int radial_segments,
                                    bool cap_top, bool cap_bottom) {
    Surface s;
    float h = height * 0.5f;
    // The normal's y, which tilts it off the horizontal on a cone. With bottom radius 1, top
    // radius 0 and height 2 it is 0.5, and (1, 0.5) is perpendicular to the side's run of (1, -2).
    float slope = (bottom_radius - top_radius) / std::max(height, 1e-6f);
    add_grid(s, radial_segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * 2 * PI;
        p = ring_point(a, top_radius + (bottom_radius - top_radius) * v, h - v * height);
        n = safe_normalize(Vec3(std::sin(a), slope, std::cos(a)));
    });
    if (cap_top) add_disc(s, top_radius, h, 1, radial_segments);
    if (cap_bottom) add_disc(s, bottom_radius, -h, -1, radial_segments);
    return single(std::move(s));
}

std::shared_ptr<Mesh> capsule_mesh(float radius, float height, int radial_segments, int rings) {
    Surface s;
    // Half the straight part: height 2 and radius 0.5 give 0.5. A height below twice the radius
    // gives 0, so the result is a sphere of that radius, taller than asked.
    float mid = std::max(height * 0.5f - radius, 0.0f);
    // Top cap, straight middle, bottom cap: v runs over the profile from the top pole to the bottom one.
    add_grid(s, radial_segments, rings * 2 + 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * 2 * PI;
        float t = v * float(rings * 2 + 1);
        float polar;
        float y_offset;
        // With 8 rings there are 17 rows: t from 0 to 8 is the top cap, 8 to 9 the straight part,
        // 9 to 17 the bottom cap. Neighbouring branches agree where they meet, so a row rounded
        // slightly to either side does not move.
        if (t <= rings) {
            polar = t / rings * PI * 0.5f;
            y_offset = mid;
        } else if (t >= rings + 1) {
            polar = PI * 0.5f + (t - rings - 1) / rings * PI * 0.5f;
            y_offset = -mid;
        } else {
            polar = PI * 0.5f;
            y_offset = mid - (t - rings) * 2 * mid;
        }
        n = {std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a)};
        p = n * radius + Vec3(0, y_offset, 0);
    });
    return single(std::move(s));
}

std::shared_ptr<Mesh> plane_mesh(const Vec2& size, int subdivide_width, int subdivide_depth) {
    Surface s;
    // No subdivision lines still means one cell, hence the + 1 on each count.
    add_grid(s, subdivide_width + 1, subdivide_depth + 1, [&](float u, float v, Vec3& p, Vec3& n) {
        p = {(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y};
        n = {0, 1, 0};
    });
    return single(std::move(s));
}

std::shared_ptr<Mesh> quad_mesh(const Vec2& size) {
    Surface s;
    add_grid(s, 1, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        // y falls as v grows, so v = 0 is the top edge.
        p = {(u - 0.5f) * size.x, (0.5f - v) * size.y, 0};
        n = {0, 0, 1};
    });
    return single(std::move(s));
}

std::shared_ptr<Mesh> torus_mesh(float inner_radius, float outer_radius, int rings, int ring_segments) {
    Surface s;
    // Inner radius 0.5 and outer radius 1 give a tube of radius 0.25 around a circle of radius
    // 0.75.
    float tube = (outer_radius - inner_radius) * 0.5f;
    float centre = inner_radius + tube;
    add_grid(s, rings, ring_segments, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * 2 * PI;
        float b = v * 2 * PI;
        Vec3 radial = {std::sin(a), 0, std::cos(a)};
        n = radial * std::cos(b) + Vec3(0, std::sin(b), 0);
        p = radial * centre + n * tube;
    });
    return single(std::move(s));
}

}  // namespace eng
