#pragma once
// Flight: the ship in space. One node, created by the ship's cabin when the ship leaves the ground
// and freed when it lands, added under the still-loaded planet scene and placed 50 km below it.
// There it builds its own scene on the space layer (sun, backdrop, departure and destination
// planets, asteroid field) and flies the ship through it every frame.
//
// The cabin's console levers (thrust_pct, lever_brake, lever_cruise, assist, course_off,
// course_lock, manual, wheel_in) are set from outside through the lever operations below: by the
// cabin's controls when flying alone, from the shared ship's state every frame on its host.
// Three ways of driving: the automatic pilot of those levers, manual flight while the cabin's
// wheel is held, and the third-person mode ("COSMOS" on its lever) that the outside view turns on.
// The first two fill one FlightCommand a frame, which the flight model applies.
//
// Positions are in a floating frame, re-centred on the ship whenever it is 20 km from the frame's
// origin; abs_vec() is the accumulated shift, kept in double precision. The ship's nose is its -z,
// its up +y. Every step uses only its time-step argument, so the self-check can drive it with fixed
// steps; nothing is allocated per frame.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/rng.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"
#include "engine/ui/ui_types.h"
#include "game/ship/flight_command.h"

namespace eng {
class Camera3D;
class CanvasLayer;
class Button;
class CanvasItem;
class Control;
class CPUParticles3D;
class DirectionalLight3D;
class Font;
class Label3D;
struct InputEvent;
class MeshInstance3D;
}  // namespace eng

namespace tv {

class Cosmos;
class EngineFlame;
class Interior;
class SharedShip;
class PilotLever;
class PlayerInput;
class ShipState;

// An asteroid of the field around the departure planet.
struct Asteroid {
    eng::Ref<eng::MeshInstance3D> node;
    float r = 20.0f;  // radius, m
    bool alive = true;
};

// A target the player can aim at and ask a journey to: a planet of the departure system (id above
// 0) or a nearby star system (id 0, key the galaxy key of its first planet).
struct Destination {
    eng::Ref<eng::Node3D> node;
    std::string name;
    int id = 0;
    std::string key;
};

// An anomaly of the departure system, placed in space from its service record.
struct AnomalyNode {
    eng::Variant data;  // the record: "id", "kind", "codex_code", "x", "y", "z"
    eng::Ref<eng::Node3D> node;
    eng::Vec3 pos{0.0f};  // in the floating frame, moved with every recentring
};

// Where the turn toward a target lies, in ship axes (-z ahead).
struct TurnHint {
    std::string side;  // "ahead", "right", "left", "up", "down"
    float angle = 0.0f;  // degrees
    bool aligned = false;
    std::string text;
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
    static constexpr float FLIGHT_MODEL_LENGTH = 9.0f;
    static constexpr float SHAKE = 0.18f;
    static constexpr float TOUCH_COLUMN = 136.0f;  // the touch buttons' column, from this far left of the right edge  // the camera's image offset at full re-entry heat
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
    eng::Node3D* model = nullptr;   // shown in the chase view only
    EngineFlame* flame = nullptr;    // at the model's tail; none on the simple hull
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
    std::vector<Destination> dests;
    std::vector<AnomalyNode> anomaly_nodes;
    int scan_target = -1;
    float scan_value = 0.0f;

    // --- what the cabin hands over ---
    // The cabin's return to the ground after a touchdown without a destination: it frees the
    // flight, turns the engines off and fades back in. Unset: the flight frees itself.
    std::function<void()> cockpit_landed;
    // The cabin's front window: the interface of its off-screen view (the node the window draws over
    // its picture) and its camera. Null: the display is drawn over the screen.
    eng::Ref<eng::Node> glass_view;
    eng::Ref<eng::Camera3D> glass_cam;

