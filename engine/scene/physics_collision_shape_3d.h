#pragma once
// Gives its parent body a shape, placed by this node's transform relative to the body.
// Changing the shape, disabling it or adding and removing the node updates the body; after
// moving the node itself, call shapes_changed() on the body.
#include <memory>

#include "engine/physics/shape.h"
#include "engine/scene/node3d.h"

namespace eng {

class CollisionShape3D : public Node3D {
public:
    CollisionShape3D() : Node3D("CollisionShape3D") {}
    explicit CollisionShape3D(std::shared_ptr<Shape3D> shape, std::string name = "CollisionShape3D")
        : Node3D(std::move(name)), _shape(std::move(shape)) {}

    const std::shared_ptr<Shape3D>& shape() const { return _shape; }
    void set_shape(std::shared_ptr<Shape3D> shape);
    bool disabled() const { return _disabled; }
    void set_disabled(bool disabled);

private:
    void _tell_body();

    std::shared_ptr<Shape3D> _shape;
    bool _disabled = false;
};

}  // namespace eng
