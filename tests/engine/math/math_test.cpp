/*
 * Checks the rotation helpers, safe_normalize, Transform3D and the quaternion functions. The
 * conventions pinned here are shared by all of them: angles are in radians, forward is -Z, up is
 * +Y, and matrices are indexed by column. Euler vectors hold pitch, yaw and roll in x, y and z.
 * Rotations are mostly compared by their matrices or by where they send a vector, because
 * different angles or quaternions can describe the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/math.h"
#include "engine/math/quaternion.h"
#include "tests/engine/math/expect_math.h"

namespace {

using namespace eng;

using mathtest::expect_vec_near;
using mathtest::expect_basis_near;

// Both checks are needed: a mirrored basis passes the second with determinant -1, and a sheared
// one can pass the first.
void expect_rotation(const Mat3& m) {
    EXPECT_NEAR(glm::determinant(m), 1.0f, 1e-5f);
    expect_basis_near(glm::transpose(m) * m, Mat3(1.0f));
}

TEST(Euler, QuarterTurnsMoveForwardAsExpected) {
    const Vec3 forward(0, 0, -1);
    struct Case {
        Vec3 euler;
        Vec3 forward_becomes;
    };
    const Case cases[] = {
        {{0, PI / 2, 0}, {-1, 0, 0}},   // yaw left
        {{0, -PI / 2, 0}, {1, 0, 0}},
        {{PI / 2, 0, 0}, {0, 1, 0}},    // pitch up
        {{0, 0, PI / 2}, {0, 0, -1}},   // roll keeps the view direction
        {{0, PI, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) expect_vec_near(basis_from_euler(c.euler) * forward, c.forward_becomes);
    // Roll turns the right axis towards up.
    expect_vec_near(basis_from_euler({0, 0, PI / 2}) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Euler, OrderIsYThenXThenZ) {
    const Vec3 e(0.3f, -1.1f, 0.7f);
    Mat3 rx = basis_from_axis_angle({1, 0, 0}, e.x);
    Mat3 ry = basis_from_axis_angle({0, 1, 0}, e.y);
    Mat3 rz = basis_from_axis_angle({0, 0, 1}, e.z);
    // The rightmost factor acts first, so roll is applied, then pitch, then yaw.
    expect_basis_near(basis_from_euler(e), ry * rx * rz);
    // Yaw after pitch: pitch up then yaw left keeps the view tilted up while turning left.
    Vec3 f = basis_from_euler({0.5f, PI / 2, 0}) * Vec3(0, 0, -1);
    // Pitch sends forward to (0, sin 0.5, -cos 0.5), and the quarter yaw then turns -z into -x.
    expect_vec_near(f, {-std::cos(0.5f), std::sin(0.5f), 0});
}

TEST(Euler, RoundTripsIncludingGimbalLock) {
    const Vec3 cases[] = {
        {0, 0, 0}, {0.3f, -1.1f, 0.7f}, {-1.2f, 3.0f, -2.9f}, {1.5f, 0.2f, -0.4f},
        {PI / 2, 0.8f, 0}, {-PI / 2, -0.6f, 0},  // pitch of a quarter turn: roll folds into yaw
    };
    for (const Vec3& e : cases) {
        Mat3 m = basis_from_euler(e);
        // At a pitch of a quarter turn, yaw and roll turn about the same axis, so the angles may
        // differ from those put in. The rebuilt matrix is what has to match.
        Vec3 back = euler_from_basis(m);
        expect_basis_near(basis_from_euler(back), m, 1e-4f);
        expect_vec_near(euler_from_quat(quat_from_euler(e)), back, 1e-3f);
        expect_basis_near(Mat3(quat_from_euler(e)), m);
    }
    // Away from that pitch the original angles themselves come back.
    expect_vec_near(euler_from_basis(basis_from_euler({0.3f, -1.1f, 0.7f})), {0.3f, -1.1f, 0.7f});
}

TEST(LookingAt, MinusZPointsAtTheTarget) {
    // Includes straight up, straight down and almost straight down, where the up vector is
    // parallel or nearly parallel to the view and gives no usable sideways axis.
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, 1}, {-3, 2, 1}, {0, 1, 0}, {0, -5, 0}, {1e-3f, -1, 0}};
    for (const Vec3& d : directions) {
        Mat3 b = basis_looking_at(d);
        expect_rotation(b);
        expect_vec_near(b * Vec3(0, 0, -1), glm::normalize(d));
        // Near the vertical there is no meaningful upright, so only the pointing direction is
        // required there. Column 1 is the up axis and column 0 the right axis.
        if (std::fabs(glm::normalize(d).y) < 0.99f) {
            EXPECT_GT(b[1].y, 0.0f) << "up stays up";
            EXPECT_NEAR(b[0].y, 0.0f, 1e-5f) << "no roll";
        }
    }
    Mat3 east = basis_looking_at({1, 0, 0});
    // Back is -x and up is y, so right is y x back = (0, 0, 1).
    expect_basis_near(east, Mat3(Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(-1, 0, 0)));
    // A zero direction gives the identity.
    expect_basis_near(basis_looking_at({0, 0, 0}), Mat3(1.0f));

    Transform3D t(Vec3(1, 2, 3));
    // Takes a target point, not a direction: (5, 2, 3) - (1, 2, 3) points along +x.
    Transform3D looking = t.looking_at({5, 2, 3});
    expect_vec_near(looking.origin, {1, 2, 3});
    expect_vec_near(looking.basis * Vec3(0, 0, -1), {1, 0, 0});
    // looking_at and a quarter-turn yaw agree.
    expect_basis_near(basis_looking_at({-1, 0, 0}), basis_from_euler({0, PI / 2, 0}));
}

TEST(SafeNormalize, NeverGivesNan) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vec3 in, out;
    };
    // NaN and infinity give zero. The very small and very large inputs must still give unit
    // vectors although their squares leave the range of float: 1e-30 squared underflows to 0 and
    // 3e30 squared overflows.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{std::nanf(""), 1, 0}, {0, 0, 0}},
        {{inf, 0, 0}, {0, 0, 0}},
        {{1e-30f, 0, 0}, {1, 0, 0}},
        {{1e-20f, -1e-20f, 0}, {0.70710678f, -0.70710678f, 0}},
        {{3e30f, 0, -4e30f}, {0.6f, 0, -0.8f}},
    };
    for (const auto& c : cases) expect_vec_near(safe_normalize(c.in), c.out);
    EXPECT_EQ(safe_normalize(Vec2(0, 0)), Vec2(0, 0));
    // A zero axis means no rotation.
    EXPECT_EQ(basis_from_axis_angle({0, 0, 0}, 1.0f), Mat3(1.0f));
}

TEST(Transform3D, CompositionInverseAndInterpolation) {
    Transform3D parent(basis_from_euler({0, PI / 2, 0}), {10, 0, 0});
    Transform3D child(Mat3(1.0f), {0, 0, -2});
    // The child's origin two metres ahead of the parent, which faces -x.
    expect_vec_near((parent * child).origin, {8, 0, 0});
    expect_vec_near(parent.xform({0, 0, -2}), {8, 0, 0});
    // Directions ignore the origin, so the 10 is not added.
    expect_vec_near(parent.xform_dir({0, 0, -2}), {-2, 0, 0});

    // The scale stands on the right and so acts along the local axes first. Being uneven, it makes
    // the transpose useless as an inverse, which affine_inverse and xform_inv have to cope with;
    // inverse() is tried only on the unscaled parent.
    Transform3D scaled(basis_from_euler({0.4f, 1.0f, -0.3f}) * basis_scaled({2, 3, 0.5f}), {1, -2, 3});
    Vec3 p(0.7f, -4, 2);
    expect_vec_near(scaled.affine_inverse().xform(scaled.xform(p)), p, 1e-4f);
    expect_vec_near(scaled.xform_inv(scaled.xform(p)), p, 1e-4f);
    expect_vec_near(parent.inverse().xform(parent.xform(p)), p, 1e-4f);
    expect_vec_near(basis_scale(scaled.basis), {2, 3, 0.5f});

    Transform3D from = Transform3D::from_mat4(scaled.to_mat4());
    expect_basis_near(from.basis, scaled.basis);
    expect_vec_near(from.origin, scaled.origin);

    Transform3D a(basis_from_euler({0, 0, 0}), {0, 0, 0});
    Transform3D b(basis_from_euler({0, PI / 2, 0}) * basis_scaled({3, 3, 3}), {4, 0, 0});
    // Turn and scale have to be interpolated separately. Averaging the matrices would make the x
    // column (0.5, 0, -1.5), of length about 1.58, instead of the expected (1 + 3) / 2 = 2.
    Transform3D mid = a.interpolate_with(b, 0.5f);
    expect_vec_near(mid.origin, {2, 0, 0});
    expect_vec_near(basis_scale(mid.basis), {2, 2, 2});
    expect_vec_near(safe_normalize(mid.basis * Vec3(0, 0, -1)), glm::normalize(Vec3(-1, 0, -1)));
    expect_basis_near(a.interpolate_with(b, 1.0f).basis, b.basis, 1e-4f);

    Transform3D r = Transform3D(Vec3(1, 0, 0)).rotated({0, 1, 0}, PI / 2);
    expect_vec_near(r.origin, {0, 0, -1});  // rotated about the parent's origin
}

TEST(Quaternion, SlerpTakesTheShortArc) {
    Quat a = quat_from_euler({0, 0, 0});
    Quat b = quat_from_euler({0, PI / 2, 0});
    // The dot product of a and -b is negative; without a sign flip the path would go the long way
    // and miss the 45 degree midpoint.
    for (Quat end : {b, -b}) {  // the same rotation either sign
        Quat mid = quat_slerp(a, end, 0.5f);
        expect_vec_near(Mat3(mid) * Vec3(0, 0, -1), glm::normalize(Vec3(-1, 0, -1)));
        expect_basis_near(Mat3(quat_slerp(a, end, 0.0f)), Mat3(a));
        expect_basis_near(Mat3(quat_slerp(a, end, 1.0f)), Mat3(b));
    }
    // Nearly equal ends and unnormalised input stay unit length.
    Quat c = quat_from_euler({0, 1e-4f, 0});
    // The angle between these ends is so small that dividing by its sine would lose accuracy, and
    // the factors 2 and 3 have to be normalised away.
    EXPECT_NEAR(glm::length(quat_slerp(a * 2.0f, c * 3.0f, 0.3f)), 1.0f, 1e-5f);
    // The scale has to be removed before the quaternion is extracted, or the result would not be a
    // pure rotation.
    Quat q = quat_from_basis(basis_from_euler({0.2f, 0.4f, 0.6f}) * basis_scaled({2, 2, 2}));
    expect_basis_near(Mat3(q), basis_from_euler({0.2f, 0.4f, 0.6f}));
}

}  // namespace
