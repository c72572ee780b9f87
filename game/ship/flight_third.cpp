// The third-person mode of the flight ("COSMOS" on its lever), the cockpit and chase views, and
// the camera effects of speed and re-entry.
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "engine/ui/canvas_item.h"
#include "game/player/player_input.h"
#include "game/ship/cosmos.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/pilot_lever.h"

namespace tv {

// The result is in the flight's own space, so callers multiply it by global_transform(). The eye
// sits 4.5 above and 17 behind the ship and looks at a point 1.5 above and 40 ahead: a drop of 3
// over 57, about 3 degrees. The up vector is the ship's, so the view rolls with it.
eng::Transform3D Flight::chase_placement() const {
    const eng::Transform3D t = ship->transform();
    eng::Transform3D at(t.basis, t.xform({0.0f, 4.5f, 17.0f}));
    return at.looking_at(t.xform({0.0f, 1.5f, -40.0f}), eng::safe_normalize(t.basis[1]));
}

void Flight::_set_view(bool chase_view) {
    chase = chase_view;
    if (model) model->set_visible(chase);
    // Once the camera is top-level its position is in world space and _effects places it; writing
    // a ship-relative offset then would throw it near the world's origin.
    if (cam && !cam->top_level()) cam->set_position(chase ? CHASE_CAM : COCKPIT_CAM);
}

// Can be called again: the lever, the streaks and the camera's detachment are each made once. The
// view and the throttle are set anew each time.
void Flight::enable_chase() {
    third = true;
    _set_view(true);
    set_screen_hud(true);
    if (cam && !cam->top_level()) {
        cam->set_top_level(true);
        // Placed at once, as _effects eases the rotation from whatever the camera holds and would
        // otherwise swing in from its old local basis.
        cam->set_transform(global_transform() * chase_placement());
    }
    if (!lever) {
        auto made = std::make_unique<PilotLever>();
        made->mode = "COSMOS";
        // The lever writes the throttle directly instead of through set_throttle, which would
        // write the value back into the lever.
        made->changed.connect(this, [this](float v) { throttle = v; });
        if (touch_pad) {
            // The touch buttons hold the right edge: the lever stands just left of their column.
            made->set_offset(eng::SIDE_RIGHT, -TOUCH_COLUMN - 16.0f);
            made->set_offset(eng::SIDE_LEFT, -TOUCH_COLUMN - 16.0f - PilotLever::WIDTH);
        }
        lever = made.get();
        _screen_layer()->add_child(std::move(made));
    }
    // Comes after the lever is made, so that the handle shows the value. Without a given start the
    // throttle follows from the present speed by a square root: a quarter of CRUISE_SPEED gives
    // 0.5.
    set_throttle(has_start ? start_throttle : std::clamp(std::sqrt(speed() / CRUISE_SPEED), 0.0f, 1.0f));
    if (!streaks) _make_streaks();
}

void Flight::_make_streaks() {
    auto s = std::make_unique<eng::CPUParticles3D>("Streaks");
    s->amount = 140;
    s->lifetime = 0.6;
    // Streaks already released stay in world space and do not turn with the ship. They start 90
    // ahead and run along +z, towards the tail; _effects switches them on.
    s->local_coords = false;
    s->emission_shape = eng::CPUParticles3D::EmissionShape::Box;
    s->emission_box_extents = {40.0f, 25.0f, 10.0f};
    s->set_position({0.0f, 0.0f, -90.0f});
    s->direction = {0.0f, 0.0f, 1.0f};
    s->spread = 0.0f;
    s->gravity = eng::Vec3(0.0f);
    s->color = {0.8f, 0.95f, 1.0f, 0.5f};
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->unshaded = true;
    mat->vertex_color = true;
    mat->transparency = eng::Transparency::Alpha;
    mat->cast_shadow = false;
    s->mesh = eng::box_mesh({0.08f, 0.08f, 9.0f});
    s->mesh->surfaces()[0].material = mat;
    s->layers = Cosmos::LAYER;
    s->cast_shadow = false;
    s->set_emitting(false);
    streaks = s.get();
    ship->add_child(std::move(s));
}

// Made on first use and kept by the flight's tree, so later callers share one layer.
eng::CanvasLayer* Flight::_screen_layer() {
    if (!hud_layer) {
        auto layer = std::make_unique<eng::CanvasLayer>("FlightLayer");
        layer->layer = HUD_LAYER;
        hud_layer = layer.get();
        add_child(std::move(layer));
    }
    return hud_layer;
}

// Clamps to 0..1 and copies the result to the lever when there is one, so the handle also follows
// the touch buttons and the X key.
void Flight::set_throttle(float t) {
    throttle = std::clamp(t, 0.0f, 1.0f);
    if (lever) {
        lever->value = throttle;
        lever->queue_redraw();
    }
}

// Mouse movement rolls and pitches; yaw comes from the keys in _third_drive. 100 units sideways
// roll by 0.26 rad, about 15 degrees. Any call drops the course lock and restarts the wait in
// _third_assist.
void Flight::third_steer(const eng::Vec2& rel) {
    _roll(0.0026f * rel.x);
    _pitch(0.0022f * rel.y);
    steer_timer = 0.0;
    course_lock = false;
}

void Flight::_third_assist(double dt) {
    steer_timer += dt;
    if (!has_destination()) return;
    const eng::Vec3 to = dest_dir();
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    const float off = std::acos(std::clamp(glm::dot(nose(), to), -1.0f, 1.0f));
    if (!course_lock && steer_timer > 1.2 && off < eng::deg_to_rad(5.0f)) {
        course_lock = true;
        say("Cap verrouillé sur la destination.");
    }
    // Closes a share of the remaining angle each frame, 0.02 at 60 frames a second, and rests
    // within 0.002 rad of the target.
    if (course_lock && steer_timer > 0.4 && off > 0.002f) _slerp_toward(to, std::min(1.0f, 1.2f * float(dt)));
}

void Flight::_third_drive(double dt_in) {
    const float dt = float(dt_in);
    const eng::Input& in = eng::Input::get();
    const eng::GameplayInput play = in.gameplay();
    if (btn_thrust) set_throttle(throttle + 0.6f * dt);
    // Handled after the thrust button, so braking wins when both are held.
    if (btn_brake || in.is_physical_key_pressed(SDL_SCANCODE_X)) set_throttle(0.0f);
    float vertical = std::clamp(play.get_axis("move_back", "move_forward") + _key_axis(SDL_SCANCODE_LCTRL, SDL_SCANCODE_SPACE),
                                -1.0f, 1.0f);
    _yaw(-0.85f * play.get_axis("move_left", "move_right") * dt);
    float v = throttle_speed(throttle);
    if (_cruise_blocked()) v = std::min(v, BOOST_SPEED);
    // Must precede the speed cap below, and _effects uses it later for the shake. As heat goes
    // from 0 to 1 the cap slides from MAX_SPEED to ENTRY_SPEED.
    heat = reentry_level();
    if (heat > 0.0f) v = std::min(v, glm::mix(MAX_SPEED, ENTRY_SPEED, heat));
    // Judged after the caps, so a blocked cruise is not reported as cruising.
    cruise = v > BOOST_SPEED;
    energy = 100.0f;
    stalled = false;
    eng::Vec3 want = nose() * v + eng::safe_normalize(ship->basis()[1]) * vertical * 60.0f;
    eng::Vec3 diff = want - velocity;
    // The allowed change grows with speed, so high speeds do not take long to reach or shed: at
    // 1000 it is 1350 per second, unless ACCEL is larger.
    float step = std::max(ACCEL, 1.2f * speed() + 150.0f) * dt;
    // A zero difference takes the first branch, so the division never meets a zero length.
    velocity = glm::length(diff) <= step ? want : velocity + diff * (step / glm::length(diff));
}

void Flight::_effects(double dt_in) {
    const float dt = float(dt_in);
    effect_clock += dt;
    float target = std::clamp((speed() - MAX_SPEED) / (CRUISE_SPEED - MAX_SPEED), 0.0f, 1.0f);
    // The effect moves by at most 1.5 per second, two thirds of a second for the full swing.
    // During a warp it is left as it stands.
    if (!warp) speed_fx += std::clamp(target - speed_fx, -1.5f * dt, 1.5f * dt);
    if (!cam) return;
    cam->fov = glm::mix(75.0f, 100.0f, speed_fx);
    if (third) {
        const eng::Transform3D want = global_transform() * chase_placement();
        eng::Quat from = eng::quat_from_basis(cam->basis()), to = eng::quat_from_basis(want.basis);
        float k = 1.0f - std::exp(-5.0f * dt);
        // The position is taken exactly while the rotation lags, so the ship swings in the picture
        // but keeps its distance. The exponential makes the lag independent of the frame rate; at
        // 60 frames a second k is about 0.08.
        cam->set_transform({glm::mat3_cast(eng::quat_slerp(from, to, k)), want.origin});
        // Replaces the cockpit value set above. The square root widens the view early: a quarter
        // of CRUISE_SPEED already gives 90 degrees.
        cam->fov = glm::mix(72.0f, 108.0f, std::sqrt(std::clamp(speed() / CRUISE_SPEED, 0.0f, 1.0f)));
        if (streaks) {
            bool on = speed() > 300.0f && !descent;
            if (streaks->emitting() != on) streaks->set_emitting(on);
            streaks->direction = {0.0f, 0.0f, 1.0f};
            streaks->initial_velocity_min = 150.0f + 0.15f * speed();
            streaks->initial_velocity_max = 250.0f + 0.2f * speed();
        }
        if (flame)
            flame->set_power(0.15f + 0.6f * std::clamp(speed() / MAX_SPEED, 0.0f, 1.0f) + 0.75f * speed_fx);
    }
    // With no heat or no speed k is 0, which also brings the offsets back to zero. The cabin's
    // windows copy both offsets in LiveWindow::_flight_view.
    const float k = heat * std::clamp(speed() / 200.0f, 0.0f, 1.0f);
    cam->h_offset = _shake_rng.randf_range(-1.0f, 1.0f) * SHAKE * k;
    cam->v_offset = _shake_rng.randf_range(-1.0f, 1.0f) * SHAKE * k;
}

}  // namespace tv
