/*
 * Makes one camera of a world current and hands camera settings to the shared projection
 * functions. A world ends at a SubViewport, both when climbing to its root and when walking down
 * to clear other cameras. The projection methods go through params(), so the view offsets count in
 * them too.
 */
#include "engine/scene/camera_3d.h"

#include "engine/core/scene_tree.h"
#include "engine/scene/sub_viewport.h"

namespace eng {

// The search starts at the parent, so a SubViewport passed in belongs to the world around it; a
// node without a parent is its own root.
Node* world_root_of(const Node* n) {
    Node* top = const_cast<Node*>(n);
    for (Node* p = n->parent(); p; p = p->parent()) {
        if (node_cast<SubViewport>(p)) return p;
        top = p;
    }
    return top;
}

namespace {
void clear_other_cameras(Node* n, const Camera3D* keep) {
    for (int i = 0; i < n->child_count(); ++i) {  // by index: no copy of the child list per node
        Node* child = n->child(i);
        if (node_cast<SubViewport>(child)) continue;
        if (auto* c = node_cast<Camera3D>(child); c && c != keep) c->clear_current();
        clear_other_cameras(child, keep);
    }
}
}  // namespace

// Views that follow a target make their camera current every frame: the walk over the whole
// world is skipped when nothing could have made another camera current since the last one.
void Camera3D::make_current() {
    const SceneTree* t = tree();
    if (_current && t && _made_current_structure == t->structure_version()) return;
    Node* root = world_root_of(this);
    // clear_other_cameras tests children, not the node it is given, so the root is handled here.
    if (auto* c = node_cast<Camera3D>(root); c && c != this) c->clear_current();
    clear_other_cameras(root, this);
    _current = true;
    _made_current_structure = t ? t->structure_version() : 0;
}

CameraParams Camera3D::params() const {
    CameraParams p;
    p.transform = global_transform();
    // The axes are normalized, so node scale does not stretch the offsets: at scale 2, h_offset
    // 0.5 still moves the view by 0.5 units.
    if (h_offset != 0.0f || v_offset != 0.0f)
        p.transform.origin += safe_normalize(p.transform.basis[0]) * h_offset +
                              safe_normalize(p.transform.basis[1]) * v_offset;
    p.fov_degrees = fov;
    p.near = near;
    p.far = far;
    p.orthogonal = projection == Projection::Orthogonal;
    p.ortho_size = size;
    p.cull_mask = cull_mask;
    p.shadow_focus = shadow_focus;
    p.detail_reach = detail_reach;
    return p;
}

Vec2 Camera3D::unproject_position(const Vec3& world) const {
    return camera_unproject_position(params(), _viewport_size, world);
}
Vec3 Camera3D::project_ray_origin(const Vec2& screen) const {
    return camera_project_ray_origin(params(), _viewport_size, screen);
}
Vec3 Camera3D::project_ray_normal(const Vec2& screen) const {
    return camera_project_ray_normal(params(), _viewport_size, screen);
}
Vec3 Camera3D::project_position(const Vec2& screen, float depth) const {
    return camera_project_position(params(), _viewport_size, screen, depth);
}
bool Camera3D::is_position_behind(const Vec3& world) const { return camera_is_position_behind(params(), world); }
bool Camera3D::is_position_in_frustum(const Vec3& world) const {
    // The frustum needs the aspect ratio, 1600 by 900 giving about 1.78, so the viewport height
    // must not be zero.
    return camera_frustum(params(), _viewport_size.x / _viewport_size.y).contains_point(world);
}

}  // namespace eng
