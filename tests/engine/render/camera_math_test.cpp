#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera_math.h"

namespace {

using namespace eng;

CameraParams camera_at(Vec3 pos, Vec3 target) {
    CameraParams c;
    c.transform = Transform3D(Vec3(pos)).looking_at(target);
    c.near = 0.3f;
    c.far = 2000000.0f;
    return c;
}

float reversed_depth(const CameraParams& c, float distance) {
    Vec4 clip = camera_projection(c, 1.0f, true) * Vec4(0, 0, -distance, 1);
    return clip.z / clip.w;
}

TEST(CameraMath, ReversedDepthRunsFromOneAtNearToZeroAtFar) {
    CameraParams c = camera_at({0, 0, 0}, {0, 0, -1});
    EXPECT_NEAR(reversed_depth(c, 0.3f), 1.0f, 1e-5f);
    EXPECT_NEAR(reversed_depth(c, 2000000.0f), 0.0f, 1e-6f);
    // Float depth keeps surfaces one metre apart at 100 km apart.
    float a = reversed_depth(c, 100000.0f), b = reversed_depth(c, 100001.0f);
    EXPECT_GT(a, b);
    EXPECT_NE(a, b);
}

TEST(CameraMath, ProjectAndUnprojectAreInverse) {
    const Vec2 size(1280, 720);
    CameraParams c = camera_at({3, 2, 10}, {0, 0, 0});
    const Vec3 points[] = {{0, 0, 0}, {1, -1, 2}, {-4, 3, -5}};
    for (Vec3 p : points) {
        Vec2 screen = camera_unproject_position(c, size, p);
        float depth = glm::dot(p - c.transform.origin, -c.transform.basis[2]);
        Vec3 back = camera_project_position(c, size, screen, depth);
        EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f) << p.x << "," << p.y << "," << p.z;
        Vec3 dir = camera_project_ray_normal(c, size, screen);
        EXPECT_NEAR(glm::dot(dir, glm::normalize(p - c.transform.origin)), 1.0f, 1e-5f);
    }
    Vec2 centre = camera_unproject_position(c, size, {0, 0, 0});
    EXPECT_NEAR(centre.x, 640, 0.01f);
    EXPECT_NEAR(centre.y, 360, 0.01f);
}

// Counted to the nearest point of the bounds: a wide box (a chunk's flora) stays while any of it is
// in range.
TEST(CameraMath, VisibilityRangeCountsToTheNearestPointOfTheBounds) {
    struct Case { const char* name; float range; Vec3 lo, hi; bool beyond; };
    const Case cases[] = {
        {"around the camera", 100, {-1, -1, -1}, {1, 1, 1}, false},
        {"nearest face at 99 m", 100, {99, 0, 0}, {101, 1, 1}, false},
        {"nearest face at 101 m", 100, {101, 0, 0}, {103, 1, 1}, true},
        {"wide box reaching 70 m ahead", 100, {-200, -1, -134}, {200, 1, -70}, false},
        {"nearest corner at 100.4 m", 100, {60, -5, 80.5f}, {70, 0, 90}, true},
        {"no range", 0, {1e6f, 0, 0}, {1e6f + 1, 1, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(beyond_visibility_range(c.range, c.lo, c.hi), c.beyond) << c.name;
}

// A near form cut at a distance and its far form starting there: exactly one of them draws, the
// far one only when all of the box lies beyond the distance, wherever the box is.
TEST(CameraMath, AFarFormReplacesItsNearFormExactlyBeyondItsStart) {
    struct Case { const char* name; Vec3 lo, hi; bool far; };
    const Case cases[] = {
        {"around the camera", {-1, -1, -1}, {1, 1, 1}, false},
        {"nearest face at 139 m", {139, 0, 0}, {200, 1, 1}, false},
        {"nearest face at exactly 140 m", {140, 0, 0}, {141, 1, 1}, false},
        {"nearest face at 141 m", {141, 0, 0}, {150, 1, 1}, true},
        {"chunk-wide box reaching 130 m behind", {-64, -5, 130}, {0, 20, 194}, false},
        {"nearest corner at 140.2 m", {84, -5, 112.3f}, {148, 20, 176}, true},
    };
    for (const Case& c : cases) {
        const bool near_drawn = !outside_visibility_range(0.0f, 140.0f, c.lo, c.hi);
        const bool far_drawn = !outside_visibility_range(140.0f, 0.0f, c.lo, c.hi);
        EXPECT_EQ(far_drawn, c.far) << c.name;
        EXPECT_NE(near_drawn, far_drawn) << c.name;
        // Between a start and an end: drawn only when both allow it.
        EXPECT_EQ(!outside_visibility_range(140.0f, 150.0f, c.lo, c.hi),
                  far_drawn && !beyond_visibility_range(150.0f, c.lo, c.hi)) << c.name;
    }
}

// A box is too small to draw once its enclosing sphere covers less than the share of the view's
// height: 2 m across at 100 m covers 1.4 % of a 70-degree view (and 3.3 % of a 34-degree one).
TEST(CameraMath, ThingsTooSmallOnScreenAreLeftOut) {
    const float wide = 1.0f / std::tan(deg_to_rad(35.0f)), narrow = 1.0f / std::tan(deg_to_rad(17.0f));
    const Vec3 half(1.0f / std::sqrt(3.0f));  // a sphere of radius 1 m holds it
    struct Case { const char* name; float share; Vec3 centre; float proj_y; bool left_out; };
    const Case cases[] = {
        {"no limit", 0.0f, {0, 0, -1e5f}, wide, false},
        {"2 m at 100 m, 1 % asked", 0.01f, {0, 0, -100}, wide, false},
        {"2 m at 100 m, 2 % asked", 0.02f, {0, 0, -100}, wide, true},
        {"2 m at 100 m, 2 % asked, narrow view", 0.02f, {0, 0, -100}, narrow, false},
        {"2 m at 200 m to the side, 1 % asked", 0.01f, {120, 0, -160}, wide, true},
        {"the camera inside it", 0.5f, {0, 0, -0.5f}, wide, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(below_screen_share(c.share, c.centre - half, c.centre + half, c.proj_y), c.left_out) << c.name;
}

TEST(CameraMath, BehindAndInsideTheViewVolume) {
    CameraParams c = camera_at({0, 0, 0}, {0, 0, -1});
    EXPECT_FALSE(camera_is_position_behind(c, {0, 0, -5}));
    EXPECT_TRUE(camera_is_position_behind(c, {0, 0, 5}));
    Frustum f = camera_frustum(c, 16.0f / 9.0f);
    EXPECT_TRUE(f.contains_point({0, 0, -5}));
    EXPECT_FALSE(f.contains_point({0, 0, 5}));
    EXPECT_FALSE(f.contains_point({100, 0, -5}));
    EXPECT_FALSE(f.contains_point({0, 0, -0.1f}));  // nearer than the near plane
    EXPECT_TRUE(f.intersects_box({-1, -1, -3}, {1, 1, 3}));
    // Far from the world's origin, the relative volume gives the same answers.
    CameraParams far_cam = camera_at({100000, 0, 0}, {100000, 0, -1});
    Frustum rel = camera_frustum(far_cam, 1.0f, far_cam.transform.origin);
    EXPECT_TRUE(rel.contains_point({0, 0, -5}));
    EXPECT_FALSE(rel.contains_point({0, 0, 5}));
}

}  // namespace
