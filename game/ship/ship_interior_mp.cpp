// The cabin in a ship the session host shares with a crew: the console's departure call, the
// levers sent to the host with their values taken from the shared state, the shared wheel's
// label, and the mirror of the shared state every frame: this player's place sent to the host,
// the crewmates shown as ghosts, the engines, and, on a crew member's cabin, the lift-off, the
// following flight and the landing back that the host's ship goes through.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "game/core/game_manager.h"
#include "game/interior/fps_body.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship_ghost.h"
#include "game/ship/ship_interior.h"

namespace tv {

namespace {

// The walkable room: inside the side walls, from the windshield to the foot of the ramp.
constexpr float CABIN_HALF_WIDTH = 2.9f;
constexpr float CABIN_FRONT = -6.0f;
constexpr float CABIN_TOP = 3.0f;

int my_peer() {
    const auto* mm = MultiplayerManager::get();
    return mm ? mm->my_id() : 1;
}

bool hosting() {
    const auto* mm = MultiplayerManager::get();
    return mm && mm->is_host;
}

std::string name_of(int pid, const std::string& unknown) {
    const auto* mm = MultiplayerManager::get();
    if (!mm) return unknown;
    auto it = mm->players.find(pid);
    return it != mm->players.end() ? it->second : unknown;
}

void info(const std::string& text) {
    if (auto* gm = GameManager::get()) gm->toast(text, "info");
}

}  // namespace

// One value that is not finite, the yaw included, rejects the whole place, because clamping would
// let a NaN through. Finite places are pulled to the nearest edge: (5, -4, 9) becomes (2.9, -1.5,
// 7.6).
std::optional<eng::Vec3> ShipInterior::crew_place(const CrewPosition& at) {
    const eng::Vec3& p = at.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(at.yaw)) return std::nullopt;
    return eng::Vec3(std::clamp(p.x, -CABIN_HALF_WIDTH, CABIN_HALF_WIDTH), std::clamp(p.y, FELL_BELOW, CABIN_TOP),
                     std::clamp(p.z, CABIN_FRONT, RAMP_END));
}

// Null stands for a cabin that is not shared as well as for a missing shared ship; the callers
// here test it and then do nothing or use the local state.
SharedShip* ShipInterior::_shared() const { return in_shared_ship() ? SharedShip::get() : nullptr; }

void ShipInterior::_join_crew(SharedShip& ss) {
    ss.board(true);
    if (FpsBody* walker = body.get()) walker->set_position(walker->position() + crew_offset(my_peer()));
    // The host's countdown ended with the host aboard: this cabin takes off for everyone.
    ss.departed.connect(this, [this](int, std::string) {
        // A crew member's cabin ignores this signal and lifts off from _mp_reflect instead, when
        // the shared phase changes.
        if (!hosting() || !_is_current()) return;
        engines = true;
        _set_engine_lights(LIGHT_GREEN, LIGHT_GREEN);
        // The cabin is passed as a parameter, not captured: a coroutine keeps its parameters in
        // its own frame, while captures would die with this temporary lambda. The reference is
        // tested in case the cabin has gone.
        start([](eng::Ref<ShipInterior> self) -> eng::Task<void> {
            if (ShipInterior* s = self.get()) co_await s->takeoff();
        }(this));
    });
    ss.left_behind.connect(this, [this] { leave(); });
}

// --- the console and the levers ---

std::string ShipInterior::_mp_console_prompt() const {
    const SharedShip* ss = _shared();
    if (!ss) return "";
    const ShipState& s = ss->ship_state;
    // A negative last_call means no countdown is running. Rounding up shows 3 s for 2.1 s left, so
    // 0 appears only at the very end.
    if (s.last_call >= 0.0) return eng::format("Annuler le départ (%d s)", int(std::ceil(s.last_call)));
    if (s.phase == "ground") return s.engines ? "Dernier appel : lancer le départ" : "Initialiser les moteurs";
    return "";
}

void ShipInterior::_mp_console() {
    SharedShip* ss = _shared();
    if (!ss) return;
    const ShipState& s = ss->ship_state;
    if (s.last_call >= 0.0) {
        ss->cancel_last_call();
    } else if (s.phase == "ground") {
        if (!hosting() && !s.is_aboard(my_peer())) return;
        ss->press_lever("console", 1.0);
        _play("high");
    } else if (Flight* f = flight.get()) {
        f->interact_fps();
    }
}

bool ShipInterior::_shared_lever(const std::string& id, double course_step) {
    SharedShip* ss = _shared();
    if (!ss) return false;
    const ShipState& s = ss->ship_state;
    // A refused lever still returns true: the answer means that the shared ship has dealt with the
    // press, not that it was sent.
    if (s.phase != "flight") {
        info("Décollez d'abord : le vaisseau est au sol.");
        return true;
    }
    auto toggled = [](bool on) { return on ? 0.0 : 1.0; };
    double value = 0.0;
    // The new value comes from the shared state, so it starts from what the whole crew sees. A
    // brake that is on sends 0; a course offset of 10 with a step of -5 sends 5; thrust goes 0.5,
    // 0.75, 1.0 and then back to 0, with 0.99 as the limit to absorb rounding. "dest" carries no
    // value and sends 0.
    if (id == "brake") value = toggled(s.brake);
    else if (id == "cruise") value = toggled(s.cruise);
    else if (id == "assist") value = toggled(s.assist);
    else if (id == "course") value = s.course_off + course_step;
    else if (id == "manual") value = s.manual_pilot == 0 ? 1.0 : 0.0;
    else if (id == "thrust") value = s.thrust >= 0.99 ? 0.0 : s.thrust + 0.25;
    ss->press_lever(id, value);
    if (Flight* f = flight.get(); f && id == "dest") {
        f->lock_course_on_destination();
    }
    _play("high");
    return true;
}

