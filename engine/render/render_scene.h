#pragma once
// One frame's worth of scene, as the scene nodes hand it to the renderer: what to draw, the lights,
// the camera and the environment. Positions are in world space (double precision for the origins,
// so a scene far from the world's origin keeps its precision: the renderer draws relative to the camera).
#include <memory>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/multimesh.h"

namespace eng {

struct DrawItem {
    // What drew it (its node), so the renderer knows it again from frame to frame; may be null.
    const void* source = nullptr;
    std::shared_ptr<Mesh> mesh;            // or
    std::shared_ptr<MultiMesh> multimesh;
    Transform3D transform;
    // Replaces every surface's material when set.
    std::shared_ptr<Material> material_override;
    unsigned layers = 1;
    bool cast_shadow = true;
    // Drawn only into the sun's shadow map: the coarse stand-in of a detailed mesh that casts none.
    bool shadow_only = false;
    Vec4 modulate{1, 1, 1, 1};  // multiplied into the albedo (particles and labels fade with it)
    // Off for things whose size on screen does not follow their bounds (fixed-size labels).
    bool frustum_cull = true;
    // Bounds in the node's space that replace the mesh's (already grown by the culling margin).
    bool custom_bounds = false;
    Vec3 bounds_lo{0.0f}, bounds_hi{0.0f};
    // Beyond this distance from the camera to the nearest point of its bounds, neither drawn nor
    // casting a shadow; 0: no limit.
    float visibility_range = 0.0f;
    // Within this distance (measured the same way), neither drawn nor casting a shadow: the far form
    // of something whose finer form has a visibility_range of the same distance; 0: no limit.
    float visibility_range_begin = 0.0f;
    // While its bounds cover less than this share of the view's height, neither drawn nor casting
    // a shadow: something too small to make out from there, whatever the camera's field of view;
    // 0: no limit.
    float min_screen_share = 0.0f;
};

enum class LightType { Directional, Omni, Spot };

struct LightItem {
    LightType type = LightType::Directional;
    Transform3D transform;  // shines along -z
    Vec4 color{1, 1, 1, 1};
    float energy = 1.0f;
    float range = 5.0f;         // omni and spot
    float attenuation = 1.0f;   // distance falloff exponent
    float spot_angle = 45.0f;   // degrees, half angle
    float spot_attenuation = 1.0f;
    bool shadow = false;        // the first shadowed directional light casts the sun's shadow map
    float shadow_max_distance = 100.0f;
    float shadow_bias = 0.05f;
    float volumetric_fog_energy = 1.0f;
    unsigned cull_mask = 0xFFFFF;
};

struct DecalItem {
    Transform3D transform;  // projects along its -y over a box of size
    Vec3 size{2, 2, 2};
    std::shared_ptr<Texture> texture;  // null: plain tint
    Vec4 modulate{1, 1, 1, 1};
    float albedo_mix = 1.0f;
    float upper_fade = 0.3f, lower_fade = 0.3f;
    bool distance_fade = false;
    float distance_fade_begin = 40.0f, distance_fade_length = 10.0f;
};

struct RenderScene {
    CameraParams camera;
    std::shared_ptr<Environment> environment;  // null: clear colour, no effects
    Vec4 clear_color{0, 0, 0, 1};
    std::vector<DrawItem> items;
    std::vector<LightItem> lights;
    std::vector<DecalItem> decals;
    double time = 0;
    // A screen-space anti-aliasing pass over the finished picture.
    bool screen_space_aa = false;
};

}  // namespace eng
