#pragma once
// Vector maths on glm, with the game's conventions of space:
// right-handed, y up, metres, radians; a camera and looking_at look along -z;
// Euler angles apply in the order y, x, z (R = Ry * Rx * Rz); a basis' columns are its axes;
// normalising a zero vector gives zero.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using DVec3 = glm::dvec3;  // positions that must stay exact far from the origin
using Vec4 = glm::vec4;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Quat = glm::quat;

constexpr float PI = 3.14159265358979323846f;
constexpr float TAU = 2.0f * PI;

inline float deg_to_rad(float d) { return d * (PI / 180.0f); }
inline float rad_to_deg(float r) { return r * (180.0f / PI); }

Vec3 safe_normalize(const Vec3& v);
Vec2 safe_normalize(const Vec2& v);

// Rotation basis from Euler angles (x pitch, y yaw, z roll) applied as Ry * Rx * Rz.
Mat3 basis_from_euler(const Vec3& euler);
// The Euler angles of an orthonormal basis, in the same order.
Vec3 euler_from_basis(const Mat3& basis);
// A basis whose -z axis points along direction; up is kept as close as possible.
Mat3 basis_looking_at(const Vec3& direction, const Vec3& up = Vec3(0, 1, 0));
Mat3 basis_from_axis_angle(const Vec3& axis, float angle);
Mat3 basis_scaled(const Vec3& scale);
Vec3 basis_scale(const Mat3& basis);
Mat3 orthonormalized(const Mat3& basis);

struct Transform3D {
    Mat3 basis{1.0f};
    Vec3 origin{0.0f};

    Transform3D() = default;
    Transform3D(const Mat3& b, const Vec3& o) : basis(b), origin(o) {}
    explicit Transform3D(const Vec3& o) : origin(o) {}

    Vec3 xform(const Vec3& p) const { return basis * p + origin; }
    Vec3 xform_dir(const Vec3& d) const { return basis * d; }
    Vec3 xform_inv(const Vec3& p) const;
    Transform3D operator*(const Transform3D& o) const { return {basis * o.basis, basis * o.origin + origin}; }
    Vec3 operator*(const Vec3& p) const { return xform(p); }
    bool operator==(const Transform3D& o) const { return basis == o.basis && origin == o.origin; }

    Transform3D affine_inverse() const;
    // The inverse of a rotation-and-translation transform (no scale).
    Transform3D inverse() const;
    Transform3D looking_at(const Vec3& target, const Vec3& up = Vec3(0, 1, 0)) const;
    Transform3D translated(const Vec3& offset) const { return {basis, origin + offset}; }
    Transform3D rotated(const Vec3& axis, float angle) const;
    Transform3D scaled(const Vec3& s) const;
    Transform3D interpolate_with(const Transform3D& to, float t) const;
    Mat4 to_mat4() const;
    static Transform3D from_mat4(const Mat4& m);
};

}  // namespace eng
