/*
 * Passes a change of shape or of the disabled flag on to the parent body; under a parent that is
 * no CollisionObject3D the change is only stored.
 */
#include "engine/scene/physics_collision_shape_3d.h"

#include "engine/scene/physics_body_3d.h"

namespace eng {

void CollisionShape3D::set_shape(std::shared_ptr<Shape3D> shape) {
    _shape = std::move(shape);
    _tell_body();
}

void CollisionShape3D::set_disabled(bool disabled) {
    if (_disabled == disabled) return;
    _disabled = disabled;
    _tell_body();
}

void CollisionShape3D::_tell_body() {
    if (auto* body = dynamic_cast<CollisionObject3D*>(parent())) body->shapes_changed();
}

}  // namespace eng
