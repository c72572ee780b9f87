/*
 * Moves a character by one step: picks a shape, hands the node's settings to the engine's sweep,
 * then applies the returned offset to the node and its physics body. Contacts and real velocity
 * are renewed on each call, so the floor and wall queries describe the latest move.
 */
#include "engine/scene/physics_character_body_3d.h"

#include "engine/scene/physics_collision_shape_3d.h"
#include "engine/scene/physics_world_3d.h"

namespace eng {

namespace {
const CollisionShape3D* moving_shape(const Node& body) {
    for (int i = 0; i < body.child_count(); ++i) {
        auto* cs = dynamic_cast<const CollisionShape3D*>(body.child(i));
        if (!cs || cs->disabled() || !cs->shape()) continue;
        auto kind = cs->shape()->kind();
        // Triangle meshes and heightfields are passed over in favour of the next usable child.
        if (kind != Shape3D::Kind::TriangleMesh && kind != Shape3D::Kind::Heightfield) return cs;
    }
    return nullptr;
}
}  // namespace

bool CharacterBody3D::move_and_slide(double dt) {
    const CollisionShape3D* cs = moving_shape(*this);
    const PhysicsWorld& world = physics_world() ? *physics_world() : PhysicsWorld3D::of(this);
    Transform3D body = global_transform();
    if (!cs || dt <= 0) {
        // Nothing to collide with: move freely.
        set_global_position(body.origin + velocity * float(dt));
        // Clears the old contacts, so is_on_floor() does not report a floor from an earlier move.
        _contacts = CharacterContacts();
        _real_velocity = dt > 0 ? velocity : Vec3(0.0f);
        sync_transform();
        return false;
    }
    CharacterSettings settings;
    settings.up = safe_normalize(up_direction);
    settings.floor_max_angle = floor_max_angle;
    settings.floor_snap_length = floor_snap_length;
    settings.max_slides = max_slides;
    settings.safe_margin = safe_margin;
    settings.floor_stop_on_slope = floor_stop_on_slope;
    settings.floor_block_on_wall = floor_block_on_wall;
    settings.mask = collision_mask();
    // Without this the sweep could hit the character's own body.
    if (body_id()) settings.exclude.push_back(body_id());

    Transform3D shape_at = body * cs->transform();
    Vec3 moved = eng::move_and_slide(world, *cs->shape(), settings, shape_at, velocity, float(dt), _contacts);
    // The sweep starts at the shape, but its offset applies equally to the body's origin.
    set_global_position(body.origin + moved);
    // Moving 0.05 in 1/60 s gives 3 metres per second.
    _real_velocity = moved / float(dt);
    sync_transform();
    return !_contacts.collisions.empty();
}

}  // namespace eng
