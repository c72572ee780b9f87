/*
 * Moves a trailing point after the target and hangs the camera from it at an offset computed from
 * yaw and distance. Input handlers change only those two values and the drag state; process then
 * moves the point and places the camera once per frame, so a turn or zoom shows at the next
 * placement.
 */
#include "game/player/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input_event.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/physics_world_3d.h"
#include "game/core/world_host.h"
#include "game/player/player_input.h"

namespace tv {

CameraRig::CameraRig() : eng::Node3D("CameraRig") {
    auto* cam = add_new_child<eng::Camera3D>("Camera");
    cam->fov = FOV;
    cam->far = FAR;
    camera = cam;
}

// The limits give an arc from -10 to 100 degrees around the 45 degree base.
void CameraRig::turn_by(float d) { yaw = std::clamp(yaw + d, BASE_YAW - YAW_LIMIT, BASE_YAW + YAW_LIMIT); }

void CameraRig::zoom_by(float factor) { distance = std::clamp(distance * factor, MIN_DISTANCE, MAX_DISTANCE); }

void CameraRig::snap() {
    // Jumps straight to the target, skipping the gradual trailing of process.
    if (auto* t = target.get()) set_global_position(t->global_position() + eng::Vec3(0, TRAIL_HEIGHT, 0));
    _place_camera();
}

std::optional<eng::Vec3> CameraRig::ground_point(const eng::Vec2& screen) const {
    // Gives nothing when the ray meets no first-layer collider within its length.
    if (!camera) return std::nullopt;
    eng::Vec3 from = camera->project_ray_origin(screen);
    eng::Vec3 to = from + camera->project_ray_normal(screen) * GROUND_RAY;
    auto hit = eng::intersect_ray(this, from, to, GROUND_MASK);
    if (!hit) return std::nullopt;
    return hit->position;
}

bool CameraRig::ui_owns_wheel() {
    WorldHost* world = world_host();
    return world && world->interface_panel_open();
}

eng::Vec3 CameraRig::camera_offset() const {
    // At distance 26 and 50 degrees down, the camera stands about 19.9 above the point and 16.7
    // away horizontally.
    float horizontal = distance * std::cos(-PITCH);
    return {horizontal * std::sin(yaw), distance * std::sin(-PITCH), horizontal * std::cos(yaw)};
}

void CameraRig::enter_tree() {
    if (camera) camera->make_current();
}

void CameraRig::process(double dt) {
    if (auto* in = input.get()) turn_by(in->camera_turn() * float(dt) * KEY_TURN_RATE);
    if (auto* t = target.get()) {
        eng::Vec3 goal = t->global_position() + eng::Vec3(0, TRAIL_HEIGHT, 0);
        // At 60 frames per second the weight is 0.1, a tenth of the gap per frame. The clamp keeps
        // a long frame from overshooting the target.
        float weight = std::clamp(TRAIL_WEIGHT * float(dt), 0.0f, 1.0f);
        eng::Vec3 p = global_position();
        set_global_position(p + (goal - p) * weight);
    }
    _place_camera();
}

void CameraRig::_place_camera() {
    if (!camera) return;
    eng::Vec3 point = global_position();
    eng::Transform3D t(eng::Mat3(1.0f), point + camera_offset());
    camera->set_global_transform(t.looking_at(point));
}

void CameraRig::unhandled_input(eng::InputEvent& ev) {
    using Type = eng::InputEvent::Type;
    bool wheel_or_pinch = ev.type == Type::Pinch || ev.type == Type::MouseWheel ||
                          (ev.type == Type::MouseButton && (ev.button == 4 || ev.button == 5));
    if (wheel_or_pinch && ui_owns_wheel()) return;
    if (ev.type == Type::MouseButton && ev.button == 2) {
        dragging = ev.pressed;
        return;
    }
    if (ev.type == Type::MouseWheel && ev.wheel != 0.0f) {
        // Scrolling up moves closer by a fixed step, stopping at the limit: 15 becomes 14, not 13.
        distance = ev.wheel > 0 ? std::max(distance - WHEEL_STEP, MIN_DISTANCE)
                                : std::min(distance + WHEEL_STEP, MAX_DISTANCE);
        return;
    }
    if (ev.type == Type::MouseMotion && dragging) {
        turn_by(-DRAG_TURN * ev.dx);
        return;
    }
    // The positive check also prevents a division by zero. A pinch of 1.25 brings 26 to 20.8.
    if (ev.type == Type::Pinch && ev.pinch > 0.0f)
        distance = std::clamp(distance / ev.pinch, MIN_DISTANCE, MAX_DISTANCE);
}

}  // namespace tv