    // --- the display (flight_display.cpp) ---
    // The display control, on the screen layer or in the window's view, and the cabin's radar and
    // dashboard text: in the cabin's tree, they are freed with the flight.
    eng::Ref<eng::Control> hud;
    eng::Control* touch_pad = nullptr;   // the six touch buttons
    std::vector<eng::Button*> touch_buttons;
    eng::Ref<eng::Node3D> radar;  // on the console, while hosted
    eng::Ref<eng::Label3D> dash_text;
    std::map<std::string, eng::Ref<eng::MeshInstance3D>> blips;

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
    // One step of the flight model: velocity, energy, cruise and heat, never the position.
    void apply_flight(double dt, const FlightCommand& command);
    void autopilot_step(double dt);
    void wheel_steer(double dt);
    eng::Vec3 course_dir() const;
    eng::Vec3 dest_dir() const;
    float reentry_level();
    bool recenter();
    bool warp_step(double dt);

    // --- the console levers (flight_levers.cpp) ---
    void set_thrust(float pct);
    void set_wheel(const eng::Vec2& in);
    void toggle_brake_lever();
    void toggle_cruise_lever();
    void toggle_assist();
    void toggle_manual();
    void set_course_off(float degrees);
    void lock_course();
    // Points the course at the destination and locks it there.
    void lock_course_on_destination();
    // The shared ship's host: the levers as the ship state holds them, once a frame. A course-lock
    // request of the state is taken here; the state clears it.
    void follow_ship_state(const ShipState& state);

    // --- third-person mode ---
    void enable_chase();
    void set_throttle(float t);
    void third_steer(const eng::Vec2& rel);

    // --- arrival and landing (flight_arrival.cpp) ---
    // Closer than 3 radii to the centre and slower than 120 m/s.
    static bool is_orbiting(const eng::Vec3& pos, const eng::Vec3& centre, float radius, float speed);
    // "approach", "wait", "confirm" or "ready".
    static std::string arrival_state(bool orbiting, double remaining, bool confirmed);
    std::string arrival() const;
    bool can_land() const;
    std::string land_label() const;
    // The automatic approach inside the destination's orbit zone; true when it drove the ship.
    bool approach_step(double dt);
    // Starts the guided descent when landing is allowed.
    void land();
    void damage(float n);
    // A new destination set in flight, 320 km from the ship.
    void retarget(int id);

    // --- destinations, anomalies, rocks (flight_destinations.cpp, flight_anomalies.cpp) ---
    // The anomaly's absolute place; missing or non-numeric coordinates count as 0.
    static eng::Vec3 anomaly_pos(const eng::Variant& record);
    static std::string point_id(const eng::Variant& record);
    // The destination closest to the nose within 6 degrees, or null.
    const Destination* aimed_dest() const;
    // Asks for a journey to the aimed destination; false when none is aimed.
    bool pick_aimed();
    int nearest_anomaly() const;
    // One scan tick on anomaly i; true when the discovery was made now.
    bool scan_tick(int i, double dt);
    std::string prompt_fps() const;
    void interact_fps();

    // --- the display and the radar (flight_display.cpp, flight_radar.cpp) ---
    struct HeadingInfo {
        float distance = 0.0f;
        float angle = 0.0f;  // degrees
    };
    static TurnHint turn_hint(const eng::Vec3& v);
    static HeadingInfo heading_info(const eng::Vec3& position, const eng::Vec3& forward, const eng::Vec3& target);
    // The text panel's rectangle for a screen size, the touch mode and n lines; with the pilot
    // lever shown at the right edge (the third-person mode), the panel keeps clear of it.
    static eng::Rect2 panel_rect(const eng::Vec2& size, bool touch, int n, bool lever = false);
    // Where the display is drawn: over the screen (true) or on the front window's glass.
    void set_screen_hud(bool on);
    // The navigation screen opened over the view hides the display, the lever and the touch
    // buttons, so that nothing of the flight is drawn over it or takes its clicks.
    void set_screen_covered(bool covered);
    bool hosted() const { return _hosted; }
    void draw_hud(eng::CanvasItem& canvas);
    // The panel's lines, the title first and the heading second.
    std::vector<std::string> hud_lines() const;
    // A blip's place in the radar, or none when it does not exist or is hidden.
    std::optional<eng::Vec3> radar_blip(const std::string& key) const;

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

