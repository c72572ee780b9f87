// Hover flight over the planet: the step that integrates it, starting and ending it, the climb
// into space, the dust under the ship, its flame and the forward lever.
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "game/core/game_manager.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/player/player_input.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/pilot_lever.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Integrates the parked ship's flight over the planet. Each frame _hover_step turns stick and
// mouse into a smoothed collective and tilt, those into acceleration, velocity and position, and
// settles contact with the terrain. toggle_hover starts a hover from rest, and on a later press
// stops it or asks for an assisted landing, which the step then flies itself. Above SPACE_ALT the
// step hands attitude, velocity and height to space flight. Flame and lever are updated after the
// step, from the state it leaves.
constexpr eng::Vec3 UP{0.0f, 1.0f, 0.0f};
constexpr float REST_SPEED = 1.5f;   // m/s: below it, a ship on the ground may stop hovering
constexpr float DUST_BELOW = 14.0f;  // m above the ground under which the engines raise dust
constexpr float TOUCH_CYCLIC = 900.0f;  // px/s of cyclic at full touch stick

// The fraction of the way an exponential approach at rate k covers in dt.
float approach(float k, float dt) { return 1.0f - std::exp(-k * dt); }

eng::Vec3 move_toward(const eng::Vec3& v, const eng::Vec3& target, float step) {
    const eng::Vec3 d = target - v;
    const float len = glm::length(d);
    return len <= step ? target : v + d * (step / len);
}

eng::Vec3 heading_dir(float yaw) { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }

}  // namespace

eng::Vec2 ShipThird::_stick(double dt) {
    if (_scripted()) return test_input;
    const eng::Input& in = eng::Input::get();
    FpsBody* walker = si ? si->body.get() : nullptr;
    PlayerInput* input = walker ? walker->input : nullptr;
    const eng::Vec2 m = input ? input->move_vector() : eng::Vec2(0.0f);
    const float raise = (in.is_physical_key_pressed(SDL_SCANCODE_SPACE) ? 1.0f : 0.0f) -
                        (in.is_physical_key_pressed(SDL_SCANCODE_LCTRL) ? 1.0f : 0.0f);
    // The touch stick is fed in as mouse pixels and takes the same path to the tilt: full
    // deflection adds 900 / 60 = 15 px in a 1/60 s frame. This has to happen before the step reads
    // and clears _mouse.
    if (input && glm::length(input->touch_move) > PlayerInput::TOUCH_MOVE_THRESHOLD)
        _mouse += input->touch_move * TOUCH_CYCLIC * float(dt);
    return {std::clamp(-m.y + raise, -1.0f, 1.0f), -m.x};
}

