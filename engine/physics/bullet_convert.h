#pragma once
// Conversions between our maths types and Bullet's (physics module internals).
#include <LinearMath/btTransform.h>

#include "engine/math/math.h"

namespace eng {

inline btVector3 to_bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Scale is dropped: Bullet's objects carry rotation and position only.
inline btTransform to_bt(const Transform3D& t) {
    Mat3 m = orthonormalized(t.basis);
    btMatrix3x3 b(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    return btTransform(b, to_bt(t.origin));
}

}  // namespace eng
