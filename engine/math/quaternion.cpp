/*
 * Converts between quaternions, Euler angles and bases, keeping the y, x, z order of the matrix
 * functions so both forms describe the same rotation. Inputs are normalised or orthonormalised
 * before conversion or blending.
 */
#include "engine/math/quaternion.h"

#include <cmath>

namespace eng {

Quat quat_from_euler(const Vec3& e) {
    Quat qx = glm::angleAxis(e.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(e.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(e.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 euler_from_quat(const Quat& q) { return euler_from_basis(Mat3(glm::normalize(q))); }

Quat quat_from_basis(const Mat3& basis) { return glm::normalize(glm::quat_cast(orthonormalized(basis))); }

Quat quat_slerp(const Quat& from, const Quat& to, float t) {
    Quat a = glm::normalize(from), b = glm::normalize(to);
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    float cos_theta = glm::dot(a, b);
    // It also keeps the sine divided by below away from zero.
    if (cos_theta > 0.9995f) return glm::normalize(a + (b - a) * t);  // nearly equal: a straight line
    float theta = std::acos(cos_theta);
    float s = std::sin(theta);
    return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
}

}  // namespace eng
