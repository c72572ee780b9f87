#pragma once
// A camera: looks along its -z. The world renders through its current camera (or the first one
// found); its cull mask picks the layers it sees; its own environment replaces the world's.
#include <memory>

#include "engine/render/camera_math.h"
#include "engine/render/environment.h"
#include "engine/scene/node3d.h"

namespace eng {

class Camera3D : public Node3D {
public:
    static constexpr uint32_t KIND = NODE_KIND_CAMERA_3D;
    uint32_t kinds() const override { return Node3D::kinds() | KIND; }
    enum class Projection { Perspective, Orthogonal };

    Camera3D() : Node3D("Camera3D") {}
    explicit Camera3D(std::string name) : Node3D(std::move(name)) {}

    float fov = 75.0f;  // vertical, degrees
    float near = 0.05f;
    float far = 4000.0f;
    Projection projection = Projection::Perspective;
    float size = 10.0f;  // orthogonal: vertical extent
    unsigned cull_mask = 0xFFFFF;
    // The view is taken from this far along the camera's own x and y axes (a shake, a nudge).
    float h_offset = 0.0f;
    float v_offset = 0.0f;
    std::shared_ptr<Environment> environment;
    // See CameraParams::shadow_focus (in world coordinates).
    std::optional<Vec3> shadow_focus;
    // See CameraParams::detail_reach.
    float detail_reach = 1.0f;

    bool current() const { return _current; }
    // Becomes the camera of its world; the others of that world stop being current.
    void make_current();
    void clear_current() { _current = false; }
    void set_current(bool on) { on ? make_current() : clear_current(); }

    CameraParams params() const;
    // The size of the viewport it last rendered into (the default until then).
    Vec2 viewport_size() const { return _viewport_size; }
    void set_viewport_size(const Vec2& s) { _viewport_size = s; }

    Vec2 unproject_position(const Vec3& world) const;
    Vec3 project_ray_origin(const Vec2& screen) const;
    Vec3 project_ray_normal(const Vec2& screen) const;
    Vec3 project_position(const Vec2& screen, float depth) const;
    bool is_position_behind(const Vec3& world) const;
    bool is_position_in_frustum(const Vec3& world) const;

private:
    bool _current = false;
    // The tree's structure when this camera last became current: while it holds and the camera
    // is still current, no other camera of its world can be (making one current clears this one).
    uint64_t _made_current_structure = 0;
    Vec2 _viewport_size{1280, 720};
};

// The node whose 3D world n belongs to: its nearest SubViewport ancestor, or the tree's root.
Node* world_root_of(const Node* n);

}  // namespace eng
