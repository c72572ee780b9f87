#pragma once
// Planes: the points p with dot(normal, p) == d. The normal is expected unit length.
#include <optional>

#include "engine/math/math.h"

namespace eng {

struct Plane {
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float d = 0.0f;

    Plane() = default;
    Plane(const Vec3& n, float dist) : normal(n), d(dist) {}
    static Plane from_point_normal(const Vec3& point, const Vec3& normal);
    // Through three points, the normal by the right-hand rule: normalize(cross(b - a, c - a)).
    static Plane from_points(const Vec3& a, const Vec3& b, const Vec3& c);

    // Signed: positive on the side the normal points to.
    float distance_to(const Vec3& p) const { return glm::dot(normal, p) - d; }
    bool is_point_over(const Vec3& p) const { return distance_to(p) > 0.0f; }
    Vec3 project(const Vec3& p) const { return p - normal * distance_to(p); }
    // Unit normal (d scaled with it); a zero normal stays zero.
    Plane normalized() const;
    // Where the ray meets the plane ahead of `from`; nothing when parallel or behind.
    std::optional<Vec3> intersect_ray(const Vec3& from, const Vec3& dir) const;
    // Where the segment a..b crosses the plane, ends included.
    std::optional<Vec3> intersect_segment(const Vec3& a, const Vec3& b) const;
};

}  // namespace eng
