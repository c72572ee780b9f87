/*
 * Builds and takes apart rotation bases and the transforms made from them. Degenerate directions
 * are caught through safe_normalize(), whose zero result the basis builders turn into the
 * identity. Transforms use these helpers to turn, invert and interpolate, with points treated as
 * columns multiplied from the left by the basis.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Dividing by the largest component first keeps the squares away from underflow and overflow,
// so 1e-30 and 1e30 long vectors normalise too.
template <class V>
V safe_normalize_impl(const V& v) {
    float m = 0.0f;
    for (int i = 0; i < V::length(); ++i) {
        // Infinite or NaN components also give the zero vector, so callers need only one test.
        if (!std::isfinite(v[i])) return V(0.0f);
        m = std::max(m, std::fabs(v[i]));
    }
    if (m == 0.0f) return V(0.0f);
    V w = v / m;
    return w / glm::length(w);
}
}  // namespace

Vec3 safe_normalize(const Vec3& v) { return safe_normalize_impl(v); }
Vec2 safe_normalize(const Vec2& v) { return safe_normalize_impl(v); }

Mat3 basis_from_axis_angle(const Vec3& axis, float angle) {
    Vec3 a = safe_normalize(axis);
    if (a == Vec3(0.0f)) return Mat3(1.0f);
    return Mat3(glm::angleAxis(angle, a));
}

Mat3 basis_from_euler(const Vec3& e) {
    float cx = std::cos(e.x), sx = std::sin(e.x);
    float cy = std::cos(e.y), sy = std::sin(e.y);
    float cz = std::cos(e.z), sz = std::sin(e.z);
    // glm is column-major: Mat3(col0, col1, col2).
    Mat3 rx(Vec3(1, 0, 0), Vec3(0, cx, sx), Vec3(0, -sx, cx));
    Mat3 ry(Vec3(cy, 0, -sy), Vec3(0, 1, 0), Vec3(sy, 0, cy));
    Mat3 rz(Vec3(cz, sz, 0), Vec3(-sz, cz, 0), Vec3(0, 0, 1));
    return ry * rx * rz;
}

Vec3 euler_from_basis(const Mat3& m) {
    // Row r, column c of R = Ry * Rx * Rz is m[c][r]. R[1][2] = -sin(x).
    float m12 = m[2][1];
    Vec3 e;
    // Near x = ±90 degrees, y and z turn about the same axis and only their combination can be
    // recovered. It all goes into y, with z set to 0: x = 90, y = 90, z = 30 comes back as x = 90,
    // y = 60, z = 0, the same basis.
    if (m12 < 0.99999f) {
        if (m12 > -0.99999f) {
            e.x = std::asin(-m12);
            e.y = std::atan2(m[2][0], m[2][2]);
            e.z = std::atan2(m[0][1], m[1][1]);
        } else {
            e.x = PI * 0.5f;
            e.y = std::atan2(m[1][0], m[0][0]);
            e.z = 0;
        }
    } else {
        e.x = -PI * 0.5f;
        e.y = -std::atan2(m[1][0], m[0][0]);
        e.z = 0;
    }
    return e;
}

Mat3 basis_looking_at(const Vec3& direction, const Vec3& up) {
    Vec3 z = -safe_normalize(direction);
    if (z == Vec3(0.0f)) return Mat3(1.0f);
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along up: any perpendicular will do.
        x = glm::cross(std::abs(z.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
    }
    // The cross product is as long as the sine of the angle between its unit inputs, so it needs
    // normalising. The y axis below does not, being the product of two perpendicular unit vectors.
    x = safe_normalize(x);
    Vec3 y = glm::cross(z, x);
    return Mat3(x, y, z);
}

Mat3 basis_scaled(const Vec3& s) { return Mat3(Vec3(s.x, 0, 0), Vec3(0, s.y, 0), Vec3(0, 0, s.z)); }

Vec3 basis_scale(const Mat3& b) { return Vec3(glm::length(b[0]), glm::length(b[1]), glm::length(b[2])); }

Mat3 orthonormalized(const Mat3& b) {
    Vec3 x = safe_normalize(b[0]);
    // Gram-Schmidt: x keeps its direction, y loses its part along x, and z loses its parts along
    // both.
    Vec3 y = safe_normalize(b[1] - x * glm::dot(x, b[1]));
    Vec3 z = safe_normalize(b[2] - x * glm::dot(x, b[2]) - y * glm::dot(y, b[2]));
    return Mat3(x, y, z);
}

Vec3 Transform3D::xform_inv(const Vec3& p) const { return affine_inverse().xform(p); }

Transform3D Transform3D::affine_inverse() const {
    // A full matrix inverse copes with scale and shear, but the basis must not be singular.
    Mat3 inv = glm::inverse(basis);
    return {inv, inv * -origin};
}

Transform3D Transform3D::inverse() const {
    // The transpose equals the inverse only while the columns are perpendicular and of unit
    // length.
    Mat3 t = glm::transpose(basis);
    return {t, t * -origin};
}

Transform3D Transform3D::looking_at(const Vec3& target, const Vec3& up) const {
    return {basis_looking_at(target - origin, up), origin};
}

Transform3D Transform3D::rotated(const Vec3& axis, float angle) const {
    Mat3 r = basis_from_axis_angle(axis, angle);
    // Turns about the parent's origin, so the position moves too: (1, 0, 0) turned 90 degrees
    // about y lands at (0, 0, -1).
    return {r * basis, r * origin};
}

Transform3D Transform3D::scaled(const Vec3& s) const {
    Mat3 m = basis_scaled(s);
    return {m * basis, m * origin};
}

Transform3D Transform3D::interpolate_with(const Transform3D& to, float t) const {
    // Scale and rotation are blended separately, since mixing two rotation matrices entry by entry
    // would shrink the axes on the way. Shear is dropped.
    Vec3 s0 = basis_scale(basis), s1 = basis_scale(to.basis);
    Quat q0 = glm::quat_cast(orthonormalized(basis));
    Quat q1 = glm::quat_cast(orthonormalized(to.basis));
    Mat3 r = Mat3(glm::slerp(q0, q1, t));
    Vec3 s = glm::mix(s0, s1, t);
    return {r * basis_scaled(s), glm::mix(origin, to.origin, t)};
}

Mat4 Transform3D::to_mat4() const {
    Mat4 m(basis);
    m[3] = Vec4(origin, 1.0f);
    return m;
}

Transform3D Transform3D::from_mat4(const Mat4& m) { return {Mat3(m), Vec3(m[3])}; }

}  // namespace eng
