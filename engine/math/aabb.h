#pragma once
// Axis-aligned boxes: a corner (position) and a size; sizes are expected non-negative (abs() mends them).
#include <optional>

#include "engine/math/math.h"

namespace eng {

struct Aabb {
    Vec3 position{0.0f};
    Vec3 size{0.0f};

    Aabb() = default;
    Aabb(const Vec3& p, const Vec3& s) : position(p), size(s) {}

    Vec3 end() const { return position + size; }
    Vec3 center() const { return position + size * 0.5f; }
    float volume() const { return size.x * size.y * size.z; }
    bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }
    // The same box with a non-negative size.
    Aabb abs() const;

    // Points on the faces count as inside.
    bool has_point(const Vec3& p) const;
    // Boxes that only touch do not intersect.
    bool intersects(const Aabb& o) const;
    bool encloses(const Aabb& o) const;
    Aabb merged(const Aabb& o) const;
    Aabb expanded(const Vec3& p) const;
    Aabb grown(float by) const { return {position - Vec3(by), size + Vec3(2 * by)}; }
    // The box around the eight transformed corners.
    Aabb transformed(const Transform3D& t) const;
    // Distance along dir (not normalised: in units of dir) where the ray from `from` enters the box;
    // 0 when it starts inside; nothing when it misses.
    std::optional<float> intersect_ray(const Vec3& from, const Vec3& dir) const;

    bool operator==(const Aabb& o) const { return position == o.position && size == o.size; }
};

}  // namespace eng
