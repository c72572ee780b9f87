#pragma once
// Quaternions in the game's Euler order. glm's own quat(vec3) applies x, y, z in another order;
// use these wherever Euler angles meet quaternions.
#include "engine/math/math.h"

namespace eng {

// The rotation of basis_from_euler(euler): Ry * Rx * Rz.
Quat quat_from_euler(const Vec3& euler);
Vec3 euler_from_quat(const Quat& q);
// A unit quaternion of a rotation basis (scale is taken out first).
Quat quat_from_basis(const Mat3& basis);
// Spherical interpolation along the shorter arc; both ends are normalised first.
Quat quat_slerp(const Quat& from, const Quat& to, float t);

}  // namespace eng
