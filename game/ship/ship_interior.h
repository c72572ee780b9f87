#pragma once
// ShipInterior: the walkable cabin of the parked ship. A cockpit behind a wide front window, with
// a console of push buttons, a thrust handle and a wheel, a navigation terminal on the left wall,
// and an airlock whose outer door is the ramp. Controls are chosen by the view ray within the
// walker's reach. On the ground the console starts the engines, then takes off; the lift-off
// lasts TAKEOFF_TIME, after which space flight begins. The player leaves through the airlock's
// door, by walking down the ramp, or from the pause menu.
//
// Sequences that wait (entry, engine start, lift-off, airlock) check after every wait, through a
// weak reference, that the cabin still exists and is the current room. Their timers count while
// the game is paused; the fades and the ramp's swing stop.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/render/material.h"
#include "game/interior/interior.h"
#include "game/ship/held_controls.h"

namespace eng {
class AudioStreamPlayer;
class AudioStream;
class ColorRect;
class GuiView;
class SubViewport;
class Tween;
}

namespace tv {

class Flight;
class LiveWindow;
class ShipThird;
class SharedShip;
class ShipGhost;
class ShipState;
struct CrewPosition;

class ShipInterior : public Interior {
public:
    static inline const eng::Vec3 CHAMBER{0.0f, 0.1f, 5.3f};
    static inline const eng::Vec3 STAND{0.0f, 0.1f, -3.0f};
    static inline const eng::Vec3 DOOR_POS{0.0f, 0.0f, 5.8f};
    static inline const eng::Vec3 DOOR_AIM{0.0f, 1.2f, 6.4f};
    static constexpr double TAKEOFF_TIME = 3.0;
    static inline const eng::Vec2 GLASS_SIZE{6.0f, 2.08f};
    static constexpr float RAMP_DOWN_DEG = 107.0f;
    static constexpr double RAMP_TIME = 0.9;
    static constexpr float AFT_OF = 3.6f;       // a walker aft of this z lowers the ramp
    static constexpr float RAMP_END = 7.6f;     // beyond it the walker has left down the ramp
    static constexpr float FELL_BELOW = -1.5f;  // or fell off it
    static constexpr float SHAKE = 0.015f;      // the walker's view offset during the lift-off
    static constexpr float TONE_DB = -16.0f;
    static inline const eng::Vec2 WALL_SIZE{2.6f, 1.46f};
    static inline const eng::IVec2 WALL_PX{1280, 720};
    static inline const eng::Vec3 WALL_POS{-2.95f, 1.95f, 0.0f};
    static inline const eng::Vec3 LIGHT_RED{1.0f, 0.25f, 0.2f}, LIGHT_AMBER{1.0f, 0.7f, 0.2f},
        LIGHT_GREEN{0.2f, 0.9f, 0.6f}, LIGHT_OFF{0.35f, 0.3f, 0.4f};
    // Boarding shows the ship from outside (its third-person view) unless switched off.
    static inline bool third_default = true;

    ShipInterior();
    ~ShipInterior() override;

    // --- fields other areas read or set ---
    eng::Ref<Flight> flight;     // the running space flight
    eng::Ref<eng::Node> nav;     // the travel screen opened from the terminal
    eng::Ref<ShipThird> third;   // the outside view
    eng::Ref<LiveWindow> window;
    eng::Ref<eng::MeshInstance3D> glass;
    std::vector<eng::Ref<LiveWindow>> side_windows;
    eng::Ref<LiveWindow> rear_window;
    bool engines = false;
    std::string phase = "ground";  // "ground", "lifting" or "flight"
    double engine_time = 1.4, cycle_time = 1.8, failsafe_time = 6.0;
    bool stand_on_enter = false;
    bool ramp_open = false;
    HeldControls held_controls;  // the thrust handle and the wheel while one is held
    eng::Ref<eng::MeshInstance3D> nav_screen;
    // The wall screen: its off-screen view, its panel, the navigation screen in it, the pixel
    // under the view ray ((-1, -1) for none).
    eng::Ref<eng::SubViewport> wall_vp;
    eng::Ref<eng::MeshInstance3D> wall_mesh;
    eng::Ref<eng::Node> wall_view;
    eng::Vec2 wall_hover{-1.0f, -1.0f};

    // --- what the base class asks of a room ---
    void build() override;
    eng::Vec3 door_aim() const override { return DOOR_AIM; }
    std::string door_label() const override { return "Sortir du vaisseau"; }
    std::function<void()> door_action() override;
    void grab_motion(const eng::Vec2& rel) override { held_controls.grab_motion(rel); }
    void grab_wheel(int dir) override { held_controls.grab_wheel(dir); }
    std::string grab_prompt() const override { return held_controls.grab_prompt(); }
    void grab_release() override { held_controls.grab_release(); }

    // --- standing and the controls ---
    void stand_in_cockpit();
    void leave_controls();
    std::string console_prompt() const;
    void console_interact();
    void open_nav();
    // Points the walker at a control from 1.2 m behind it.
    void aim_at(const std::string& id);
    // --- the wall screen ---
    // The pixel of the wall screen under the walker's view ray; (-1, -1) for none.
    eng::Vec2 wall_point() const;
    // Distance along the ray to the wall screen, -1 on a miss.
    float wall_hit(const eng::Vec3& origin, const eng::Vec3& dir) const;
    void wall_click();
    // Where a crew member stands beside the host; zero for the host and alone.
    static eng::Vec3 crew_offset(int peer);
    // This cabin is a shared ship's.
    bool in_shared_ship() const;

