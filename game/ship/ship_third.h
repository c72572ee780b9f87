#pragma once
// ShipThird: the parked ship seen from outside, the view boarding opens by default. The cabin
// makes it (as its own child) before it fades in; from then on an orbiting camera shows the ship
// on the planet while the cabin's walker waits, disabled, at the cockpit. From here the ship
// hovers over the planet like a helicopter: collective (W/S, Space/Ctrl), pedal (A/D), cyclic
// (the mouse tilts the ship, and the tilt carries it), the "PLANÈTE" forward lever above 150 m
// and an assisted landing (G in the air). A climb past SPACE_ALT hands the ship over to space
// flight without a cut and the view keeps that flight in its chase mode. F leaves the ship, Tab
// opens the navigation screen, and toggle_cabin() switches to the walkable cabin and back.
//
// Frames: the planet scene's metres, y up; the parked ship's nose is its +z. The hover is
// integrated with each frame's own duration (nothing at a fixed rate), velocity first, then
// position. The self-check drives it through test_input, att_t, _calm, hv, on_ground, the lever
// and _hover_step with a fixed step.
#include <limits>
#include <string>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/math/math.h"

namespace eng {
class Camera3D;
class CanvasLayer;
class CPUParticles3D;
struct InputEvent;
class Label;
class Tween;
}  // namespace eng

namespace tv {

class Flight;
class PilotLever;
class Ship;
class ShipInterior;
class World;

class ShipThird : public eng::Node {
public:
    static constexpr float GRAV = 9.8f;         // m/s², and the lift of a level ship at neutral collective
    static constexpr float DRAG_H = 0.11f;      // per s, horizontal
    static constexpr float DRAG_V = 0.6f;       // per s, vertical
    static constexpr float MAX_TILT = 0.55f;    // rad, bound of the target pitch and roll
    static constexpr float CYCLIC = 0.0028f;    // rad of target tilt per pixel of mouse motion
    static constexpr float SPACE_ALT = 450.0f;  // m above the terrain: beyond, space flight
    static constexpr float LEVER_ALT = 150.0f;  // m above the terrain: below, the lever is locked
    static constexpr float LEVER_PUSH = 9.0f;   // m/s² along the heading at full lever
    static constexpr float CAM_FAR = 4000.0f;
    static constexpr int OVERLAY_LAYER = 3;
    static constexpr float NONE = std::numeric_limits<float>::infinity();

    ShipThird();
    ~ShipThird() override;

    ShipInterior* si = nullptr;  // the owning cabin, set before the view enters the tree
    bool cabin = false;          // the player walks the cabin instead of watching from outside
    eng::Ref<eng::Camera3D> cam;  // the outside camera, placed in the planet scene
    float yaw = 0.0f;             // of the orbit camera while parked, of the ship while hovering
    float pitch = 0.35f;          // elevation of the orbit camera
    float dist = 16.0f;           // of the orbit camera from its focus, 8..40 m
    eng::Ref<PilotLever> lever;
    bool hover = false;
    float hover_h = 18.0f;        // above the terrain, set by every hover step
    eng::Vec3 hv{0.0f};           // hover velocity, m/s
    eng::Vec3 att{0.0f};          // x pitch tilt, z roll tilt
    eng::Vec3 att_t{0.0f};        // the target attitude
    float coll = 0.0f;            // smoothed collective, -1..1
    bool on_ground = true;
    eng::Vec2 test_input{NONE, NONE};  // (collective, pedal) replacing the player's stick; NONE: real input
    eng::Vec2 look{0.0f};         // free look: x on the heading, y on the elevation and the aim

    void toggle_cabin();
    eng::Task<void> toggle_hover();
    eng::Task<void> launch();
    void go_space();
    bool landing() const { return _landing; }
    eng::CPUParticles3D* dust() const;
    // The line shown at the bottom of the screen (empty in the cabin).
    std::string help_text() const;
    // How this view reaches a destination set on the travel screen ("" in the cabin, whose seat
    // has the controls).
    std::string course_hint() const;

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    friend struct AccessKey;

    World* _world() const;
    Ship* _ship() const;
    Flight* _flight() const;
    bool _scripted() const { return test_input.x != NONE || test_input.y != NONE; }

    // --- modes (ship_third.cpp) ---
    void _build_overlay();
    void _to_outside();
    void _set_windows(bool on);
    void _frame_flying(Flight& flight);
    void _ground_snap(Ship& ship);
    bool _on_key(int scancode);
    void _on_motion(const eng::Vec2& rel);
    void _on_wheel(float dir);
    // A shared ship's departure console: the cabin's console press, which carries the session's rules.
    void _shared_console();

    // --- hover flight (ship_third_hover.cpp) ---
    void _hover_step(Ship& ship, double dt);
    void _carry_player(World& w, const eng::Vec3& ground);
    void _ground_around(Ship& ship);
    eng::Vec2 _stick(double dt);
    void _end_hover();
    bool _resting() const;
    void _place_dust(const eng::Vec3& at, bool on);
    void _update_flame(Ship& ship);
    void _update_lever();

    // --- cameras, help line, veil (ship_third_view.cpp) ---
    // Moves at once the first time, while the camera is not current yet.
    void _update_camera(Ship& ship, double dt);
    void _update_help();
    std::string _parked_help() const;
    void _flash_veil();

    eng::Ref<eng::CPUParticles3D> _dust;
    eng::Vec2 _mouse{0.0f};   // mouse motion since the last hover step, px
    double _calm = 0.0;       // seconds since the last cyclic input
    float _yaw_rate = 0.0f;   // rad/s
    bool _flame_on = false;
    bool _landing = false;
    eng::Ref<eng::Tween> _touchdown;
    eng::Ref<eng::CanvasLayer> _overlay;
    eng::Ref<eng::Label> _help;
};

}  // namespace tv
