#pragma once
// Kinematic character motion: a convex shape (normally an upright capsule) swept through the
// world with slides along what it meets, floor detection by angle, and a snap that keeps it on
// the ground when walking down slopes and steps.
#include <vector>

#include "engine/physics/physics_world.h"

namespace eng {

struct CharacterSettings {
    Vec3 up{0.0f, 1.0f, 0.0f};
    float floor_max_angle = deg_to_rad(45.0f);  // steeper surfaces are walls
    float floor_snap_length = 0.1f;             // how far down the body reaches for lost ground
    int max_slides = 4;
    float safe_margin = 0.005f;                 // gap kept between the shape and surfaces
    // Standing on a slope with only gravity pulling does not slide down it.
    bool floor_stop_on_slope = true;
    // While grounded, surfaces too steep to stand on act as vertical walls (no climbing them).
    bool floor_block_on_wall = true;
    uint32_t mask = 1;
    std::vector<BodyId> exclude;
};

struct SlideCollision {
    Vec3 position{0.0f};
    Vec3 normal{0.0f};
    BodyId body = 0;
    void* user = nullptr;
};

struct CharacterContacts {
    bool on_floor = false, on_wall = false, on_ceiling = false;
    Vec3 floor_normal{0.0f}, wall_normal{0.0f};
    std::vector<SlideCollision> collisions;
};

// Moves the shape placed at shape_transform by velocity x dt. shape_transform's origin and the
// velocity are updated (the velocity loses what ran into surfaces); contacts.on_floor, as it was
// after the previous move, decides whether the floor snap applies, and is then replaced.
// Returns how far the shape moved.
Vec3 move_and_slide(const PhysicsWorld& world, const Shape3D& shape, const CharacterSettings& settings,
                    Transform3D& shape_transform, Vec3& velocity, float dt, CharacterContacts& contacts);

}  // namespace eng
