#pragma once
// A character body that walks the way the on-foot player does: a 0.35 x 1.7 m capsule centred
// 0.85 m above its feet, floor hold of -0.5 m/s, gravity of 22 m/s² in the air, a 0.6 m floor
// snap. Tests and benchmarks set wish (the horizontal velocity) and run physics ticks.
#include "engine/scene/physics_character_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"

namespace tvtest {

struct WalkingBody : eng::CharacterBody3D {
    eng::Vec3 wish{0.0f};
    WalkingBody() {
        floor_snap_length = 0.6f;
        auto* cs = add_new_child<eng::CollisionShape3D>(eng::Shape3D::capsule(0.35f, 1.7f));
        cs->set_position(eng::Vec3(0, 0.85f, 0));
    }
    void physics_process(double dt) override {
        velocity.x = wish.x;
        velocity.z = wish.z;
        velocity.y = is_on_floor() ? -0.5f : velocity.y - 22.0f * float(dt);
        move_and_slide(dt);
    }
};

}  // namespace tvtest
