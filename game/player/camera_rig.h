#pragma once
// CameraRig: the third-person camera of the player on foot. A point trails the player; the camera
// looks down on it from a fixed pitch, with a yaw the player may swing within a limited arc around
// a fixed base direction, and a zoom distance. It also turns a screen point into a ground point.
#include <optional>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/node3d.h"

namespace eng {
class Camera3D;
}

namespace tv {

class PlayerInput;

class CameraRig : public eng::Node3D {
public:
    static inline const float BASE_YAW = eng::deg_to_rad(45.0f);
    static inline const float YAW_LIMIT = eng::deg_to_rad(55.0f);
    static inline const float PITCH = eng::deg_to_rad(-50.0f);
    static constexpr float START_DISTANCE = 26.0f;
    static constexpr float MIN_DISTANCE = 14.0f;
    static constexpr float MAX_DISTANCE = 38.0f;
    static constexpr float FOV = 34.0f;
    static constexpr float FAR = 400.0f;
    static constexpr float TRAIL_HEIGHT = 1.0f;
    static constexpr float TRAIL_WEIGHT = 6.0f;
    static constexpr float KEY_TURN_RATE = 1.6f;
    static constexpr float DRAG_TURN = 0.006f;
    static constexpr float WHEEL_STEP = 2.0f;
    static constexpr float GROUND_RAY = 300.0f;
    static constexpr unsigned GROUND_MASK = 1;  // the first collision layer

    CameraRig();

    eng::Ref<eng::Node3D> target;
    eng::Ref<PlayerInput> input;
    float yaw = BASE_YAW;
    float distance = START_DISTANCE;
    eng::Camera3D* camera = nullptr;
    bool dragging = false;

    void turn_by(float d);
    void zoom_by(float factor);
    void snap();
    std::optional<eng::Vec3> ground_point(const eng::Vec2& screen) const;
    // A planet scene with a HUD whose panel or pause menu is open.
    static bool ui_owns_wheel();

    // The camera's place relative to the trailing point.
    eng::Vec3 camera_offset() const;

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    void _place_camera();
};

}  // namespace tv