void ShipThird::_hover_step(Ship& ship, double dt_in) {
    const float dt = float(dt_in);
    eng::Vec2 stick = _stick(dt_in);
    if (_landing) {
        // The landing replaces the player's stick. At -0.45 the lift is 0.595 of the weight, and
        // drag settles a level ship's fall near 3.97 / 0.6 = 6.6 m/s. Once down, -1 brings the
        // collective under the 0.05 that cuts the lift.
        stick = {on_ground ? -1.0f : -0.45f, 0.0f};
        att_t = move_toward(att_t, eng::Vec3(0.0f), 0.8f * dt);
    }
    coll += (stick.x - coll) * approach(2.2f, dt);
    if (glm::length(_mouse) > 0.5f) {
        // Mouse motion moves the target, not the attitude itself: 100 px change it by 0.28 rad.
        // Negative y raises att_t.x, which tips the ship's up axis towards its nose and so drives
        // it forward.
        att_t.x = std::clamp(att_t.x - _mouse.y * CYCLIC, -MAX_TILT, MAX_TILT);
        att_t.z = std::clamp(att_t.z + _mouse.x * CYCLIC, -MAX_TILT, MAX_TILT);
        _calm = 0.0;
    } else {
        _calm += dt_in;
        // After a quarter second without cyclic the target levels out; from 0.55 rad on one axis
        // that takes about 1.6 s.
        if (_calm > 0.25) att_t = move_toward(att_t, eng::Vec3(0.0f), 0.35f * dt);
    }
    _mouse = eng::Vec2(0.0f);
    att += (att_t - att) * approach(2.4f, dt);
    _yaw_rate += (0.85f * stick.y - _yaw_rate) * approach(1.8f, dt);
    yaw += _yaw_rate * dt;

    // Yaw is outermost, so pitch and roll tilt the ship about its own heading and not about the
    // world's axes.
    const eng::Mat3 b = eng::basis_from_axis_angle(UP, yaw) * eng::basis_from_axis_angle({1, 0, 0}, att.x) *
                        eng::basis_from_axis_angle({0, 0, 1}, att.z);
    eng::Transform3D t = ship.global_transform();
    t.basis = b;
    ship.set_global_transform(t);

    // Neutral collective just carries a level ship; full collective gives 1.9 times its weight. On
    // the ground the lift is cut below 0.05, otherwise a tilted ship at idle would be pushed
    // sideways.
    const float lift = (on_ground && coll < 0.05f) ? 0.0f : GRAV * (1.0f + 0.9f * coll);
    eng::Vec3 a = b[1] * lift + eng::Vec3(0.0f, -GRAV, 0.0f) - eng::Vec3(DRAG_H * hv.x, DRAG_V * hv.y, DRAG_H * hv.z);
    // The push follows the horizontal heading whatever the tilt; against DRAG_H alone it levels
    // off near 9 / 0.11 = 82 m/s.
    if (PilotLever* l = lever.get(); l && !l->locked) a += heading_dir(yaw) * (l->value * LEVER_PUSH);
    hv += a * dt;
    eng::Vec3 q = t.origin + hv * dt;

    World* w = _world();
    const float g = w ? w->height_at(q.x, q.z) : 0.0f;
    // Contact removes only downward speed, so a rising collective can still lift the ship off. The
    // friction halves the sliding speed about every 0.12 s.
    if (q.y <= g) {
        q.y = g;
        if (hv.y < 0.0f) hv.y = 0.0f;
        const float rub = std::exp(-6.0f * dt);
        hv.x *= rub;
        hv.z *= rub;
        on_ground = true;
        if (coll < 0.05f) att_t = move_toward(att_t, eng::Vec3(0.0f), 1.5f * dt);
    } else {
        on_ground = q.y - g < 0.05f;
    }
    hover_h = q.y - g;
    // Leaves before the new position is written: go_space() has ended the hover, so neither the
    // player nor the dust is moved any further by this step.
    if (hover_h > SPACE_ALT && !(si && si->in_shared_ship())) {
        go_space();
        return;
    }
    ship.set_global_position(q);
    if (w) _carry_player(*w, {q.x, g, q.z});
    _place_dust({q.x, g, q.z}, hover_h < DUST_BELOW && (coll > 0.0f || !on_ground));
    if (_landing && _resting()) _end_hover();
}

// The hidden player goes along with the ship, so that the planet streams its terrain around it.
void ShipThird::_carry_player(World& w, const eng::Vec3& ground) {
    if (PlayerController* player = w.player.get()) player->set_global_position(ground + eng::Vec3(0.0f, 1.0f, 0.0f));
}

// Boarded far from where the player walked (the way back to the cockpit works from anywhere),
// the ship would stand in fog over no ground until the hover moved the player: the player is
// carried to it at once and the ground under it built before the view shows.
void ShipThird::_ground_around(Ship& ship) {
    World* w = _world();
    if (!w) return;
    const eng::Vec3 at = ship.global_position();
    _carry_player(*w, {at.x, w->height_at(at.x, at.z), at.z});
    ChunkManager* chunks = w->chunks;
    if (!chunks) return;
    const auto [cx, cz] = Terrain::chunk_of(at.x, at.z);
    const ChunkManager::Chunk* under = chunks->find_chunk(cx, cz);
    if (!under || !under->done()) chunks->load_around(at, 1);
}

bool ShipThird::_resting() const { return on_ground && glm::length(hv) < REST_SPEED; }

void ShipThird::_end_hover() {
    hover = false;
    _landing = false;
    // A non-finite place stops the dust without moving the emitter, or making one if there is none
    // yet.
    _place_dust(eng::Vec3(NONE), false);
    if (si) si->set_exit_point();
}

