#pragma once
// Bodies of the collision world. A body takes its shapes from its CollisionShape3D children and
// joins the world of its 3D world root (PhysicsWorld3D) while it is in the tree.
// Layers: what the body is; mask: what it sees. Bit n - 1 is layer n.
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"

namespace eng {

class CollisionShape3D;

class CollisionObject3D : public Node3D {
public:
    explicit CollisionObject3D(std::string name);
    ~CollisionObject3D() override;

    uint32_t collision_layer() const { return _layer; }
    void set_collision_layer(uint32_t layer);
    uint32_t collision_mask() const { return _mask; }
    void set_collision_mask(uint32_t mask);
    // layer_number from 1 to 32.
    bool collision_layer_value(int layer_number) const;
    void set_collision_layer_value(int layer_number, bool on);
    bool collision_mask_value(int layer_number) const;
    void set_collision_mask_value(int layer_number, bool on);

    // 0 while the body is out of the tree.
    BodyId body_id() const { return _body; }
    // The world the body is in, or null while it is out of the tree.
    PhysicsWorld* physics_world() const { return _world.get(); }

    // Puts the world's copy of the body where the node now is (moving a static body by hand).
    void sync_transform();
    // Takes the shapes from the children again.
    void shapes_changed(const Node* leaving = nullptr);

private:
    void _join_world();
    void _leave_world();
    std::vector<BodyShape> _shapes(const Node* leaving) const;

    uint32_t _layer = 1, _mask = 1;
    std::shared_ptr<PhysicsWorld> _world;
    BodyId _body = 0;
    Transform3D _synced;
};

// A body that does not move by itself: ground, rocks, tree trunks, walls. Moved by hand, it
// follows at the next physics tick (or at once with sync_transform).
class StaticBody3D : public CollisionObject3D {
public:
    StaticBody3D() : CollisionObject3D("StaticBody3D") {}
    explicit StaticBody3D(std::string name) : CollisionObject3D(std::move(name)) {}
    // A class that overrides this calls it too.
    void physics_process(double dt) override { sync_transform(); }
};

}  // namespace eng
