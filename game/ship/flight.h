#pragma once
// Flight: the ship in space. One node, created by the ship's cabin when the ship leaves the ground
// and freed when it lands, added under the still-loaded planet scene and placed 50 km below it.
// There it builds its own scene on the space layer (sun, backdrop, departure and destination
// planets, asteroid field) and flies the ship through it every frame.
//
// The cabin's console levers (thrust_pct, lever_brake, lever_cruise, assist, course_off,
// course_lock, manual, wheel_in) are plain fields written from outside; the flight only reads them.
// Three ways of driving: the automatic pilot of those levers, manual flight while the cabin's
// wheel is held, and the third-person mode ("COSMOS" on its lever) that the outside view turns on.
//
// Positions are in a floating frame, re-centred on the ship whenever it is 20 km from the frame's
// origin; abs_vec() is the accumulated shift, kept in double precision. The ship's nose is its -z,
// its up +y. Every step uses only its time-step argument, so the self-check can drive it with fixed
// steps; nothing is allocated per frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"

namespace eng {
class Camera3D;
class CanvasLayer;
class CPUParticles3D;
class DirectionalLight3D;
class InputEvent;
class MeshInstance3D;
}  // namespace eng

namespace tv {

class Cosmos;
class Interior;
class PilotLever;
class PlayerInput;

// An asteroid of the field around the departure planet.
struct Asteroid {
    eng::Ref<eng::MeshInstance3D> node;
    float r = 20.0f;  // radius, m
    bool alive = true;
};

// Of the departure and destination planets, the one whose surface is nearer the ship.
struct SkyInfo {
    eng::Vec3 up{0, 1, 0};  // from the planet's centre to the ship
    float alt = 0.0f;       // above the surface, negative inside the sphere
    float r = 0.0f;
    eng::Vec3 c{0.0f};       // the planet's centre in the floating frame
    float atm = 0.0f;        // 1 at the surface, 0 from 1.2 radii out
    eng::Vec3 col{0.4f, 0.8f, 1.0f};
    eng::Variant to_variant() const;
};

class Flight : public eng::Node3D {
public:
    static inline const eng::Vec3 ORIGIN{0.0f, -50000.0f, 0.0f};
    static constexpr float TARGET_DIST = 400000.0f;
    static constexpr float R_ORIGIN = 6000.0f;
    static constexpr float R_TARGET = 20000.0f;
    static constexpr float RADAR_R = 0.2f;
    static constexpr float ORBIT_K = 3.0f;
    static constexpr float ORBIT_SPEED = 120.0f;
    static constexpr float MAX_SPEED = 600.0f;
    static constexpr float BOOST_SPEED = 1500.0f;
    static constexpr float ACCEL = 260.0f;
    static constexpr float BRAKE = 500.0f;
    static constexpr float ASSIST_DAMP = 140.0f;
    static constexpr float CRUISE_SPEED = 6000.0f;
    static constexpr float CRUISE_ACCEL = 3500.0f;
    static constexpr float CRUISE_CLEAR = 3.6f;
    static constexpr float AST_CLEAR = 5000.0f;
    static constexpr float ATM_K = 1.2f;
    static constexpr float ENTRY_SPEED = 90.0f;
    static constexpr float RECENTER_DIST = 20000.0f;
    static constexpr float ENERGY_REGEN = 6.0f;
    static constexpr float SCAN_RANGE = 250.0f;
    static constexpr float SCAN_TIME = 3.0f;
    static constexpr float ANOMALY_SPREAD = 200000.0f;
    static constexpr int ASTEROIDS = 110;
    static constexpr double SAY_TIME = 5.0;
    static constexpr float SUN_DISTANCE = 600000.0f;
    static constexpr int HUD_LAYER = 5;
    static inline const eng::Vec3 COCKPIT_CAM{0.0f, 0.4f, -1.2f};
    static inline const eng::Vec3 CHASE_CAM{0.0f, 4.5f, 16.0f};

    // The live flight, or null.
    static Flight* current;

    Flight();
    ~Flight() override;

    // --- set by the creator before the node enters the tree ---
    eng::Node* world = nullptr;
    Interior* cockpit = nullptr;
    bool has_start = false;  // the hand-over of a seamless climb
    eng::Mat3 start_basis{1.0f};
    eng::Vec3 start_vel{0.0f};
    float start_alt = 60.0f;
    float start_throttle = 0.0f;
    bool replica = false;  // a crew member's following flight
    int force_to = 0;

    // --- scene ---
    PlayerInput* input = nullptr;
    eng::Node3D* ship = nullptr;
    eng::Node3D* model = nullptr;
    eng::Camera3D* cam = nullptr;
    Cosmos* cosmos = nullptr;
    std::map<int, eng::Ref<eng::MeshInstance3D>> planet_nodes;
    eng::Ref<eng::MeshInstance3D> target_node;
    eng::MeshInstance3D* sun_node = nullptr;
    eng::DirectionalLight3D* sun_light = nullptr;
    eng::CPUParticles3D* streaks = nullptr;
    PilotLever* lever = nullptr;
    eng::CanvasLayer* hud_layer = nullptr;  // the screen layer of the lever and the display

