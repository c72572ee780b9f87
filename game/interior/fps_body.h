#pragma once
// FpsBody: the player's body inside a walk-in room, seen in first person. It walks at a steady
// pace, turns the view with the mouse, chooses the room's usable by proximity or by aiming, and
// offers the prompt and "interact" to the HUD. While the room's control is held, walking stops
// and mouse motion and wheel go to the control.
#include <string>

#include "engine/scene/camera_3d.h"
#include "engine/scene/physics_character_body_3d.h"
#include "game/player/first_person_body.h"

namespace tv {

class Interior;
class PlayerInput;
struct Usable;

class FpsBody : public eng::CharacterBody3D, public FirstPersonBody {
public:
    static constexpr float WALK = 3.6f;
    static constexpr float SENS = 0.0025f;
    static constexpr float REACH = 2.5f;
    static constexpr float EYE = 1.6f;
    static constexpr float PITCH_LIMIT = 1.4f;
    static constexpr float ACCEL = 30.0f;
    static constexpr float FALL = 15.0f;
    static constexpr float RADIUS = 0.35f;
    static constexpr float HEIGHT = 1.7f;
    static constexpr float GRAB_DRAG = 0.6f;

    explicit FpsBody(Interior* room);

    Interior* interior = nullptr;
    PlayerInput* input = nullptr;
    eng::Camera3D* camera = nullptr;
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool enabled = true;

    void activate();
    void turn_by(float d) override { yaw += d; }
    void zoom_by(float) override {}
    bool grab_drag(eng::Vec2 motion) override;
    PlayerInput* fps_input() override { return input; }
    // Null when none is chosen.
    const Usable* nearest_usable() const;
    const Usable* aimed_usable() const;
    std::string prompt_fps() const override;
    void interact_fps() override;
    void look_at_point(const eng::Vec3& p);

    void physics_process(double dt) override;
    void process(double dt) override;
    void input_event(eng::InputEvent& ev);
    void unhandled_input(eng::InputEvent& ev) override { input_event(ev); }

private:
    void _apply_view();
};

}  // namespace tv