    // --- the shared ship (ship_interior_mp.cpp) ---
    // A crew position from the shared state, kept inside the cabin; none when not finite.
    static std::optional<eng::Vec3> crew_place(const CrewPosition& at);
    const std::map<int, eng::Ref<ShipGhost>>& ghosts() const { return _ghosts; }

    // --- levers ---
    void lever_land();

    // --- engines, take-off, landing back, airlock, ramp ---
    eng::Task<void> init_engines();
    eng::Task<bool> takeoff();
    // The climb from the outside view's hover: space flight at once, from the ship's attitude b,
    // velocity v (m/s), height above the ground alt and lever thr; false outside "ground" or in flight.
    bool takeoff_seamless(const eng::Mat3& b, const eng::Vec3& v, float alt, float thr);
    bool engines_starting() const { return _starting; }
    void release_flight();
    eng::Task<void> landed();
    eng::Task<void> airlock_exit();
    bool ramp_wanted() const;
    // The way back out: the foot of the parked ship's ramp.
    void set_exit_point();

    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;
    void exit_tree() override;

protected:
    eng::Task<void> enter() override;
    void _before_reveal() override;

private:
    friend struct AccessKey;

    // A crew member of a shared ship other than its host: the host alone chooses and lands.
    bool _crew_guest() const;
    // The departure call: cancels a running countdown, else asks for the engines and the countdown.
    void _mp_console();
    // Every frame in a shared ship: this player's place to the host, the crewmates' ghosts, the
    // engines, and on a crew member's cabin the host ship's lift-off, flight and landing.
    void _mp_reflect(double delta);
    // --- levers ---
    void _lever_brake();
    void _lever_cruise();
    void _lever_assist();
    void _lever_course(float deg);
    void _lever_dest();
    void _lever_manual();
    void _lever_thrust();
    // Sets the flight up as this cabin's (world, cockpit, glass, the way back) and adds it.
    Flight* _start_flight(std::unique_ptr<Flight> f);
    // The class-wide tone maker: mono 16-bit PCM at 22050 Hz, a sine fading to silence.
    static std::vector<int16_t> _tone(double freq, double dur);

    struct Control {
        std::string id;
        eng::Ref<eng::MeshInstance3D> led;
    };
    struct WallHit {
        eng::Vec2 pixel{-1.0f, -1.0f};
        float distance = -1.0f;
    };

    void _build_cabin();
    void _build_windows();
    void _build_airlock();
    void _build_controls();
    void _build_tones();
    void _build_wall();
    void _attach_wall_view(eng::SubViewport& view);
    // The wall screen's navigation screen, made once a walker exists.
    void _wall_start();
    WallHit _wall_ray(const eng::Vec3& origin, const eng::Vec3& dir) const;
    // Pushes the pointer's motion into the wall screen and moves its cursor.
    void _wall_tick();
    void _wall_button(int b, bool pressed);
    eng::MeshInstance3D* _button(const std::string& id, const std::string& label, const eng::Vec3& aim, float aim_r,
                                 bool large, std::function<void()> action);
    void _press(const std::string& id, std::function<void()> action);
    Usable* _usable(const std::string& id);
    void _led(const std::string& id, const eng::Vec3& at);
    void _set_engine_lights(const eng::Vec3& engine, const eng::Vec3& ready);
    void _set_ramp(bool open, bool instant = false);
    void _ramp_update();
    void _update_levers();
    void _update_highlight();
    void _shake();
    // The running flight when the ship flies (not in its guided descent); else null, refused aloud.
    Flight* _flight_needed();
    bool _is_current() const { return current == this; }
    void _play(const std::string& tone);
    void _failsafe();
    SharedShip* _shared() const;
    // On entry: aboard the shared ship, standing aside from the others, following its departure.
    void _join_crew(SharedShip& ss);
    std::string _mp_console_prompt() const;
    // In a shared ship sends the lever with its value from the shared state and returns true.
    bool _shared_lever(const std::string& id, double course_step = 0.0);
    std::string _wheel_label(const Flight* f) const;
    bool _wheel_held_by_anyone() const;
    bool _crewmate_aft() const;
    void _follow_host(int dest);
    void _update_ghosts(const ShipState& s);

    std::map<std::string, eng::Ref<eng::MeshInstance3D>> _leds;
    std::map<std::string, eng::Ref<eng::MeshInstance3D>> _buttons;
    eng::Ref<eng::MeshInstance3D> _engine_light, _ready_light, _airlock_light, _thrust_handle;
    eng::Ref<eng::Node3D> _wheel, _hinge;
    std::shared_ptr<eng::StandardMaterial> _highlight, _led_on, _led_off;
    std::string _highlighted;
    bool _starting = false;
    bool _lifting = false;
    bool _cycling = false;
    eng::Ref<eng::Tween> _ramp_tween;
    float _ramp_angle = 0.0f;  // radians about the hinge's x, 0 up
    eng::Ref<eng::AudioStreamPlayer> _sound;
    std::map<std::string, std::shared_ptr<eng::AudioStream>> _tones;
    eng::Ref<eng::GuiView> _wall_gui;
    eng::Ref<eng::ColorRect> _wall_cursor;
    bool _wall_down = false;
    std::map<int, eng::Ref<ShipGhost>> _ghosts;  // by peer id, never the local one
    double _crew_send_t = 0.0;
};

}  // namespace tv