    // --- route ---
    int from_id = 0;
    int to_id = 0;
    std::string from_name, to_name;
    eng::Vec3 origin_pos{0.0f};
    eng::Vec3 target_pos{0.0f};
    eng::DVec3 abs_off{0.0};
    eng::Vec3 atm_color{0.4f, 0.8f, 1.0f};
    eng::Vec3 origin_atm{0.4f, 0.8f, 1.0f};
    eng::Vec3 target_atm{0.4f, 0.8f, 1.0f};

    // --- motion and ship ---
    eng::Vec3 velocity{0.0f};
    float hull = 100.0f;
    float energy = 100.0f;
    float heat = 0.0f;
    bool stalled = false;
    bool cruise = false;
    float thrust_scale = 1.0f;

    // --- controls ---
    bool manual = false;
    float thrust_pct = 0.0f;
    bool lever_brake = false;
    bool lever_cruise = false;
    bool assist = true;
    eng::Vec3 course{0.0f};
    float course_off = 0.0f;  // degrees about the vertical, positive to the left
    bool course_lock = true;
    eng::Vec2 wheel_in{0.0f};  // x yaw (positive right), y pitch (positive nose up)
    eng::Vec2 wheel_smooth{0.0f};
    bool btn_thrust = false, btn_brake = false, btn_cruise = false;
    bool chase = false;
    bool third = false;
    float throttle = 0.0f;
    double steer_timer = 0.0;  // since the last mouse steer of the third-person mode
    bool alarm = false;

    // --- phases (the arrival rules drive them) ---
    bool approach = false;
    bool descent = false;
    float desc_speed = 60.0f;
    float descent_factor = 1.0f;
    bool landing = false;
    bool warp = false;
    eng::Vec3 warp_from{0.0f};  // ship minus target_pos when the jump began
    double warp_p0 = 0.0;
    double damage_cooldown = 0.0;
    double reask_timer = 0.0;

    // --- content ---
    std::vector<Asteroid> asteroids;
    int scan_target = -1;
    float scan_value = 0.0f;

    // --- the flight message ---
    std::string message;
    double message_time = 0.0;

    // --- effects ---
    double effect_clock = 0.0;
    float speed_fx = 0.0f;  // 0..1, how far the speed lies between MAX_SPEED and CRUISE_SPEED

    // --- class-wide helpers ---
    static eng::Vec3 planet_dir(long long seed);
    static eng::Vec3 atm_color_for(long long seed, const std::string& kind);
    // The record's "seed" when it is a whole number, else the default.
    static long long seed_of(const eng::Variant& record, long long fallback);
    // The record's "terrain", else its "type", else "".
    static std::string kind_of_record(const eng::Variant& record);
    static float throttle_speed(float t) { return CRUISE_SPEED * t * t; }
    // "500 m", "12.5 km", "2.50 Mm".
    static std::string fmt_dist(double metres);
    // m:ss of the time rounded up.
    static std::string fmt_time(double seconds);
    // An unshaded glowing sphere on the space layer, without a parent.
    static std::unique_ptr<eng::MeshInstance3D> glow_sphere(float radius, const eng::Vec3& colour);

    // --- the route and the sky ---
    SkyInfo sky() const;
    eng::Variant sky_info() const { return sky().to_variant(); }
    void say(const std::string& text);
    void reset_ship();

    // --- motion ---
    float speed() const;
    eng::Vec3 nose() const;
    eng::DVec3 abs_vec() const { return abs_off; }  // the accumulated shift
    eng::DVec3 abs_pos() const;  // the ship's absolute position: abs_vec() + the ship's position
    bool in_space() const;
    void apply_flight(double dt, bool thrust, bool back, bool retro, bool boost, bool cruise_req, float strafe = 0.0f,
                      float vertical = 0.0f);
    void autopilot_step(double dt);
    void wheel_steer(double dt);
    eng::Vec3 course_dir() const;
    eng::Vec3 _dest_dir() const;
    bool _cruise_blocked() const;
    float reentry_level();
    bool recenter();
    bool warp_step(double dt);

    // --- third-person mode ---
    void enable_chase();
    void set_throttle(float t);
    void third_steer(const eng::Vec2& rel);
    void _third_drive(double dt);
    void _set_view(bool chase_view);

    bool has_destination() const { return to_id > 0; }
    // Where the detached camera of the third-person mode goes.
    eng::Transform3D chase_placement() const;

    // --- node ---
    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    friend struct AccessKey;
    // The attitude, turned about the ship's own axes (radians).
    void _yaw(float a);
    void _pitch(float a);
    void _roll(float a);
    // Turns the nose toward dir by the fraction t (the ship's up kept unless dir is near it).
    void _slerp_toward(const eng::Vec3& dir, float t);
    void _third_assist(double dt);
    void _piloted_drive(double dt);
    void _effects(double dt);
    void _place_sun();
    void _route();
    void _build_space();
    void _add_planet_sphere(int id, float radius, const eng::Vec3& at, eng::Vec3& atm_out);
    void _build_asteroids();
    void _build_ship();
    void _take_light_masks();
    void _give_back_light_masks();
    void _make_streaks();
    eng::CanvasLayer* _screen_layer();
    float _key_axis(int negative_scancode, int positive_scancode) const;

    // The arrival rules' steps; until those exist they do nothing and report that they did not drive.
    bool _approach_step(double) { return false; }
    void _collisions(double) {}
    void _journey_reask(double) {}
    void _scan_step(double) {}

    std::vector<std::pair<eng::Ref<eng::DirectionalLight3D>, unsigned>> _saved_masks;
};

}  // namespace tv