std::string ShipInterior::_wheel_label(const Flight* f) const {
    if (const SharedShip* ss = _shared()) {
        // Pilot 0 means that nobody holds the wheel. The local player's own hold falls through to
        // the ordinary label.
        const int pilot = ss->ship_state.wheel_pilot;
        if (pilot != 0 && pilot != my_peer()) return eng::format("Volant (tenu par %s)", name_of(pilot, "?"));
    }
    return f && f->in_space() ? "Volant : saisir" : "Volant (inerte : vol spatial seulement)";
}

bool ShipInterior::_wheel_held_by_anyone() const {
    const SharedShip* ss = _shared();
    return ss ? ss->ship_state.wheel_pilot != 0 : grab_id == "wheel";
}

bool ShipInterior::_crewmate_aft() const {
    for (const auto& [pid, ghost] : _ghosts)
        if (const ShipGhost* g = ghost.get(); g && g->target.z > AFT_OF) return true;
    return false;
}

// --- the mirror, every frame ---

void ShipInterior::_mp_reflect(double delta) {
    SharedShip* ss = _shared();
    if (!ss) return;
    const ShipState& s = ss->ship_state;
    _crew_send_t -= delta;
    if (FpsBody* walker = body.get(); walker && _crew_send_t <= 0.0) {
        // The timer is set afresh, not added to, so a long frame causes one send and no burst of
        // late ones.
        _crew_send_t = MultiplayerManager::SEND_INTERVAL;
        ss->send_ship_local(walker->position(), walker->yaw);
    }
    _update_ghosts(s);
    if (s.engines && !engines) {
        engines = true;
        _set_engine_lights(LIGHT_GREEN, LIGHT_GREEN);
        _play("high");
    }
    // What follows is for crew members. The host's cabin runs its own take-off and landing, and
    // mirroring its own state back would start them twice.
    if (hosting()) return;
    if (s.phase == "lifting" && phase == "ground") {
        phase = "lifting";
        _lifting = true;
        if (LiveWindow* w = window.get()) w->lift_off(TAKEOFF_TIME);
        _play("hum");
    } else if ((s.phase == "flight" || s.phase == "descent") && !flight.get() && _is_current() && !busy && !_cycling) {
        // No lift-off is required first, so a cabin entered while the host is already flying goes
        // straight to the flight. While the cabin is busy or its airlock is cycling, the test
        // simply fails and is made again next frame.
        _follow_host(s.dest_id);
    } else if (s.phase == "ground" && phase != "ground") {
        start(landed());
    }
}

void ShipInterior::_follow_host(int dest) {
    _lifting = false;
    if (LiveWindow* w = window.get()) w->stop_lift();
    // The lift-off shakes the view through this offset; cutting it short could leave the camera
    // off centre.
    if (FpsBody* walker = body.get(); walker && walker->camera) walker->camera->h_offset = 0.0f;
    auto f = std::make_unique<Flight>();
    // Both fields are set before _start_flight adds the flight, so it begins as a follower with
    // the host's destination.
    f->replica = true;
    f->force_to = dest;
    _start_flight(std::move(f));
}

void ShipInterior::_update_ghosts(const ShipState& s) {
    const int me = my_peer();
    // A ghost goes when its node has died, its player has left the ship, or its id turns out to be
    // the local one. erase() returns the next entry, so the loop must not advance again after it.
    for (auto it = _ghosts.begin(); it != _ghosts.end();) {
        ShipGhost* g = it->second.get();
        if (g && it->first != me && s.is_aboard(it->first)) {
            ++it;
            continue;
        }
        if (g) g->queue_free();
        it = _ghosts.erase(it);
    }
    for (int pid : s.aboard) {
        auto local = s.locals.find(pid);
        if (pid == me || local == s.locals.end()) continue;
        const std::optional<eng::Vec3> at = crew_place(local->second);
        // A crewmate whose place is unusable this frame keeps the ghost's last target, and one
        // without a ghost gets none yet.
        if (!at) continue;
        ShipGhost* ghost = _ghosts.count(pid) ? _ghosts[pid].get() : nullptr;
        if (!ghost) {
            auto made = std::make_unique<ShipGhost>();
            made->username = name_of(pid, "?");
            const auto* mm = MultiplayerManager::get();
            const SessionAvatar* avatar = mm ? mm->avatar(pid) : nullptr;
            made->look = avatar ? avatar->sync_look : "";
            // Set before the ghost joins the room, so that it starts at the crewmate's place and
            // not at the origin.
            made->target = *at;
            ghost = static_cast<ShipGhost*>(add_child(std::move(made)));
            _ghosts[pid] = ghost;
        }
        ghost->target = *at;
        ghost->yaw = local->second.yaw;
    }
}

void ShipInterior::exit_tree() {
    // A following flight (or a flight whose cabin is gone) has nothing left to fly from.
    release_flight();
    if (SharedShip* ss = _shared()) ss->board(false);
    Interior::exit_tree();
}

}  // namespace tv
