#pragma once
// A body moved by its own code: set velocity, call move_and_slide() once per physics tick.
// It sweeps its first convex CollisionShape3D (normally an upright capsule) through the world,
// slides along what it meets and keeps to the floor, and is itself seen by rays and by others.
#include <vector>

#include "engine/physics/character_motion.h"
#include "engine/scene/physics_body_3d.h"

namespace eng {

class CharacterBody3D : public CollisionObject3D {
public:
    CharacterBody3D() : CollisionObject3D("CharacterBody3D") {}
    explicit CharacterBody3D(std::string name) : CollisionObject3D(std::move(name)) {}

    Vec3 velocity{0.0f};
    Vec3 up_direction{0.0f, 1.0f, 0.0f};
    float floor_max_angle = deg_to_rad(45.0f);
    float floor_snap_length = 0.1f;
    int max_slides = 4;
    float safe_margin = 0.005f;
    bool floor_stop_on_slope = true;
    bool floor_block_on_wall = true;

    // Moves by velocity over one physics tick (or dt); velocity keeps what was not stopped.
    // Returns true when the body met something.
    bool move_and_slide(double dt = 1.0 / 60.0);

    bool is_on_floor() const { return _contacts.on_floor; }
    bool is_on_wall() const { return _contacts.on_wall; }
    bool is_on_ceiling() const { return _contacts.on_ceiling; }
    Vec3 floor_normal() const { return _contacts.floor_normal; }
    Vec3 wall_normal() const { return _contacts.wall_normal; }
    const std::vector<SlideCollision>& slide_collisions() const { return _contacts.collisions; }
    // What the last move achieved, in metres per second.
    Vec3 real_velocity() const { return _real_velocity; }

private:
    CharacterContacts _contacts;
    Vec3 _real_velocity{0.0f};
};

}  // namespace eng
