/*
 * Works out world transforms and visibility by walking up the 3D ancestors on every call. Nothing
 * is cached, so a moved parent takes effect at once and the cost grows with depth. Only the local
 * transform is stored; the global setters convert back into it.
 */
#include "engine/scene/node3d.h"

#include "engine/scene/sub_viewport.h"

namespace eng {

namespace {
// The nearest 3D ancestor within the same world: an off-screen view starts a world of its own.
const Node3D* parent_3d(const Node* n) {
    for (Node* p = n->parent(); p; p = p->parent()) {
        if (node_cast<SubViewport>(p)) return nullptr;
        if (auto* p3 = node_cast<Node3D>(p)) return p3;
    }
    return nullptr;
}
}  // namespace

Vec3 Node3D::rotation() const { return euler_from_basis(orthonormalized(_transform.basis)); }

void Node3D::set_rotation(const Vec3& euler) {
    // Read before the basis is overwritten, or the scale would be lost.
    Vec3 s = scale();
    _transform.basis = basis_from_euler(euler) * basis_scaled(s);
}

void Node3D::set_scale(const Vec3& s) { _transform.basis = orthonormalized(_transform.basis) * basis_scaled(s); }

Transform3D Node3D::global_transform() const {
    if (_top_level) return _transform;
    const Node3D* p = parent_3d(this);
    return p ? p->global_transform() * _transform : _transform;
}

void Node3D::set_global_transform(const Transform3D& t) {
    const Node3D* p = _top_level ? nullptr : parent_3d(this);
    // Undoes the parent's transform: under an unrotated, unscaled parent at x = 10, a target of x
    // = 12 is stored as 2.
    _transform = p ? p->global_transform().affine_inverse() * t : t;
}

void Node3D::set_global_position(const Vec3& pos) {
    Transform3D g = global_transform();
    g.origin = pos;
    set_global_transform(g);
}

void Node3D::look_at(const Vec3& target, const Vec3& up) {
    Transform3D g = global_transform();
    Vec3 s = basis_scale(g.basis);
    g.basis = basis_looking_at(target - g.origin, up) * basis_scaled(s);
    set_global_transform(g);
}

void Node3D::set_visible(bool v) {
    if (_visible == v) return;
    _visible = v;
    visibility_changed.emit();
}

bool Node3D::is_visible_in_tree() const {
    if (!_visible) return false;
    // top_level is not consulted here, so a hidden parent hides even a top-level child.
    const Node3D* p = parent_3d(this);
    return p ? p->is_visible_in_tree() : true;
}

}  // namespace eng
