/*
 * Keeps one body in the shared physics world in step with a node. Entering the tree creates the
 * body; leaving it or destroying the node removes it. Shape, layer and mask changes are passed on
 * at once, but movement only when sync_transform() is called. Outside the tree _world is null, and
 * layer and mask are just stored for the next _join_world().
 */
#include "engine/scene/physics_body_3d.h"

#include "engine/scene/physics_collision_shape_3d.h"
#include "engine/scene/physics_world_3d.h"

namespace eng {

CollisionObject3D::CollisionObject3D(std::string name) : Node3D(std::move(name)) {
    tree_entered.connect(this, [this] { _join_world(); });
    tree_exiting.connect(this, [this] { _leave_world(); });
    // Only shapes added or removed on their own: a whole body leaving takes its shapes along.
    child_entered_tree.connect(this, [this](Node* child) {
        if (dynamic_cast<CollisionShape3D*>(child)) shapes_changed();
    });
    child_exiting_tree.connect(this, [this](Node* child) {
        // The leaving child may still be listed among the children, so it is named in order to be
        // skipped.
        if (dynamic_cast<CollisionShape3D*>(child)) shapes_changed(child);
    });
}

CollisionObject3D::~CollisionObject3D() { _leave_world(); }

void CollisionObject3D::_join_world() {
    // Drops any earlier body first, so that joining twice cannot leave two.
    _leave_world();
    _world = PhysicsWorld3D::shared_of(this);
    _synced = global_transform();
    _body = _world->add_body(_synced, _shapes(nullptr), _layer, _mask, this);
}

void CollisionObject3D::_leave_world() {
    // The body goes before the reference, which may be the last one to the world. A second call
    // finds _world null and does nothing.
    if (_world) _world->remove_body(_body);
    _world.reset();
    _body = 0;
}

std::vector<BodyShape> CollisionObject3D::_shapes(const Node* leaving) const {
    std::vector<BodyShape> out;
    for (int i = 0; i < child_count(); ++i) {
        auto* cs = dynamic_cast<CollisionShape3D*>(child(i));
        if (cs && cs != leaving && !cs->disabled() && cs->shape()) out.push_back({cs->shape(), cs->transform()});
    }
    return out;
}

void CollisionObject3D::shapes_changed(const Node* leaving) {
    if (_world) _world->set_body_shapes(_body, _shapes(leaving));
}

void CollisionObject3D::sync_transform() {
    if (!_world) return;
    Transform3D now = global_transform();
    // Lets a static body call this every tick without touching the world while it stands still.
    if (now == _synced) return;
    _synced = now;
    _world->set_body_transform(_body, now);
}

void CollisionObject3D::set_collision_layer(uint32_t layer) {
    _layer = layer;
    if (_world) _world->set_body_layer(_body, layer);
}

void CollisionObject3D::set_collision_mask(uint32_t mask) {
    _mask = mask;
    if (_world) _world->set_body_mask(_body, mask);
}

namespace {
uint32_t with_bit(uint32_t bits, int layer_number, bool on) {
    // Numbers outside 1 to 32 change nothing and never reach the shift. Layer 3 gives 1 << 2 = 4.
    if (layer_number < 1 || layer_number > 32) return bits;
    uint32_t bit = 1u << (layer_number - 1);
    return on ? bits | bit : bits & ~bit;
}
bool has_bit(uint32_t bits, int layer_number) {
    return layer_number >= 1 && layer_number <= 32 && (bits >> (layer_number - 1)) & 1u;
}
}  // namespace

bool CollisionObject3D::collision_layer_value(int n) const { return has_bit(_layer, n); }
void CollisionObject3D::set_collision_layer_value(int n, bool on) { set_collision_layer(with_bit(_layer, n, on)); }
bool CollisionObject3D::collision_mask_value(int n) const { return has_bit(_mask, n); }
void CollisionObject3D::set_collision_mask_value(int n, bool on) { set_collision_mask(with_bit(_mask, n, on)); }

}  // namespace eng
