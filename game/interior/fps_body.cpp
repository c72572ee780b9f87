/*
 * Runs the first-person walker on two angles, yaw and pitch, which input changes and _apply_view
 * writes to the body and the camera. Each physics step turns the move vector by yaw, eases the
 * velocity towards it and slides the body. The room's grab_id switches the mode: while it is set,
 * input goes to the room's control and interacting releases it. Otherwise the prompt and the
 * interaction both ask nearest_usable, so what is shown is what gets used. The room's busy flag
 * silences both during fades.
 */
#include "game/interior/fps_body.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/shape.h"
#include "engine/render/environment.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/interior/interior.h"
#include "game/player/player_input.h"

namespace tv {

namespace {

// Moves x and z separately by at most step and leaves y alone, because gravity is handled by the
// caller. The min and max stop at the target, so it never overshoots: from 3.4 towards 3.6 with
// step 0.5 gives 3.6.
eng::Vec3 move_toward(eng::Vec3 v, const eng::Vec3& target, float step) {
    auto approach = [step](float a, float b) -> float { return a < b ? std::min(b, a + step) : std::max(b, a - step); };
    v.x = approach(v.x, target.x);
    v.z = approach(v.z, target.z);
    return v;
}

}  // namespace

FpsBody::FpsBody(Interior* room) : eng::CharacterBody3D("FpsBody"), interior(room) {
    // The capsule is raised by half its height, 0.85, so the body's origin lies at the feet. Spawn
    // points, the distance to usables and the eye height all count from there.
    auto shape = std::make_unique<eng::CollisionShape3D>(eng::Shape3D::capsule(RADIUS, HEIGHT), "Shape");
    shape->set_position({0.0f, HEIGHT * 0.5f, 0.0f});
    add_child(std::move(shape));
    input = add_new_child<PlayerInput>();
    auto cam = std::make_unique<eng::Camera3D>("Camera");
    cam->fov = 75.0f;
    cam->near = 0.05f;
    cam->far = 80.0f;
    cam->set_position({0.0f, EYE, 0.0f});
    auto env = std::make_shared<eng::Environment>();
    env->background = eng::Background::Color;
    env->background_color = {0.02f, 0.03f, 0.07f, 1.0f};
    env->ambient_light_color = {0.25f, 0.4f, 0.62f, 1.0f};
    env->ambient_light_energy = 0.55f;
    env->glow_enabled = true;
    cam->environment = env;
    camera = static_cast<eng::Camera3D*>(add_child(std::move(cam)));
}

void FpsBody::activate() {
    enabled = true;
    if (camera) camera->make_current();
    set_physics_process(true);
    _apply_view();
}

void FpsBody::_apply_view() {
    // Yaw turns the whole body and pitch only the camera, so looking up or down does not tilt the
    // capsule.
    set_rotation({0.0f, yaw, 0.0f});
    if (camera) camera->set_rotation({pitch, 0.0f, 0.0f});
}

void FpsBody::physics_process(double dt) {
    if (!enabled) return;
    const float delta = float(dt);
    const bool holding = interior && !interior->grab_id.empty();
    // Holding a control only zeroes the wish direction; the step still runs, so the body brakes
    // and gravity goes on.
    const eng::Vec2 mv = holding || !input ? eng::Vec2(0.0f) : input->move_vector();
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Rotates the input by yaw. At yaw 0, mv (0, -1) gives -Z; at a quarter turn (c = 0, s = 1) it
    // gives -X, which matches the camera's view.
    const eng::Vec3 dir(mv.x * c + mv.y * s, 0.0f, -mv.x * s + mv.y * c);
    velocity = move_toward(velocity, dir * WALK, ACCEL * delta);
    // On the floor a small constant downward speed keeps the body in contact, so fall speed does
    // not build up; in the air it grows by FALL each second.
    velocity.y = is_on_floor() ? -2.0f : velocity.y - FALL * delta;
    move_and_slide(dt);
    _apply_view();
}

void FpsBody::process(double) {
    if (enabled && interior) Interior::update_mouse(dynamic_cast<const WorldHost*>(interior->world));
}

void FpsBody::input_event(eng::InputEvent& ev) {
    if (!enabled || !interior) return;
    const bool captured = eng::Input::get().mouse_mode() == eng::Input::MouseMode::Captured;
    if (!interior->grab_id.empty()) {
        // While a control is held, the early return keeps the same motion from also turning the
        // view. The wheel is reduced to its direction, one step per event.
        if (ev.type == eng::InputEvent::Type::MouseMotion && captured) interior->grab_motion({ev.dx, ev.dy});
        if (ev.type == eng::InputEvent::Type::MouseWheel && ev.wheel != 0.0f) interior->grab_wheel(ev.wheel > 0 ? 1 : -1);
        return;
    }
    if (ev.type == eng::InputEvent::Type::MouseMotion && captured) {
        yaw -= ev.dx * SENS;
        pitch = std::clamp(pitch - ev.dy * SENS, -PITCH_LIMIT, PITCH_LIMIT);
        _apply_view();
    }
}

// Returns true when the held control took the drag, false when the caller may use it otherwise. A
// drag of 10 is passed on as 6.
bool FpsBody::grab_drag(eng::Vec2 motion) {
    if (!interior || interior->grab_id.empty()) return false;
    interior->grab_motion(motion * GRAB_DRAG);
    return true;
}

const Usable* FpsBody::nearest_usable() const {
    if (!interior) return nullptr;
    if (interior->aim_mode) return aimed_usable();
    const eng::Vec3 feet = global_position();
    const eng::Vec3 origin = interior->global_position();
    const Usable* best = nullptr;
    float best_d = 0.0f;
    for (const Usable& u : interior->usables) {
        const float d = glm::length(origin + u.pos - feet);
        // The limit is exclusive, and on equal distances the earlier usable in the list stays
        // chosen. The result points into the room's list and is valid only until that list
        // changes.
        if (d >= u.radius) continue;
        if (!best || d < best_d) {
            best = &u;
            best_d = d;
        }
    }
    return best;
}

// Points are spheres tested against the line of sight within REACH; surfaces report their own
// distance. An aim centre 2 m ahead and 0.2 m off the line is hit with aim_r 0.25.
const Usable* FpsBody::aimed_usable() const {
    if (!interior || !camera) return nullptr;
    const eng::Vec3 origin = camera->global_position();
    const eng::Vec3 dir = -glm::normalize(camera->global_transform().basis[2]);
    const eng::Vec3 room = interior->global_position();
    const Usable* surface = nullptr;
    const Usable* point = nullptr;
    float best_surface = 0.0f, best_point = 0.0f;
    for (const Usable& u : interior->usables) {
        if (u.hit) {
            const float t = u.hit(origin, dir);
            if (t >= 0.0f && (!surface || t < best_surface)) {
                surface = &u;
                best_surface = t;
            }
            continue;
        }
        if (!u.aimable()) continue;
        const eng::Vec3 c = room + u.aim;
        const float t = glm::dot(c - origin, dir);
        if (t < 0.0f || t > REACH || (point && t >= best_point)) continue;
        if (glm::length(c - (origin + dir * t)) <= u.aim_r) {
            point = &u;
            best_point = t;
        }
    }
    // A point wins even over a nearer surface, so a button set on or behind a panel's surface can
    // still be picked.
    return point ? point : surface;
}

std::string FpsBody::prompt_fps() const {
    if (!enabled || !interior || interior->busy) return "";
    if (!interior->grab_id.empty()) return interior->grab_prompt();
    const Usable* u = nearest_usable();
    return u ? u->label : "";
}

void FpsBody::interact_fps() {
    if (!enabled || !interior || interior->busy) return;
    if (!interior->grab_id.empty()) {
        interior->grab_release();
        return;
    }
    const Usable* u = nearest_usable();
    if (u) {
        auto cb = u->cb;  // the callback may change the list
        if (cb) cb();
        return;
    }
    // Aim mode stays silent on a miss; only the choice by proximity tells the player that nothing
    // is in range.
    if (!interior->aim_mode)
        if (auto* gm = GameManager::get()) gm->toast("Rien à utiliser ici.", "info");
}

void FpsBody::look_at_point(const eng::Vec3& p) {
    const eng::Vec3 d = p - (global_position() + eng::Vec3(0.0f, EYE, 0.0f));
    // Inverse of the walking direction: yaw 0 faces -Z, so a point straight along -X gives
    // atan2(1, 0), a quarter turn. Pitch is measured from eye height and clamped like mouse input.
    yaw = std::atan2(-d.x, -d.z);
    pitch = std::clamp(float(std::atan2(d.y, std::hypot(d.x, d.z))), -PITCH_LIMIT, PITCH_LIMIT);
    _apply_view();
}

}  // namespace tv
