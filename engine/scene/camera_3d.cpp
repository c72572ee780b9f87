#include "engine/scene/camera_3d.h"

#include "engine/scene/sub_viewport.h"

namespace eng {

Node* world_root_of(const Node* n) {
    Node* top = const_cast<Node*>(n);
    for (Node* p = n->parent(); p; p = p->parent()) {
        if (node_cast<SubViewport>(p)) return p;
        top = p;
    }
    return top;
}

void Camera3D::make_current() {
    Node* root = world_root_of(this);
    std::function<void(Node*)> clear = [&](Node* n) {
        if (auto* c = node_cast<Camera3D>(n); c && c != this) c->_current = false;
        for (Node* child : n->children())
            if (!node_cast<SubViewport>(child)) clear(child);
    };
    clear(root);
    _current = true;
}

CameraParams Camera3D::params() const {
    CameraParams p;
    p.transform = global_transform();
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
    return camera_frustum(params(), _viewport_size.x / _viewport_size.y).contains_point(world);
}

}  // namespace eng
