/*
 * Builds planes from points and finds where rays and segments meet them, using signed distances
 * that measure true length only for a unit normal. Degenerate input yields a zero normal or no
 * hit.
 */
#include "engine/math/plane.h"

#include <cmath>

namespace eng {

Plane Plane::from_point_normal(const Vec3& point, const Vec3& normal) {
    Vec3 n = safe_normalize(normal);
    return {n, glm::dot(n, point)};
}

Plane Plane::from_points(const Vec3& a, const Vec3& b, const Vec3& c) {
    return from_point_normal(a, glm::cross(b - a, c - a));
}

Plane Plane::normalized() const {
    float len = glm::length(normal);
    if (!(len > 0.0f) || !std::isfinite(len)) return {Vec3(0.0f), 0.0f};
    return {normal / len, d / len};
}

std::optional<Vec3> Plane::intersect_ray(const Vec3& from, const Vec3& dir) const {
    float den = glm::dot(normal, dir);
    if (std::fabs(den) < 1e-12f) return std::nullopt;
    // From height 4 above a floor with dir.y = -2, t is -4 / -2 = 2. A start on the plane gives 0
    // and counts as a hit.
    float t = -distance_to(from) / den;
    if (t < 0.0f) return std::nullopt;
    return from + dir * t;
}

std::optional<Vec3> Plane::intersect_segment(const Vec3& a, const Vec3& b) const {
    float da = distance_to(a), db = distance_to(b);
    // Equal distances include a segment lying in the plane, which reports nothing and would
    // otherwise divide by zero.
    if ((da > 0 && db > 0) || (da < 0 && db < 0) || da == db) return std::nullopt;
    return a + (b - a) * (da / (da - db));
}

}  // namespace eng
