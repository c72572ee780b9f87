// The outside view's life and modes: made with the cabin, outside or in the cabin, the frame's
// order, and the keys and mouse it takes before the HUD sees them.
#include "game/ship/ship_third.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include "engine/core/input_event.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/label.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/interior/fps_body.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/pilot_lever.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/ui/ui_theme.h"
#include "game/world/world.h"

namespace tv {

namespace {

// The heading of a node whose nose is its +z: R(up, yaw)·(0, 0, 1) is that nose.
float heading_of(const eng::Node3D& n) {
    const eng::Vec3 nose = n.global_transform().basis[2];
    return std::atan2(nose.x, nose.z);
}

void hand_to_hud(eng::Node* body) {
    if (Hud* hud = Hud::current()) hud->set_fps(body);
}

}  // namespace

ShipThird::ShipThird() : eng::Node("ShipThird") {}

ShipThird::~ShipThird() = default;

World* ShipThird::_world() const { return si ? dynamic_cast<World*>(si->world) : nullptr; }

Ship* ShipThird::_ship() const {
    return Ship::parked(_world());
}

Flight* ShipThird::_flight() const { return si ? si->flight.get() : nullptr; }

eng::CPUParticles3D* ShipThird::dust() const { return _dust.get(); }

// --- made and freed ---

void ShipThird::enter_tree() {
    eng::Node::enter_tree();
    World* w = _world();
    if (w && !cam.get()) {
        auto made = std::make_unique<eng::Camera3D>("ShipThirdCamera");
        made->far = CAM_FAR;
        made->fov = 70.0f;
        made->cull_mask = 1;  // the planet only: the cabin far below and space stay out
        cam = static_cast<eng::Camera3D*>(w->add_child(std::move(made)));
    }
    Ship* ship = _ship();
    if (ship) yaw = heading_of(*ship);
    if (ship) _ground_around(*ship);
    if (!_overlay.get()) _build_overlay();
    _to_outside();
    if (ship) _update_camera(*ship, 0.0);
    if (eng::Camera3D* c = cam.get()) c->make_current();
}

void ShipThird::exit_tree() {
    // A ship left hovering stays where it is until the next boarding sets it down; unlit meanwhile.
    if (Ship* ship = _flame_on ? _ship() : nullptr; ship && ship->flame()) ship->flame()->hide();
    // The camera and the dust live in the planet scene; they go with the view.
    if (eng::Camera3D* c = cam.get()) c->queue_free();
    if (eng::CPUParticles3D* d = _dust.get()) d->queue_free();
    cam = nullptr;
    _dust = nullptr;
    eng::Node::exit_tree();
}

void ShipThird::_build_overlay() {
    auto layer = std::make_unique<eng::CanvasLayer>("ShipThirdOverlay");
    layer->layer = OVERLAY_LAYER;
    _overlay = static_cast<eng::CanvasLayer*>(add_child(std::move(layer)));
    auto* help = _overlay->add_new_child<eng::Label>("", "Help");
    help->set_anchor(eng::SIDE_LEFT, 0.5f, false);
    help->set_anchor(eng::SIDE_RIGHT, 0.5f, false);
    help->set_anchor(eng::SIDE_TOP, 1.0f, false);
    help->set_anchor(eng::SIDE_BOTTOM, 1.0f, false);
    help->set_offset(eng::SIDE_LEFT, -520.0f);
    help->set_offset(eng::SIDE_RIGHT, 520.0f);
    help->set_offset(eng::SIDE_TOP, -64.0f);
    help->set_offset(eng::SIDE_BOTTOM, -16.0f);
    help->horizontal_alignment = eng::HAlign::Center;
    help->set_autowrap(true);  // the hover's line is longer than the 1040 px it may span
    help->add_theme_font_size_override("font_size", 16);
    help->add_theme_color_override("font_color", UITheme::CYAN);
    help->mouse_filter = eng::MouseFilter::Ignore;
    _help = help;
    auto* made = _overlay->add_new_child<PilotLever>();
    made->mode = "PLANÈTE";
    made->hide();
    lever = made;
}

// --- outside and in the cabin ---

void ShipThird::_set_windows(bool on) {
    if (!si) return;
    if (LiveWindow* w = si->window.get()) w->set_rendering(on);
    for (const auto& side : si->side_windows)
        if (LiveWindow* w = side.get()) w->set_rendering(on);
    // The rear view shows the landscape through the open ramp only.
    if (LiveWindow* rear = si->rear_window.get()) rear->set_rendering(on && si->ramp_open);
}

void ShipThird::_to_outside() {
    cabin = false;
    if (si) {
        if (FpsBody* walker = si->body.get()) {
            walker->enabled = false;
            walker->velocity = eng::Vec3(0.0f);
            walker->set_position(ShipInterior::STAND);
        }
    }
    _set_windows(false);
    hand_to_hud(nullptr);
}

void ShipThird::toggle_cabin() {
    Flight* flight = _flight();
    if (cabin) {
        _to_outside();
        if (flight) flight->set_screen_hud(true);
        return;
    }
    cabin = true;
    if (flight) flight->set_screen_hud(false);
    _set_windows(true);
    if (FpsBody* walker = si ? si->body.get() : nullptr) {
        walker->activate();
        hand_to_hud(walker);
    }
}

// --- the frame ---

void ShipThird::process(double dt) {
    if (!si || si->busy) return;
    Hud* hud = Hud::current();
    // The navigation screen stands over the view: its help line and lever are not drawn over it.
    if (eng::CanvasLayer* layer = _overlay.get())
        layer->visible = !cabin && !(hud && hud->pause_active) && !si->nav.get();
    if (cabin) {
        _update_help();
        return;
    }
    if (FpsBody* walker = si->body.get(); walker && walker->enabled) _to_outside();
    if (si->nav.get()) {
        if (!Interior::headless_display()) eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
    } else {
        Interior::update_mouse(dynamic_cast<const WorldHost*>(si->world));
    }
    if (Flight* flight = _flight()) {
        _frame_flying(*flight);
        return;
    }
    Ship* ship = _ship();
    if (!ship) return;
    if (hover) _hover_step(*ship, dt);
    _update_flame(*ship);
    _update_lever();
    _ground_snap(*ship);
    _update_camera(*ship, dt);
    _update_help();
}

void ShipThird::_frame_flying(Flight& flight) {
    if (!flight.third) flight.enable_chase();
    if (flight.cam) flight.cam->make_current();
    flight.set_screen_covered(si->nav.get() != nullptr);
    _update_help();
}

// Sets down a ship left in the air (after a climb to space and a landing back here, or after the
// player left it hovering), and brings down a body the take-off animation raised.
void ShipThird::_ground_snap(Ship& ship) {
    if (si->phase != "ground" || hover || _landing) return;
    World* w = _world();
    const eng::Vec3 p = ship.global_position();
    if (w && p.y > w->height_at(p.x, p.z) + 0.5f) {
        eng::Transform3D t;
        t.basis = eng::basis_from_axis_angle({0.0f, 1.0f, 0.0f}, yaw);
        t.origin = {p.x, w->height_at(p.x, p.z), p.z};
        ship.set_global_transform(t);
        si->set_exit_point();
    }
    eng::Node3D* body = ship.body();
    if (body && body->position().y > 0.5f && !(_touchdown.get() && _touchdown->is_running()))
        _touchdown = ship.touch_down();
}

// --- keys and mouse ---

void ShipThird::unhandled_input(eng::InputEvent& ev) {
    if (!si || si->busy || cabin) return;
    if (auto* gm = GameManager::get(); gm && gm->is_typing()) return;
    using T = eng::InputEvent::Type;
    if (ev.type == T::MouseMotion) {
        _on_motion({ev.dx, ev.dy});
    } else if (ev.type == T::MouseWheel && ev.wheel != 0.0f) {
        _on_wheel(ev.wheel);
    } else if (ev.type == T::Key && ev.pressed && !ev.echo && _on_key(ev.physical)) {
        ev.handled = true;
    }
}

void ShipThird::_on_motion(const eng::Vec2& rel) {
    const eng::Input& in = eng::Input::get();
    if (in.mouse_mode() != eng::Input::MouseMode::Captured || _flight()) return;
    if (hover && in.is_physical_key_pressed(SDL_SCANCODE_LALT)) {
        look.x -= 0.005f * rel.x;
        look.y += 0.004f * rel.y;
    } else if (hover) {
        _mouse += rel;
    } else {
        yaw -= 0.005f * rel.x;
        pitch = std::clamp(pitch + 0.004f * rel.y, -0.1f, 1.2f);
    }
}

void ShipThird::_on_wheel(float dir) {
    if (_flight()) return;  // the flight's throttle takes the wheel in space
    if (hover) {
        if (PilotLever* l = lever.get(); l && !l->locked) l->set_value(l->value + (dir > 0.0f ? 0.05f : -0.05f));
    } else {
        dist = dir > 0.0f ? std::max(8.0f, dist - 1.5f) : std::min(40.0f, dist + 1.5f);
    }
}

bool ShipThird::_on_key(int scancode) {
    Flight* flight = _flight();
    switch (scancode) {
        case SDL_SCANCODE_G:
            if (flight) return false;
            start(toggle_hover());
            return true;
        case SDL_SCANCODE_SPACE:
            if (flight || hover || _landing) return false;
            start(launch());
            return true;
        case SDL_SCANCODE_F:
            // One press stops a hover that rests on the ground and leaves the ship.
            if (hover && _resting()) _end_hover();
            if (flight || si->phase != "ground" || hover || _landing) return false;
            si->start(si->airlock_exit());
            return true;
        case SDL_SCANCODE_TAB:
            si->open_nav();
            return true;
        case SDL_SCANCODE_L:
            if (!flight) return false;
            si->lever_land();
            return true;
        case SDL_SCANCODE_T:
            if (!flight) return false;
            if (flight->pick_aimed()) return true;
            if (flight->to_id <= 0) return false;  // nothing to lock on: T stays the chat's
            flight->lock_course();
            flight->say("Cap verrouillé sur la destination.");
            return true;
        default:
            return false;
    }
}

void ShipThird::_shared_console() { si->console_interact(); }

}  // namespace tv
