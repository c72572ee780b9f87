/*
 * Turns mouse, wheel and key input into thrust and steering while the player holds a cabin
 * control. Taking hold writes the cabin's grab_id, which the other operations read to choose
 * between handle and wheel; motion changes a local value, and the per-frame tick passes it on.
 * Alone, the values go straight to the flight. In a shared ship they leave as lever presses, and
 * the shared state decides who steers and what the drawn wheel shows.
 */
#include "game/ship/held_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/interior/interior.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/flight.h"
#include "game/ship/shared_ship.h"

namespace tv {

namespace {

void info(const std::string& text) {
    if (auto* gm = GameManager::get()) gm->toast(text, "info");
}

constexpr double SEND_EVERY = 0.1;
constexpr double GRANT_TIME = 0.8;  // the host has this long to give the wheel to a crew member

// Without a multiplayer manager the player counts as peer 1.
int my_peer() {
    const auto* mm = MultiplayerManager::get();
    return mm ? mm->my_id() : 1;
}

}  // namespace

SharedShip* HeldControls::shared() {
    const auto* mm = MultiplayerManager::get();
    return mm && mm->shared_ship() ? SharedShip::get() : nullptr;
}

// A pilot of 0 means that nobody holds the wheel. Past the first return the manager cannot be
// null, since a nonzero pilot was read through shared(), which requires it.
bool HeldControls::wheel_taken_by_other() {
    const SharedShip* ss = shared();
    const int pilot = ss ? ss->ship_state.wheel_pilot : 0;
    if (pilot == 0 || pilot == my_peer()) return false;
    const auto* mm = MultiplayerManager::get();
    auto it = mm->players.find(pilot);
    info(eng::format("%s tient déjà le volant.", it != mm->players.end() ? it->second : std::string("Un joueur")));
    return true;
}

std::string HeldControls::held() const { return cabin ? cabin->grab_id : ""; }

bool HeldControls::flight_ready() const {
    Flight* f = flight ? flight() : nullptr;
    return f && !f->descent && !f->landing;
}

void HeldControls::grab_start(const std::string& id) {
    if (!cabin || !held().empty()) return;
    Flight* f = flight ? flight() : nullptr;
    SharedShip* ss = shared();
    if (id == "thrust") {
        // In a shared ship the shared phase decides and no local flight is needed; alone, the
        // flight must exist, which the read of f->thrust_pct below relies on.
        if (ss ? ss->ship_state.phase != "flight" : !f || f->descent) {
            info("Décollez d'abord : le vaisseau est au sol.");
            return;
        }
        _grab_val = ss ? float(ss->ship_state.thrust) : f->thrust_pct;
        _grab_dirty = false;
    } else if (id == "wheel") {
        if (wheel_taken_by_other()) return;
        if (!flight_ready()) {
            info("Le volant est inerte au sol : il ne tourne qu'en vol spatial.");
            return;
        }
        if (!f->in_space()) {
            info("Le volant est inerte dans l'atmosphère : il ne répond que dans l'espace.");
            return;
        }
        _wheel_cmd = eng::Vec2(0.0f);
        // 9 lies outside the wheel's range of -1..1, so the first command differs enough to be
        // sent even if it is zero.
        _wheel_sent = eng::Vec2(9.0f);
        // This is a request. grab_tick lets go again if the state does not name this player as
        // pilot once GRANT_TIME has passed.
        if (ss) ss->press_lever("wheel", 1.0);
    } else {
        return;
    }
    cabin->grab_id = id;
    _grab_t = 0.0;
    if (beep) beep(true);
}

std::string HeldControls::grab_prompt() const {
    if (held() == "wheel") return "Lâcher le volant (souris, A/D)";
    if (held() == "thrust") return eng::format("Lâcher la manette (souris, molette) : %d %%", int(_grab_val * 100.0f));
    return "";
}

void HeldControls::_set_thrust(float v) {
    _grab_val = std::clamp(v, 0.0f, 1.0f);
    _grab_dirty = true;
    // In a shared ship the value travels as a lever press, so that the state stays the one truth.
    if (shared()) return;
    if (Flight* f = flight ? flight() : nullptr) f->set_thrust(_grab_val);
}

void HeldControls::grab_motion(const eng::Vec2& rel) {
    if (held() == "thrust") {
        // Pushing the mouse away (negative y) raises the thrust: 100 units add 0.4.
        _set_thrust(_grab_val - rel.y * 0.004f);
    } else if (held() == "wheel") {
        _wheel_cmd = {std::clamp(_wheel_cmd.x + rel.x * 0.006f, -1.0f, 1.0f),
                      std::clamp(_wheel_cmd.y - rel.y * 0.006f, -1.0f, 1.0f)};
    }
}

void HeldControls::grab_wheel(int dir) {
    if (held() == "thrust") _set_thrust(_grab_val + float(dir) * 0.05f);
    else if (held() == "wheel") _wheel_cmd.y = std::clamp(_wheel_cmd.y + float(dir) * 0.15f, -1.0f, 1.0f);
}

void HeldControls::grab_release() {
    if (!cabin || held().empty()) return;
    // Copied first, because held() reads the grab_id that the next line clears.
    const std::string was = held();
    cabin->grab_id.clear();
    SharedShip* ss = shared();
    if (was == "thrust") {
        // The last change may still be waiting for its turn in grab_tick; without this press it
        // would be lost.
        if (ss && _grab_dirty) ss->press_lever("thrust", _grab_val);
        _grab_dirty = false;
    }
    if (was == "wheel") {
        _wheel_cmd = eng::Vec2(0.0f);
        if (ss) ss->press_lever("wheel", 0.0);
        else if (Flight* f = flight ? flight() : nullptr) f->set_wheel(eng::Vec2(0.0f));
    }
    if (beep) beep(false);
}

void HeldControls::grab_tick(double delta) {
    if (hold_for_test) return;
    const float dt = float(delta);
    _grab_t += delta;
    _send_t -= delta;
    SharedShip* ss = shared();
    if (held() == "thrust") {
        // Alone the handle writes the flight's thrust at once; only the changed mark is kept.
        if (_send_t <= 0.0 && _grab_dirty) {
            _send_t = SEND_EVERY;
            _grab_dirty = false;
            if (ss) ss->press_lever("thrust", _grab_val);
        }
        if (!flight_ready()) grab_release();
    } else if (held() == "wheel") {
        const float side = eng::Input::get().gameplay().get_axis("move_left", "move_right");
        _wheel_cmd.x = std::clamp(_wheel_cmd.x + side * 1.2f * dt, -1.0f, 1.0f);
        // An untouched wheel eases back to the centre, halving in about 1.4 s whatever the frame
        // rate.
        _wheel_cmd *= std::exp(-0.5f * dt);
        Flight* f = flight ? flight() : nullptr;
        // flight_ready() is tested first and fails without a flight, so f is not null in the tests
        // and branches after it.
        if (!flight_ready() || !f->in_space()) {
            grab_release();
        } else if (!ss) {
            f->set_wheel(_wheel_cmd);
        } else if (_grab_t > GRANT_TIME && ss->ship_state.wheel_pilot != my_peer()) {
            grab_release();
        } else if (_send_t <= 0.0 && glm::length(_wheel_cmd - _wheel_sent) > 0.01f) {
            // Reached when at least SEND_EVERY has passed and the command has moved by more than
            // 0.01; a wheel held steady sends nothing.
            _send_t = SEND_EVERY;
            _wheel_sent = _wheel_cmd;
            ss->press_lever("wx", _wheel_cmd.x);
            ss->press_lever("wy", _wheel_cmd.y);
        }
    }
    // Alone the drawn wheel follows the local command. In a shared ship it follows the state even
    // for the pilot, and returns to the centre when nobody steers.
    eng::Vec2 target = held() == "wheel" ? _wheel_cmd : eng::Vec2(0.0f);
    if (ss)
        target = ss->ship_state.wheel_pilot != 0
                     ? eng::Vec2(float(ss->ship_state.wheel_x), float(ss->ship_state.wheel_y))
                     : eng::Vec2(0.0f);
    _wheel_vis += (target - _wheel_vis) * (1.0f - std::exp(-8.0f * dt));
    if (auto* wheel = wheel_node.get()) {
        eng::Vec3 r = wheel->rotation();
        // Full deflection turns the wheel 1.6 rad, a little over a quarter turn; the other two
        // angles are kept.
        wheel->set_rotation({r.x, r.y, -_wheel_vis.x * 1.6f});
        eng::Vec3 p = wheel->position();
        wheel->set_position({p.x, p.y, -4.75f - _wheel_vis.y * 0.06f});
    }
}

}  // namespace tv
