/*
 * Answers box queries by working on the two opposite corners, position and end(), one axis at a
 * time. The queries, merged() and expanded() read position as the smaller corner, so a box with a
 * negative size has to go through abs() first. Results that are boxes are rebuilt from a low and a
 * high corner.
 */
#include "engine/math/aabb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

// At position 5 and size -2 the end is 3, so the result starts at 3 with size 2.
Aabb Aabb::abs() const { return {glm::min(position, end()), glm::abs(size)}; }

bool Aabb::has_point(const Vec3& p) const {
    Vec3 e = end();
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= e.x && p.y <= e.y && p.z <= e.z;
}

bool Aabb::intersects(const Aabb& o) const {
    Vec3 e = end(), oe = o.end();
    for (int i = 0; i < 3; ++i) {
        if (position[i] >= oe[i] || o.position[i] >= e[i]) return false;
    }
    return true;
}

bool Aabb::encloses(const Aabb& o) const {
    Vec3 e = end(), oe = o.end();
    for (int i = 0; i < 3; ++i) {
        if (o.position[i] < position[i] || oe[i] > e[i]) return false;
    }
    return true;
}

Aabb Aabb::merged(const Aabb& o) const {
    Vec3 lo = glm::min(position, o.position), hi = glm::max(end(), o.end());
    return {lo, hi - lo};
}

Aabb Aabb::expanded(const Vec3& p) const {
    Vec3 lo = glm::min(position, p), hi = glm::max(end(), p);
    return {lo, hi - lo};
}

Aabb Aabb::transformed(const Transform3D& t) const {
    // Each output axis gathers the smallest and largest contribution of every input axis.
    Vec3 lo = t.origin, hi = t.origin;
    // With one pass per matrix entry, this gives the same bounds as transforming all eight
    // corners.
    Vec3 e = end();
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            float a = t.basis[col][row] * position[col];
            float b = t.basis[col][row] * e[col];
            lo[row] += std::min(a, b);
            hi[row] += std::max(a, b);
        }
    }
    return {lo, hi - lo};
}

std::optional<float> Aabb::intersect_ray(const Vec3& from, const Vec3& dir) const {
    // Starting near at 0 rejects boxes wholly behind the ray.
    float near = 0.0f, far = std::numeric_limits<float>::infinity();
    Vec3 e = end();
    for (int i = 0; i < 3; ++i) {
        if (dir[i] == 0.0f) {
            if (from[i] < position[i] || from[i] > e[i]) return std::nullopt;
            continue;
        }
        float t0 = (position[i] - from[i]) / dir[i];
        float t1 = (e[i] - from[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        // Latest entry and earliest exit: for a slab 0..1, from -2 with dir 2 enters at 1 and
        // leaves at 1.5.
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return std::nullopt;
    }
    return near;
}

}  // namespace eng
