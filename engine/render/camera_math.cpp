/*
 * Maps between world points and window pixels, and culls boxes by view volume, distance and
 * apparent size. The pixel and frustum functions share the projection that is not reversed, with
 * clip depth -1 at the near plane and 1 at the far one, so their depth constants hold only for
 * that form. The range and size tests take boxes already relative to the camera.
 */
#include "engine/render/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

namespace {

Mat4 view_matrix(const CameraParams& c) { return c.transform.affine_inverse().to_mat4(); }

}  // namespace

Mat4 camera_projection(const CameraParams& c, float aspect, bool reversed) {
    float n = c.near, f = c.far;
    if (c.orthogonal) {
        float h = c.ortho_size * 0.5f, w = h * aspect;
        // Swapping near and far turns the 0..1 depth around.
        return reversed ? glm::orthoRH_ZO(-w, w, -h, h, f, n) : glm::orthoRH_NO(-w, w, -h, h, n, f);
    }
    float fov = glm::radians(c.fov_degrees);
    return reversed ? glm::perspectiveRH_ZO(fov, aspect, f, n) : glm::perspectiveRH_NO(fov, aspect, n, f);
}

Vec2 camera_unproject_position(const CameraParams& c, const Vec2& size, const Vec3& world) {
    Vec4 clip = camera_projection(c, size.x / size.y, false) * view_matrix(c) * Vec4(world, 1);
    // w is 0 for a point in a perspective camera's own plane. Points behind have negative w and
    // still give a pixel, so test camera_is_position_behind separately.
    if (std::abs(clip.w) < 1e-12f) return Vec2(0);
    Vec2 ndc = Vec2(clip) / clip.w;
    // Window y runs down: in 800 x 600, ndc (0, 0) gives (400, 300) and (1, 1) gives (800, 0).
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
}

static Vec3 ndc_of(const Vec2& size, const Vec2& pixel, float z) {
    return {pixel.x / size.x * 2 - 1, 1 - pixel.y / size.y * 2, z};
}

static Vec3 unproject(const CameraParams& c, const Vec2& size, const Vec3& ndc) {
    Mat4 inv = glm::inverse(camera_projection(c, size.x / size.y, false) * view_matrix(c));
    Vec4 p = inv * Vec4(ndc, 1);
    return Vec3(p) / p.w;
}

Vec3 camera_project_ray_origin(const CameraParams& c, const Vec2& size, const Vec2& pixel) {
    if (!c.orthogonal) return c.transform.origin;
    // Orthogonal rays start on the near plane, at depth -1, each from its own pixel.
    return unproject(c, size, ndc_of(size, pixel, -1));
}

Vec3 camera_project_ray_normal(const CameraParams& c, const Vec2& size, const Vec2& pixel) {
    if (c.orthogonal) return safe_normalize(-c.transform.basis[2]);
    // Any depth between the planes lies on the same ray, so 0.5 only picks a point in front of the
    // eye.
    Vec3 far_point = unproject(c, size, ndc_of(size, pixel, 0.5f));
    return safe_normalize(far_point - c.transform.origin);
}

Vec3 camera_project_position(const CameraParams& c, const Vec2& size, const Vec2& pixel, float depth) {
    Vec3 dir = camera_project_ray_normal(c, size, pixel);
    Vec3 forward = safe_normalize(-c.transform.basis[2]);
    // depth is measured along the view axis, like the camera's own depth.
    float along = glm::dot(dir, forward);
    // A ray 60 degrees off the axis has along 0.5, so depth 10 needs 20 units of travel.
    return camera_project_ray_origin(c, size, pixel) + dir * (along > 1e-6f ? depth / along : depth);
}

bool camera_is_position_behind(const CameraParams& c, const Vec3& world) {
    Vec3 forward = -c.transform.basis[2];
    return glm::dot(world - c.transform.origin, forward) < 0;
}

Frustum camera_frustum(const CameraParams& c, float aspect, const Vec3& origin) {
    Transform3D t = c.transform;
    t.origin -= origin;
    Mat4 m = camera_projection(c, aspect, false) * t.affine_inverse().to_mat4();
    Frustum f;
    // glm stores columns, so transposing makes mt[i] row i. Inside means -w <= x, y, z <= w, hence
    // the row sums and differences.
    Mat4 mt = glm::transpose(m);
    f.planes[0] = mt[3] + mt[0];
    f.planes[1] = mt[3] - mt[0];
    f.planes[2] = mt[3] + mt[1];
    f.planes[3] = mt[3] - mt[1];
    f.planes[4] = mt[3] + mt[2];
    f.planes[5] = mt[3] - mt[2];
    for (auto& p : f.planes) p /= std::max(glm::length(Vec3(p)), 1e-20f);
    return f;
}

bool Frustum::intersects_box(const Vec3& min, const Vec3& max) const {
    for (auto& p : planes) {
        // Tests the corner farthest along the normal: if even that is outside, the whole box is. A
        // box near a frustum corner may pass while outside.
        Vec3 v = {p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z};
        if (glm::dot(Vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

bool Frustum::contains_point(const Vec3& p) const { return intersects_box(p, p); }

bool beyond_visibility_range(float range, const Vec3& min, const Vec3& max) {
    if (range <= 0.0f) return false;
    // The box point nearest the camera; it is 0 when the camera is inside, which is never beyond.
    const Vec3 nearest = glm::clamp(Vec3(0.0f), min, max);
    return glm::dot(nearest, nearest) > range * range;
}

bool outside_visibility_range(float begin, float end, const Vec3& min, const Vec3& max) {
    // With a near form ending at 100 and a far form beginning there, a box at exactly 100 draws
    // only the near one.
    return beyond_visibility_range(end, min, max) || (begin > 0.0f && !beyond_visibility_range(begin, min, max));
}

bool below_screen_share(float share, const Vec3& min, const Vec3& max, float proj_y) {
    if (share <= 0.0f) return false;
    const float radius = glm::length(max - min) * 0.5f;
    const float distance = glm::length((min + max) * 0.5f);
    // Inside the enclosing sphere nothing is dropped. Radius 1 at distance 100 with proj_y 1
    // covers 0.01, below a share of 0.02.
    return distance > radius && radius * proj_y < share * distance;
}

}  // namespace eng
