#pragma once
// A node placed in 3D space: a local transform relative to its parent (or the world when
// top_level), visibility inherited from 3D parents.
#include "engine/core/node.h"
#include "engine/math/math.h"

namespace eng {

class Node3D : public Node {
public:
    static constexpr uint32_t KIND = NODE_KIND_3D;
    uint32_t kinds() const override { return KIND; }
    Node3D() : Node("Node3D") {}
    explicit Node3D(std::string name) : Node(std::move(name)) {}

    const Transform3D& transform() const { return _transform; }
    void set_transform(const Transform3D& t) { _transform = t; }
    Vec3 position() const { return _transform.origin; }
    void set_position(const Vec3& p) { _transform.origin = p; }
    // Euler angles (y, x, z order) of the rotation part; setting them keeps the scale.
    Vec3 rotation() const;
    void set_rotation(const Vec3& euler);
    Vec3 scale() const { return basis_scale(_transform.basis); }
    void set_scale(const Vec3& s);
    const Mat3& basis() const { return _transform.basis; }
    void set_basis(const Mat3& b) { _transform.basis = b; }

    Transform3D global_transform() const;
    void set_global_transform(const Transform3D& t);
    Vec3 global_position() const { return global_transform().origin; }
    void set_global_position(const Vec3& p);
    // Turns -z toward target (in world space), keeping the position.
    void look_at(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    bool top_level() const { return _top_level; }
    void set_top_level(bool on) { _top_level = on; }

    bool visible() const { return _visible; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and through every 3D ancestor.
    bool is_visible_in_tree() const;

    Signal<> visibility_changed;

private:
    Transform3D _transform;
    bool _top_level = false;
    bool _visible = true;
};

}  // namespace eng
