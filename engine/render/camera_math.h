#pragma once
// Camera projection with reversed depth: depth 1 at the near plane and 0 at the far one, stored in a
// float buffer, so precision follows the floating point and a 0.3 m .. 2000 km range does not fight.
#include <optional>

#include "engine/math/math.h"

namespace eng {

struct CameraParams {
    Transform3D transform;  // camera to world; looks along -z
    float fov_degrees = 75.0f;  // vertical
    float near = 0.05f;
    float far = 4000.0f;
    bool orthogonal = false;
    float ortho_size = 10.0f;  // vertical extent
    unsigned cull_mask = 0xFFFFF;
    // The sun's shadow map is centred on this point, covering the whole shadow distance around it,
    // instead of lying ahead of the camera: cameras looking every way from one spot share one map.
    std::optional<Vec3> shadow_focus;
    // Things are seen at 1 / detail_reach times their distance when their visibility ranges are
    // met: a view with fewer pixels per degree than the window's turns to far forms, and drops
    // what has none, that much nearer.
    float detail_reach = 1.0f;
};

// Projection for the given aspect; reversed maps depth as above (with 0..1 clip depth).
Mat4 camera_projection(const CameraParams& c, float aspect, bool reversed);
// World point to window pixel (y down) for a viewport of this size.
Vec2 camera_unproject_position(const CameraParams& c, const Vec2& size, const Vec3& world);
// The world ray through a window pixel: origin and normalised direction.
Vec3 camera_project_ray_origin(const CameraParams& c, const Vec2& size, const Vec2& pixel);
Vec3 camera_project_ray_normal(const CameraParams& c, const Vec2& size, const Vec2& pixel);
// A point at this distance along the ray through the pixel.
Vec3 camera_project_position(const CameraParams& c, const Vec2& size, const Vec2& pixel, float depth);
bool camera_is_position_behind(const CameraParams& c, const Vec3& world);

// Six planes of the view volume (inward normals: dot(n, p) + d >= 0 inside).
struct Frustum {
    Vec4 planes[6];
    bool intersects_box(const Vec3& min, const Vec3& max) const;
    bool contains_point(const Vec3& p) const;
};
// The view volume in a space relative to origin (to keep precision far from the world's origin).
Frustum camera_frustum(const CameraParams& c, float aspect, const Vec3& origin = Vec3(0));
// True when the box (relative to the camera) lies wholly farther from the camera than range; a
// range of 0 or less is no limit.
bool beyond_visibility_range(float range, const Vec3& min, const Vec3& max);
// True when the box (relative to the camera) is beyond end or reaches within begin (a far form's
// start, 0 or less: none): a far form and its near form with the same distance never both draw.
bool outside_visibility_range(float begin, float end, const Vec3& min, const Vec3& max);
// True when the box (relative to the camera) covers less than share of the view's height, for a
// perspective projection whose [1][1] is proj_y (1 / tan of half the field of view); a share of
// 0 or less is no limit. Measured by the box's enclosing sphere at its centre's distance.
bool below_screen_share(float share, const Vec3& min, const Vec3& max, float proj_y);

}  // namespace eng
