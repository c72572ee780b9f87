#pragma once
// PlayerController: the player's body while walking on a planet. A character body that moves and
// slides over the terrain, steered relative to the camera, slowed while the scanner is aimed; the
// owner of the player's input and scanner; and the judge of what the player can act on nearby
// (gather from a scanned resource, enter a laboratory, board the ship).
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/scene/physics_character_body_3d.h"

namespace tv {

class CameraRig;
class PlayerInput;
class PlayerState;
class PlayerVisual;
class Scanner;

class PlayerController : public eng::CharacterBody3D {
public:
    static constexpr float WALK = 4.5f;
    static constexpr float RUN = 8.5f;
    static constexpr float ACCEL = 12.0f;
    static constexpr float AIM_SLOW = 0.55f;
    static constexpr float GRAVITY = 22.0f;
    static constexpr float FLOOR_HOLD = -0.5f;
    static constexpr float FLOOR_SNAP = 0.6f;
    static constexpr float FALL_LIMIT = -30.0f;
    static constexpr float FALL_RETURN_LIFT = 1.0f;
    static constexpr float TURN_AIMING = 14.0f;
    static constexpr float TURN_WALKING = 10.0f;
    static constexpr float RADIUS = 0.35f;
    static constexpr float HEIGHT = 1.7f;
    static constexpr float REACH_SCANNABLE = 3.0f;
    static constexpr float REACH_SHIP = 5.0f;
    static constexpr float REACH_BUILDING = 6.5f;
    static constexpr float DOOR_REACH = 3.5f;
    static constexpr float DOOR_HEIGHT_LIMIT = 3.0f;
    static constexpr float DOOR_PROBE_HEIGHT = 1.2f;

    PlayerController();

    std::shared_ptr<PlayerState> state;
    PlayerInput* input = nullptr;
    eng::Ref<CameraRig> camera_rig;
    Scanner* scanner = nullptr;
    // The astronaut figure, child "Visual"; it turns with the motion record's yaw.
    PlayerVisual* visual = nullptr;
    float yaw = 0.0f;  // the interiors set it when the player steps back out

    eng::Vec3 facing() const;
    eng::Node3D* find_interactable() const;
    std::string interaction_label(eng::Node* object) const;
    // "lab", "ship" or "".
    std::string interact();

    void enter_tree() override;
    void physics_process(double dt) override;

private:
    friend struct AccessKey;

    bool _door_in_reach() const;
    // The target velocity without its part into the wall the body leans on.
    eng::Vec3 _along_walls(eng::Vec3 target) const;
    // Puts the appearance service's look and companion on the figure.
    void _dress();

    bool _built = false;
};

// The packaged player scene: this body at its root.
std::unique_ptr<PlayerController> make_player_scene();

}  // namespace tv