    bool _cruise_blocked() const;
    void _third_drive(double dt);
    void _set_view(bool chase_view);
    void _descent_step(double dt, bool faster, bool slower);
    // The universe's journey_updated: a journey started or redirected in flight becomes the destination.
    void _on_journey(const eng::Variant& journey);
    // Asks the service for the journey every 3 s while the arrival waits for its confirmation.
    void _update_travel(double dt);
    void _collisions();
    void _spawn_destinations();
    // Places the departure system's anomalies once; records without a text id or an "ANO-" code are skipped.
    void _spawn_anomalies();
    void _scan(double dt);
    // The first live rock within reach of a slow ship, or -1.
    int _near_asteroid() const;
    eng::Camera3D* _pcam() const;
    // The attitude, turned about the ship's own axes (radians).
    void _yaw(float a);
    void _pitch(float a);
    void _roll(float a);
    // Turns the nose toward dir by the fraction t (the ship's up kept unless dir is near it).
    void _slerp_toward(const eng::Vec3& dir, float t);
    void _third_assist(double dt);
    void _piloted_drive(double dt);
    // Manual flight's command: the held keys and the touch buttons.
    FlightCommand _held_command() const;
    void _effects(double dt);
    void _place_sun();
    void _route();
    void _build_space();
    void _add_planet_sphere(int id, float radius, const eng::Vec3& at, eng::Vec3& atm_out);
    void _build_asteroids();
    void _build_ship();
    void _build_simple_hull(eng::Node3D& hull);
    void _take_light_masks();
    void _give_back_light_masks();
    void _make_streaks();
    eng::CanvasLayer* _screen_layer();
    float _key_axis(int negative_scancode, int positive_scancode) const;

    double _journey_remaining() const;
    void _turn_to(const eng::Mat3& want, float t);
    eng::Task<void> _touchdown();
    void _back_on_ground();
    // --- shared ship (flight_replica.cpp) ---
    // The host of a shared ship whose passengers have not all reported ready to land.
    bool _waits_for_crew() const;
    // On the host of a shared ship: the crew aboard land with it.
    void _land_crew();
    void _replica_step(double dt);
    void _replica_readiness(double dt, SharedShip& shared);
    bool _replica_placed = false;
    bool _ready_sent = false;
    void _ask_for_anomalies();
    bool _anomaly_undiscovered(int i) const;
    void _link_universe();
    void _build_hud();
    void _build_touch_buttons();
    void _build_radar();
    void _update_radar();
    void _update_touch_buttons();
    void _blip_set(const std::string& key, const eng::Vec3& p, const eng::Color& colour, float radius,
                   float far = 450000.0f);
    void _marker(eng::CanvasItem& c, const std::shared_ptr<eng::Font>& font, const eng::Vec3& p,
                 const std::string& label, const eng::Color& colour, bool arrow = true, float k = 1.0f);
    // The display's layers, drawn by draw_hud in this order.
    struct HudFrame;
    void _draw_speed_lines(const HudFrame& f) const;
    void _draw_reentry(const HudFrame& f) const;
    void _draw_reticle(const HudFrame& f) const;
    void _draw_velocity_marker(const HudFrame& f) const;
    void _draw_target(const HudFrame& f);
    void _draw_destinations(const HudFrame& f);
    void _draw_jump_banner(const HudFrame& f) const;
    void _draw_aimed(const HudFrame& f) const;
    void _draw_lines(const HudFrame& f);
    void _draw_anomalies(const HudFrame& f);
    void _draw_scan_bar(const HudFrame& f) const;
    void _draw_message(const HudFrame& f) const;
    void _draw_hit_flash(const HudFrame& f) const;
    bool _hosted = false;
    eng::Rng _shake_rng{0x5eed};

    std::vector<std::pair<eng::Ref<eng::DirectionalLight3D>, unsigned>> _saved_masks;
};

}  // namespace tv