eng::Task<void> ShipThird::toggle_hover() {
    if (hover) {
        // In the air the press only sets the flag, and pressing again changes nothing until the
        // ship rests.
        if (_resting())
            _end_hover();
        else
            _landing = true;
        co_return;
    }
    if (!si) co_return;
    if (si->in_shared_ship()) {
        if (auto* gm = GameManager::get())
            gm->toast("En session, le vol planétaire n'est pas encore partagé : décollez vers l'espace (Espace).", "info");
        co_return;
    }
    if (si->phase != "ground" || si->engines_starting() || si->flight.get()) co_return;
    if (!si->engines) {
        // The cabin may be gone when the engine start returns, and this view, its child, with it.
        // The local handle is tested first, so that si is not read in that case.
        eng::Ref<ShipInterior> cabin_alive = si;
        co_await si->init_engines();
        if (!cabin_alive.get() || !si->engines) co_return;
    }
    hover = true;
    hv = att = att_t = eng::Vec3(0.0f);
    coll = 0.0f;
    on_ground = true;
    if (Ship* ship = _ship()) {
        // While parked, yaw belonged to the orbit camera. Without taking it from the ship's nose
        // here, the first step would swing the ship round to the camera's heading.
        const eng::Vec3 nose = ship->global_transform().basis[2];
        yaw = std::atan2(nose.x, nose.z);
    }
}

eng::Task<void> ShipThird::launch() {
    if (si && si->in_shared_ship()) {
        _shared_console();
        co_return;
    }
    // During a hover toggle_hover() would begin the landing, so a launch then does nothing.
    if (!hover) co_await toggle_hover();
}

void ShipThird::go_space() {
    // Cleared before the guards below, so the hover ends even when no take-off follows.
    hover = false;
    _landing = false;
    _place_dust(eng::Vec3(NONE), false);
    Ship* ship = _ship();
    if (!si || !ship || si->phase != "ground" || si->flight.get()) return;
    _flash_veil();
    const PilotLever* l = lever.get();
    si->takeoff_seamless(eng::orthonormalized(ship->global_transform().basis), hv, hover_h, l ? l->value : 0.0f);
    if (Flight* flight = si->flight.get()) {
        flight->enable_chase();
        if (flight->cam) flight->cam->make_current();
    }
}

// --- dust, flame, lever ---

void ShipThird::_place_dust(const eng::Vec3& at, bool on) {
    eng::CPUParticles3D* d = _dust.get();
    World* w = _world();
    if (!d && std::isfinite(at.x) && w) {
        auto made = std::make_unique<eng::CPUParticles3D>("HoverDust");
        made->amount = 60;
        made->lifetime = 1.2;
        made->local_coords = false;
        made->emission_shape = eng::CPUParticles3D::EmissionShape::Ring;
        made->emission_ring_axis = UP;
        made->emission_ring_radius = 3.0f;
        made->emission_ring_inner_radius = 1.0f;
        made->emission_ring_height = 0.2f;
        made->direction = {0.0f, 0.3f, 0.0f};
        made->spread = 180.0f;
        made->initial_velocity_min = 4.0f;
        made->initial_velocity_max = 9.0f;
        made->gravity = {0.0f, -1.5f, 0.0f};
        made->scale_amount_min = 0.6f;
        made->scale_amount_max = 1.6f;
        made->color = {0.62f, 0.55f, 0.45f, 0.35f};
        auto mat = std::make_shared<eng::StandardMaterial>();
        mat->unshaded = true;
        mat->vertex_color = true;
        mat->transparency = eng::Transparency::Alpha;
        mat->cast_shadow = false;
        made->mesh = eng::sphere_mesh(0.5f, 1.0f, 6, 3);
        made->mesh->surfaces()[0].material = mat;
        made->cast_shadow = false;
        made->set_emitting(false);
        d = static_cast<eng::CPUParticles3D*>(w->add_child(std::move(made)));
        _dust = d;
    }
    if (!d) return;
    if (std::isfinite(at.x)) d->set_global_position(at);
    if (d->emitting() != on) d->set_emitting(on);
}

void ShipThird::_update_flame(Ship& ship) {
    EngineFlame* flame = ship.flame();
    if (hover) {
        const PilotLever* l = lever.get();
        const float push = l && !l->locked ? 0.6f * l->value : 0.0f;
        if (flame) {
            flame->show();
            // Idle gives 0.15, full collective 0.75, and full collective with full lever 1.35; a
            // negative collective takes nothing away.
            flame->set_power(0.15f + 0.6f * std::max(coll, 0.0f) + push);
        }
        // Remembers that the hover lit the flame, so that it is put out once when the hover ends
        // and not hidden again on every parked frame.
        _flame_on = true;
    } else if (_flame_on) {
        if (flame) flame->hide();
        _flame_on = false;
    }
}

void ShipThird::_update_lever() {
    PilotLever* l = lever.get();
    if (!l) return;
    l->set_visible(hover);
    const bool low = hover_h < LEVER_ALT;
    l->set_locked(low, low ? eng::format("> %d m", int(LEVER_ALT)) : "");
}

}  // namespace tv
