/*
 * Checks boxes, planes and the conversion of vectors and quaternions to and from Variant lists. An
 * Aabb is built from a position and a size, not from two corners, and a Plane holds the points p
 * with dot(normal, p) = d. Ray and segment queries return an optional that is empty on a miss. The
 * variant_to_ readers return false for input they refuse and must then leave the output argument
 * as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/variant.h"
#include "engine/math/aabb.h"
#include "engine/math/plane.h"
#include "engine/math/variant_math.h"
#include "tests/engine/math/expect_math.h"

namespace {

using namespace eng;

using mathtest::expect_vec_near;

TEST(Aabb, PointsOverlapAndMerging) {
    Aabb box({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(box.has_point({1, 1, 1}));
    EXPECT_TRUE(box.has_point({2, 0, 2}));  // on the faces
    EXPECT_FALSE(box.has_point({2.01f, 1, 1}));
    struct Case {
        Aabb other;
        bool intersects, encloses;
    };
    // The second column asks whether box encloses other, so the box from -1 to 3, which surrounds
    // box, still gives false.
    const Case cases[] = {
        {{{1, 1, 1}, {2, 2, 2}}, true, false},
        {{{2, 0, 0}, {1, 1, 1}}, false, false},  // touching only
        {{{0.5f, 0.5f, 0.5f}, {1, 1, 1}}, true, true},
        {{{-1, -1, -1}, {4, 4, 4}}, true, false},
        {{{5, 5, 5}, {1, 1, 1}}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.intersects(c.other), c.intersects);
        // Overlap has to be symmetric, so each pair is tried both ways round.
        EXPECT_EQ(c.other.intersects(box), c.intersects);
        EXPECT_EQ(box.encloses(c.other), c.encloses);
    }
    // The union runs from (0, -1, 0) to (4, 2, 2), since the other box ends at x = 3 + 1; the size
    // is therefore (4, 3, 2).
    EXPECT_EQ(box.merged({{3, -1, 0}, {1, 1, 1}}), Aabb({0, -1, 0}, {4, 3, 2}));
    EXPECT_EQ(box.expanded({-1, 5, 1}), Aabb({-1, 0, 0}, {3, 5, 2}));
    EXPECT_EQ(box.grown(1), Aabb({-1, -1, -1}, {4, 4, 4}));
    // Negative sizes are turned round: x spans 2 - 2 = 0 to 2, so the position moves to 0 and the
    // size becomes 2.
    EXPECT_EQ(Aabb({2, 2, 2}, {-2, 1, -1}).abs(), Aabb({0, 2, 1}, {2, 1, 1}));
    EXPECT_FLOAT_EQ(box.volume(), 8.0f);
    // A single side of zero is enough to have no volume.
    EXPECT_FALSE(Aabb({0, 0, 0}, {1, 0, 1}).has_volume());
    expect_vec_near(box.center(), {1, 1, 1});
}

TEST(Aabb, TransformedAndRays) {
    Aabb box({0, 0, 0}, {2, 1, 1});
    // A quarter turn about y maps (x, y, z) to (z, y, -x). The x range 0..2 becomes z from -2 to
    // 0, and the z range 0..1 becomes x from 10 to 11 after the offset.
    Transform3D turn(basis_from_axis_angle({0, 1, 0}, PI / 2), {10, 0, 0});
    Aabb t = box.transformed(turn);
    expect_vec_near(t.position, {10, 0, -2});
    expect_vec_near(t.size, {1, 1, 2});

    struct Ray {
        Vec3 from, dir;
        bool hit;
        float t;
    };
    // The result counts multiples of dir, which need not have unit length: from x = -1 with a step
    // of 2, the face at 0 is reached at 0.5.
    const Ray rays[] = {
        {{-1, 0.5f, 0.5f}, {1, 0, 0}, true, 1.0f},
        {{-1, 0.5f, 0.5f}, {2, 0, 0}, true, 0.5f},  // in units of dir
        {{-1, 0.5f, 0.5f}, {-1, 0, 0}, false, 0},   // pointing away
        {{1, 0.5f, 0.5f}, {0, 0, 1}, true, 0.0f},   // starts inside
        {{-1, 2, 0.5f}, {1, 0, 0}, false, 0},       // parallel, outside
        {{-1, -1, 0.5f}, {1, 1, 0}, true, 1.0f},    // through the edge line
    };
    for (const auto& r : rays) {
        auto hit = box.intersect_ray(r.from, r.dir);
        // Has to stop the test on a mismatch, as the distance is compared only when there is a
        // hit.
        ASSERT_EQ(hit.has_value(), r.hit);
        if (hit) {
            EXPECT_NEAR(*hit, r.t, 1e-5f);
        }
    }
}

TEST(Plane, DistancesProjectionAndCrossings) {
    // The order of the points sets the facing: (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1,
    // 0). Swapping the last two would flip the normal and the sign of d.
    Plane ground = Plane::from_points({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    expect_vec_near(ground.normal, {0, 1, 0});  // right-hand rule
    EXPECT_FLOAT_EQ(ground.d, 1.0f);
    EXPECT_FLOAT_EQ(ground.distance_to({5, 3, -2}), 2.0f);
    EXPECT_TRUE(ground.is_point_over({0, 1.5f, 0}));
    EXPECT_FALSE(ground.is_point_over({0, 0.5f, 0}));
    expect_vec_near(ground.project({5, 3, -2}), {5, 1, -2});

    Plane p = Plane::from_point_normal({0, 0, 2}, {0, 0, 5});
    expect_vec_near(p.normal, {0, 0, 1});
    EXPECT_FLOAT_EQ(p.d, 2.0f);
    // 4z = 8 is the plane z = 2, so normalising has to divide d by the normal's length as well.
    Plane raw({0, 0, 4}, 8);
    EXPECT_FLOAT_EQ(raw.normalized().d, 2.0f);
    // A zero normal stays zero instead of turning into NaN.
    EXPECT_EQ(Plane({0, 0, 0}, 3).normalized().normal, Vec3(0.0f));

    auto hit = ground.intersect_ray({2, 5, 2}, {0, -1, 0});
    ASSERT_TRUE(hit);
    expect_vec_near(*hit, {2, 1, 2});
    EXPECT_FALSE(ground.intersect_ray({2, 5, 2}, {0, 1, 0}));  // behind
    EXPECT_FALSE(ground.intersect_ray({2, 5, 2}, {1, 0, 0}));  // parallel
    // The segment climbs 4 in y and reaches y = 1 after a quarter of its length, at z = 1.
    auto cross = ground.intersect_segment({0, 0, 0}, {0, 4, 4});
    ASSERT_TRUE(cross);
    expect_vec_near(*cross, {0, 1, 1});
    EXPECT_FALSE(ground.intersect_segment({0, 2, 0}, {0, 3, 0}));
    EXPECT_TRUE(ground.intersect_segment({0, 1, 0}, {0, 3, 0}));  // an end on the plane
}

TEST(VariantMath, Vec3ListsRoundTripAndBadListsAreRefused) {
    Variant v = vec3_to_variant({0.1f, -2.0f, 1e20f});
    // 0.1f widened exactly to double would print as 0.10000000149011612, so the short text shows
    // that float noise does not reach the JSON. Whole numbers keep their ".0" and stay
    // floating-point.
    EXPECT_EQ(to_json(v), "[0.1,-2.0,1e+20]");
    Vec3 out;
    ASSERT_TRUE(variant_to_vec3(v, out));
    EXPECT_EQ(out, Vec3(0.1f, -2.0f, 1e20f));
    ASSERT_TRUE(variant_to_vec3(parse_json("[1, 2, 3]"), out));  // integers are numbers too
    EXPECT_EQ(out, Vec3(1, 2, 3));

    // Wrong length, a non-number element, a non-list and a number beyond the range of float
    // (1e300) are all refused; booleans and numeric strings are not converted.
    const char* bad[] = {"[1, 2]", "[1, 2, 3, 4]", "[1, \"2\", 3]", "[1, null, 3]", "{\"x\": 1, \"y\": 2, \"z\": 3}",
                         "[1, 2, 1e300]", "\"1,2,3\"", "[true, 2, 3]"};
    for (const char* text : bad) {
        Vec3 keep(7, 8, 9);
        EXPECT_FALSE(variant_to_vec3(parse_json(text), keep)) << text;
        EXPECT_EQ(keep, Vec3(7, 8, 9));
    }
    // JSON text has no notation for NaN, so the list is built directly.
    Variant nan_list = Variant::array({1.0, std::numeric_limits<double>::quiet_NaN(), 2.0});
    EXPECT_FALSE(variant_to_vec3(nan_list, out));
}

TEST(VariantMath, DoubleVectorsKeepTheirPrecision) {
    DVec3 far(1234567.891011, -2345.678901, 9876543.210987);
    DVec3 out;
    ASSERT_TRUE(variant_to_dvec3(dvec3_to_variant(far), out));
    EXPECT_EQ(out, far);  // a float would lose the centimetres at this distance
    DVec3 keep(1, 2, 3);
    for (const char* text : {"[1, 2]", "[1, \"2\", 3]", "{}", "[1, 2, 3, 4]"}) {
        EXPECT_FALSE(variant_to_dvec3(parse_json(text), keep)) << text;
        EXPECT_EQ(keep, DVec3(1, 2, 3));
    }
    EXPECT_FALSE(variant_to_dvec3(Variant::array({1.0, std::numeric_limits<double>::infinity(), 2.0}), keep));
}

TEST(VariantMath, QuaternionsTravelAsXyzwAndAreNormalisedOnRead) {
    Quat turn = glm::angleAxis(0.7f, glm::normalize(Vec3(1, 2, 3)));
    Variant v = quat_to_variant(turn);
    ASSERT_EQ(v.size(), 4u);
    // The scalar part comes last in the list, while the Quat constructor takes it first; mixing up
    // the two orders gives a different rotation.
    EXPECT_FLOAT_EQ(v[3].get<float>(), turn.w);
    Quat out;
    ASSERT_TRUE(variant_to_quat(v, out));
    EXPECT_NEAR(glm::dot(out, turn), 1.0f, 1e-6f);

    struct Case {
        const char* text;
        Quat expect;
    };
    // The squares of 1e200 overflow even a double, so the reader cannot simply sum them to find
    // the length. At the other end, 1e-9 must not be mistaken for zero.
    const Case good[] = {
        {"[0, 0, 0, 2]", Quat(1, 0, 0, 0)},            // stretched identity
        {"[0, 3, 0, 0]", Quat(0, 0, 1, 0)},            // half turn about y, scaled
        {"[1e200, 0, 0, 1e200]", Quat(0.70710678f, 0.70710678f, 0, 0)},  // huge but usable
        {"[0, 0, 1e-9, 0]", Quat(0, 0, 0, 1)},         // tiny but usable
    };
    for (const Case& c : good) {
        ASSERT_TRUE(variant_to_quat(parse_json(c.text), out)) << c.text;
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_NEAR(std::abs(glm::dot(out, c.expect)), 1.0f, 1e-5f) << c.text;
        EXPECT_NEAR(glm::length(out), 1.0f, 1e-6f) << c.text;
    }
    // Four zeros have no direction to normalise and are refused, unlike the tiny value above.
    const char* bad[] = {"[0, 0, 0, 0]", "[0, 0, 0]", "[0, 0, 0, 1, 0]", "[0, 0, \"0\", 1]", "[null, 0, 0, 1]",
                         "{\"w\": 1}", "1"};
    for (const char* text : bad) {
        Quat keep(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_FALSE(variant_to_quat(parse_json(text), keep)) << text;
        EXPECT_EQ(keep, Quat(0.5f, 0.5f, 0.5f, 0.5f));
    }
    Variant nan_quat = Variant::array({0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0});
    EXPECT_FALSE(variant_to_quat(nan_quat, out));
}

}  // namespace
