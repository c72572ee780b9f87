#pragma once
// LiveWindow: what a window of the real ship would show, for a cabin built far under the planet.
// It owns an off-screen view with its own camera and window sky; every frame the camera stands on
// the parked ship in the planet scene (rising with the take-off lift, shaking as it climbs) and
// looks along the nose, turned by yaw_off for the side and rear panes. The cabin lays the view's
// picture on its glass. In flight the camera rides the flight's camera instead (its placement,
// field of view and image offsets), turns a little towards a nearby planet so that its limb
// stays in the window, and sees only the space layer. A window given the cabin's outside view
// draws nothing on the ground: its panes read that view's faces at its angle instead.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/ui/gui.h"

namespace tv {

class Interior;
class OutsideView;
struct SkyInfo;

class LiveWindow : public eng::Node {
public:
    static constexpr float FOV = 60.0f;
    static constexpr float LIFT_TOP = 260.0f;  // m of lift at the end of the take-off
    static constexpr float SHAKE_FULL = 40.0f; // m of lift from which the shake is full
    static constexpr float SHAKE = 0.06f;      // m
    static inline const eng::IVec2 DEFAULT_SIZE{1920, 666}, DEFAULT_SIZE_TOUCH{1280, 444};
    // The sun of the window sky on the ground: higher than the one of space.
    static inline const eng::Vec3 GROUND_SUN{-0.55f, 0.45f, 0.64f};
    static constexpr float LIMB_MARGIN_DEG = 8.0f;  // the limb is brought this near the view's centre
    static constexpr float MAX_TILT_DEG = 55.0f;

    LiveWindow();

    eng::Ref<Interior> interior;
    eng::SubViewport* viewport = nullptr;
    eng::GuiView* ui = nullptr;  // the interface drawn over the picture (the flight display)
    eng::Camera3D* cam = nullptr;
    std::shared_ptr<eng::Environment> env;
    std::shared_ptr<eng::ShaderMaterial> sky_mat;
    float lift = 0.0f;
    eng::Variant params = {{"atm", 1.0}, {"stars", 0.0}, {"day", 1.0}, {"alt", 0.0}};
    float yaw_off = 0.0f;
    eng::IVec2 size{0, 0};  // (0, 0): the default size
    // The share of size the 3D is drawn at, then scaled up into the picture. From the cockpit a
    // pane spans about half as many screen pixels as its picture has.
    float resolution_scale = 0.5f;
    eng::Vec3 ground_off{0.0f, 2.4f, -2.5f};
    // While the camera stands still, the picture is drawn on one frame in cadence (at this phase:
    // the panes take turns); only the scene's own motion changes it then. Every frame while the
    // camera moves (the lift, a flight).
    int cadence = 1, phase = 0;
    eng::Ref<LiveWindow> master;
    // On the ground, the faces this window's picture is taken from (none: it draws the planet).
    eng::Ref<OutsideView> outside;

    // Builds the view for the cabin, once it stands under the planet scene.
    void setup(Interior& owner);
    std::shared_ptr<eng::Texture> texture() const;
    // A window's environment around that sky: its ambient light, glow and tone mapping.
    static std::shared_ptr<eng::Environment> environment(std::shared_ptr<eng::ShaderMaterial> sky);
    // An unlit material showing the picture, or a horizontal slice of it (on the ground, with an
    // outside view, the faces at this window's angle).
    std::shared_ptr<eng::Material> make_material(float uv_x_scale = 1.0f, float uv_x_offset = 0.0f);
    // A flight is current and has its camera.
    bool in_flight() const;
    // The lift from 0 to LIFT_TOP over duration seconds, easing in.
    void lift_off(double duration);
    // Back to the ground view at once (the flight begins or is released).
    void stop_lift();
    // How much the window shows: the lit sky or the stars.
    float content() const;
    // Turns the off-screen rendering on or off (nobody sees a raised ramp's window).
    void set_rendering(bool on);
    // From now on the panes made afterwards read view's faces on the ground (the window stands at
    // their spot).
    void take_outside(OutsideView& view);
    // Whether its owner lets it render (set_rendering).
    bool rendering() const { return _rendering; }
    // The last picture its panes show straight ahead: the outside view's face ahead of it while
    // they read the faces, else its own view's (rows from the top).
    eng::Image picture() const;
    // True while the panes read the outside view's faces and the window draws nothing.
    bool reads_faces() const { return _reading_faces; }

    void process(double dt) override;

private:
    friend struct AccessKey;
    void _ground_view();
    void _flight_view();
    void _side_turn();
    // Turns the camera towards the nearer planet, fully within 3 radii of its centre, not at all
    // from 8 radii on.
    void _planet_tilt(const SkyInfo& sky, const eng::Vec3& ship_pos);
    // The sky's parameters from where the camera stands; the horizon sinks as the view rises.
    void _set_sky(const eng::Vec3& up, float altitude, float radius, float atm, const eng::Vec3& colour, float day,
                  const eng::Vec3& sun);
    float _daylight() const;
    eng::Vec3 _planet_colour() const;

    double _time = 0.0;
    // Where the camera stood and how wide it saw on the frame before.
    eng::Transform3D _last_view;
    float _last_fov = 0.0f;
    void _follow_cadence();
    // The panes on the outside view's faces (the window's view resting), or on its own picture.
    void _read_faces(bool on);
    void _apply_update_mode();
    std::vector<std::shared_ptr<eng::ShaderMaterial>> _panes;  // made on the outside view
    bool _reading_faces = false, _rendering = true;
    void _step_lift(double dt);
    double _lift_elapsed = 0.0, _lift_duration = 0.0;  // duration 0: no lift under way
};

}  // namespace tv
