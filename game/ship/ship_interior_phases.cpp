// The cabin's phases and ways out: the engine start, the lift-off up to space flight, releasing
// the flight and landing back, the airlock exit with its fail-safe, and the ramp, which lies down
// while someone stands aft and lets the walker out at its foot.
#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "game/core/game_manager.h"
#include "game/interior/fps_body.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship_interior.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Timers of the cabin count while the game is paused.
constexpr bool ALWAYS = true;

}  // namespace

eng::Task<void> ShipInterior::init_engines() {
    if (engines || _starting) co_return;
    eng::Ref<ShipInterior> self = this;
    _starting = true;
    _set_engine_lights(LIGHT_AMBER, LIGHT_RED);
    _play("low");
    co_await eng::wait(engine_time, ALWAYS);
    if (!self.get()) co_return;
    _starting = false;
    if (!_is_current()) co_return;
    engines = true;
    _set_engine_lights(LIGHT_GREEN, LIGHT_GREEN);
    _play("high");
    _update_levers();  // the console offers the take-off at once
}

eng::Task<bool> ShipInterior::takeoff() {
    if (!engines) {
        if (auto* gm = GameManager::get()) gm->toast("Initialisez d'abord les moteurs.", "info");
        co_return false;
    }
    if (phase != "ground" || _starting || flight.get()) co_return false;
    eng::Ref<ShipInterior> self = this;
    phase = "lifting";
    _lifting = true;
    _update_levers();
    if (LiveWindow* w = window.get()) w->lift_off(TAKEOFF_TIME);
    _play("hum");
    co_await eng::wait(TAKEOFF_TIME, ALWAYS);
    if (!self.get()) co_return false;
    _lifting = false;
    // A cabin on its way out (its exit's fade) would leave the flight behind it, flying on.
    if (!_is_current() || busy || flight.get()) {
        phase = "ground";
        co_return false;
    }
    if (LiveWindow* w = window.get()) w->stop_lift();
    if (FpsBody* walker = body.get(); walker && walker->camera) walker->camera->h_offset = 0.0f;
    _start_flight(std::make_unique<Flight>());
    co_return true;
}

bool ShipInterior::takeoff_seamless(const eng::Mat3& b, const eng::Vec3& v, float alt, float thr) {
    if (phase != "ground" || flight.get()) return false;
    engines = true;
    auto f = std::make_unique<Flight>();
    f->has_start = true;
    f->start_basis = b;
    f->start_vel = v;
    f->start_alt = alt;
    f->start_throttle = thr;
    _start_flight(std::move(f));
    return true;
}

// Space flight begins under the planet scene, with this cabin as its cockpit: the walker keeps
// its camera and watches through the windows, the display is drawn on the front glass, and a
// touchdown without a destination comes back here.
Flight* ShipInterior::_start_flight(std::unique_ptr<Flight> f) {
    f->world = world;
    f->cockpit = this;
    if (LiveWindow* w = window.get()) {
        f->glass_view = w->ui;
        f->glass_cam = w->cam;
    }
    f->cockpit_landed = [self = eng::Ref<ShipInterior>(this)] {
        if (ShipInterior* s = self.get()) s->start(s->landed());
    };
    flight = static_cast<Flight*>(world->add_child(std::move(f)));
    phase = "flight";
    return flight.get();
}

void ShipInterior::release_flight() {
    if (eng::Node* f = flight.get()) f->queue_free();
    flight = nullptr;
    _lifting = false;
    if (LiveWindow* w = window.get()) w->stop_lift();
    if (FpsBody* walker = body.get(); walker && walker->camera) walker->camera->h_offset = 0.0f;
}

eng::Task<void> ShipInterior::landed() {
    release_flight();
    engines = false;
    phase = "ground";
    _set_engine_lights(LIGHT_RED, LIGHT_RED);
    co_await fade_to(0.0f);
}

eng::Task<void> ShipInterior::airlock_exit() {
    if (_cycling || busy || !_is_current()) co_return;
    if (flight.get()) leave_controls();
    eng::Ref<ShipInterior> self = this;
    _cycling = true;
    if (eng::SceneTree* t = tree()) {
        t->create_timer(failsafe_time, ALWAYS)->timeout.connect(this, [self] {
            if (ShipInterior* s = self.get()) s->_failsafe();
        });
    }
    if (FpsBody* walker = body.get()) {
        walker->enabled = false;
        walker->velocity = eng::Vec3(0.0f);
    }
    _set_ramp(true);
    if (auto* light = _airlock_light.get()) light->material_override = glow_mat(LIGHT_GREEN, 3.0f);
    co_await eng::wait(std::min(cycle_time, 1.0), ALWAYS);
    if (!self.get() || !_is_current()) co_return;
    _cycling = false;
    co_await exit();
}

void ShipInterior::_failsafe() {
    if (!_is_current() || !_cycling) return;
    _cycling = false;
    busy = false;
    start(exit());
}

// --- the ramp ---

bool ShipInterior::ramp_wanted() const {
    if (phase != "ground" || _starting) return false;
    if (const SharedShip* ss = _shared(); ss && ss->ship_state.phase != "ground") return false;
    const FpsBody* walker = body.get();
    return (walker && walker->position().z > AFT_OF) || _crewmate_aft();
}

void ShipInterior::_set_ramp(bool open, bool instant) {
    if (open == ramp_open && !instant) return;
    ramp_open = open;
    eng::Node3D* hinge = _hinge.get();
    if (!hinge) return;
    const float target = open ? eng::deg_to_rad(RAMP_DOWN_DEG) : 0.0f;
    if (eng::Tween* old = _ramp_tween.get()) old->kill();
    // The angle is kept here: read back from the hinge's basis it would fold past 90 degrees.
    auto turn = [this, hinge](float a) {
        _ramp_angle = a;
        hinge->set_rotation({a, 0.0f, 0.0f});
    };
    if (instant) {
        turn(target);
    } else if (eng::Tween* t = hinge->create_tween()) {
        t->tween_property([this] { return _ramp_angle; }, turn, target, RAMP_TIME).set_trans(eng::Trans::Quad);
        _ramp_tween = t;
        _play("low");
    }
    if (LiveWindow* rear = rear_window.get()) rear->set_rendering(open);
}

void ShipInterior::_ramp_update() {
    _set_ramp(ramp_wanted());
    FpsBody* walker = body.get();
    if (!ramp_open || busy || _cycling || !_is_current() || !walker || !walker->enabled) return;
    const eng::Vec3 p = walker->position();
    if (p.z <= RAMP_END && p.y >= FELL_BELOW) return;
    // Raised first, so that the door's cycle cannot start a second exit.
    _cycling = true;
    set_exit_point();
    start(exit());
}

void ShipInterior::set_exit_point() {
    auto* w = dynamic_cast<World*>(world);
    eng::Node3D* parked = w ? w->ship.get() : nullptr;
    if (!parked) return;
    eng::Vec3 foot = parked->global_transform().xform(World::BOARDING_POINT);
    foot.y = w->height_at(foot.x, foot.z) + 0.1f;
    exterior_pos = foot;
}

}  // namespace tv
