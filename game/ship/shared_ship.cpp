/*
 * Keeps the state of a ship shared by a crew and carries it between the host and the other peers.
 * Guests' requests reach the host as _srv_ calls, while the host's own actions enter the same
 * handlers as peer 1; ShipState accepts or refuses them. The result goes out as _cli_ship_state,
 * at once through _push and at intervals from host_step. host_step also runs the countdown that
 * ends in _depart, and host_arrive closes the trip by telling clients who lands. start has to run
 * first, since it registers these calls.
 */
#include "game/ship/shared_ship.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/network_manager.h"
#include "game/networking/peer_args.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"

namespace tv {

using peer_args::Arg;
using eng::CallAccess;

namespace {

// The ship constructed last, which get() and the phase hook read; null once that one is destroyed.
SharedShip* g_instance = nullptr;

eng::Variant vec3_variant(const eng::Vec3& v) { return eng::Variant::array({v.x, v.y, v.z}); }

// A crew member's message acts only on the ship of a hosted session: a dedicated server's shared
// world has none, and must neither board anyone nor tell everyone so.
MultiplayerManager::PeerHandler crew_only(MultiplayerManager& mm, const std::string& name,
                                          MultiplayerManager::PeerHandler act) {
    // The test runs for each message as it arrives, not once at registration, so it follows the
    // session's current state.
    return [&mm, name, act = std::move(act)](int s, const eng::Variant& a) {
        if (!mm.shared_ship()) return mm.drop(s, name + " in a shared world");
        act(s, a);
    };
}

}  // namespace

SharedShip::SharedShip() : eng::Node("SharedShip") { g_instance = this; }

SharedShip::~SharedShip() {
    // Both links are cleared only if they still point here, so destroying an older ship leaves a
    // newer one in place.
    if (g_instance == this) g_instance = nullptr;
    if (auto* mm = MultiplayerManager::get(); mm && mm->ship_side() == this) mm->set_ship_side(nullptr);
}

SharedShip* SharedShip::get() { return g_instance; }

void SharedShip::start() {
    // The hook reads g_instance instead of capturing this, so it can still be called after the
    // ship is gone and then answers "ground".
    UpwardHooks::get().ship_phase = [] { return g_instance ? g_instance->ship_state.phase : std::string("ground"); };
    auto* mm = MultiplayerManager::get();
    if (!mm) return;
    mm->set_ship_side(this);
    _register_calls(*mm);
}

void SharedShip::_register_calls(MultiplayerManager& mm) {
    mm.add_call("_srv_board", CallAccess::ToHost, {Arg::Bool},
                crew_only(mm, "_srv_board", [this](int s, const eng::Variant& a) { _do_board(s, a[0].get<bool>()); }));
    mm.add_call("_srv_lever", CallAccess::ToHost, {Arg::Text, Arg::Real},
                crew_only(mm, "_srv_lever", [this](int s, const eng::Variant& a) {
                    handle_lever(s, a[0].get<std::string>(), peer_args::real(a[1]));
                }));
    mm.add_call("_srv_cancel", CallAccess::ToHost, {},
                crew_only(mm, "_srv_cancel", [this](int s, const eng::Variant&) { handle_cancel(s); }));
    mm.add_call("_srv_local", CallAccess::ToHost, {Arg::Vec3, Arg::Real}, [this, &mm](int s, const eng::Variant& a) {
        const eng::Vec3 pos = peer_args::vec3(a[0]);
        if (!ship_state.is_aboard(s)) return mm.drop(s, "cabin position of a peer not aboard");
        if (glm::length(pos) > CABIN_REACH) return mm.drop(s, "cabin position out of the cabin");
        // remainder brings the yaw into -pi..pi whatever number was sent: 7.0 becomes about 0.717.
        ship_state.locals[s] = {pos, float(std::remainder(peer_args::real(a[1]), 2.0 * M_PI))};
    });
    mm.add_call("_srv_ready_land", CallAccess::ToHost, {Arg::Bool}, [this, &mm](int s, const eng::Variant& a) {
        if (!ship_state.is_aboard(s)) return mm.drop(s, "landing readiness of a peer not aboard");
        if (a[0].get<bool>())
            ship_state.ready_peers.insert(s);
        else
            ship_state.ready_peers.erase(s);
    });
    mm.add_call("_cli_ship_state", CallAccess::HostOnly, {Arg::Dict}, [this](int, const eng::Variant& a) {
        ship_state.apply_dict(a[0]);
        ship_changed.emit();
    });
    mm.add_call("_cli_flash", CallAccess::HostOnly, {Arg::Text, Arg::Text}, [this](int, const eng::Variant& a) {
        lever_flash.emit(peer_args::clip(a[0].get<std::string>(), 16), peer_args::player_name(a[1].get<std::string>()));
    });
    mm.add_call("_cli_depart", CallAccess::HostOnly, {Arg::Int, Arg::Text}, [this](int, const eng::Variant& a) {
        const int64_t dest = a[0].get<int64_t>();
        // The range is tested on the 64-bit number, before it is narrowed to int. Anything outside
        // becomes 0, which names no planet and leaves the choice to the key.
        _cli_depart(dest > 0 && dest <= peer_args::MAX_PEER_ID ? int(dest) : 0, peer_args::clip(a[1].get<std::string>(), 64));
    });
    mm.add_call("_cli_arrive", CallAccess::HostOnly, {Arg::Int, Arg::List},
                [this](int, const eng::Variant& a) { _cli_arrive(a[1]); });
}

// --- boarding ---

void SharedShip::board(bool on) {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->shared_ship()) return;
    // A guest only asks: its own copy of the crew changes when the host's state comes back.
    if (mm->is_host)
        _do_board(1, on);
    else
        mm->send(1, "_srv_board", eng::Variant::array({on}));
}

void SharedShip::_do_board(int pid, bool on) {
    auto* mm = MultiplayerManager::get();
    if (on) {
        // A refused boarding, or leaving when not aboard, ends here without a chat line or a push.
        if (!ship_state.board(pid)) return;
        if (mm) mm->send_system_line(_name_of(pid) + " est monté à bord.");
    } else {
        if (!ship_state.is_aboard(pid)) return;
        ship_state.unboard(pid);
        if (mm) mm->send_system_line(_name_of(pid) + " a quitté le vaisseau.");
    }
    _push();
}

// --- levers and the countdown ---

void SharedShip::press_lever(const std::string& id, double value) {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->active) return;
    if (mm->is_host)
        handle_lever(1, id, value);
    else
        mm->send(1, "_srv_lever", eng::Variant::array({id, value}));
}

LeverPress SharedShip::handle_lever(int pid, const std::string& id, double value) {
    const std::string name = _name_of(pid);
    // ShipState decides whether the press counts, and a refused one is neither flashed nor pushed.
    LeverPress result = ship_state.press_lever(pid, id, value, name, _now());
    if (!result.ok) return result;
    // Pressing the console on the ground with the engines on starts the last call. This comes
    // before _push, so the state sent out already holds the countdown.
    if (id == "console" && ship_state.engines && ship_state.phase == "ground") ship_state.start_last_call(pid);
    if (auto* mm = MultiplayerManager::get()) mm->send(0, "_cli_flash", eng::Variant::array({id, name}));
    // The message shows the press to the other peers; this signal shows it on the host itself.
    lever_flash.emit(id, name);
    _push();
    return result;
}

void SharedShip::cancel_last_call() {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->active) return;
    if (mm->is_host)
        handle_cancel(1);
    else
        mm->send(1, "_srv_cancel");
}

bool SharedShip::handle_cancel(int pid) {
    // Returns false, with nothing announced, when ShipState refuses the cancellation.
    if (!ship_state.cancel_last_call(pid)) return false;
    if (auto* mm = MultiplayerManager::get()) {
        mm->send_system_line(_name_of(pid) + " annule le départ.");
        mm->chat_received.emit(MultiplayerManager::SYSTEM, "Départ annulé.");
    }
    _push();
    return true;
}

// --- crew positions and readiness ---

void SharedShip::send_ship_local(const eng::Vec3& pos, float yaw) {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->active) return;
    if (mm->is_host) {
        // The host writes its place straight into the state, and the next state sent carries it to
        // the others. Guests send theirs unreliably, as a lost position is soon replaced by a
        // newer one.
        if (ship_state.is_aboard(1)) ship_state.locals[1] = {pos, yaw};
    } else if (ship_state.is_aboard(mm->my_id())) {
        mm->send(1, "_srv_local", eng::Variant::array({vec3_variant(pos), yaw}), eng::Transfer::UnreliableOrdered);
    }
}

void SharedShip::report_ready(bool ok) {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->active) return;
    if (!mm->is_host) {
        mm->send(1, "_srv_ready_land", eng::Variant::array({ok}));
    } else if (ok) {
        ship_state.ready_peers.insert(1);
    } else {
        ship_state.ready_peers.erase(1);
    }
}

bool SharedShip::can_land_together() const {
    const auto* mm = MultiplayerManager::get();
    // Only the host of an active session waits for the others. With 1, 3 and 5 aboard and only 3
    // ready, the answer is false until 5 reports too; the host itself needs no entry.
    if (!mm || !mm->active || !mm->is_host) return true;
    return std::all_of(ship_state.aboard.begin(), ship_state.aboard.end(),
                       [&](int pid) { return pid == 1 || ship_state.ready_peers.count(pid); });
}

// --- the session's side ---

bool SharedShip::is_aboard(int pid) const { return ship_state.is_aboard(pid); }

void SharedShip::reset() {
    ship_state = ShipState();
    // The next periodic state goes out a full interval from now.
    _ship_t = MultiplayerManager::SEND_INTERVAL;
}

void SharedShip::peer_left(int pid) {
    if (!ship_state.is_aboard(pid)) return;
    ship_state.unboard(pid);
    _push();
}

bool SharedShip::_in_cabin() const {
    // host_in_cabin, when set, replaces the look-up through the hooks. With a hook unset or no
    // current interior, the answer is false.
    if (host_in_cabin) return host_in_cabin();
    const UpwardHooks& h = UpwardHooks::get();
    eng::Node* room = h.current_interior ? h.current_interior() : nullptr;
    return room && h.interior_kind && h.interior_kind(room) == "ship";
}

void SharedShip::host_step(double dt) {
    ShipState& s = ship_state;
    // While the host is in the cabin of a running flight, the flight is the source of position,
    // speed and phase. They are copied into the state before follow_ship_state, so the flight
    // reads its own current values there together with the crew's inputs.
    if (Flight* f = Flight::current; f && _in_cabin()) {
        s.abs_pos = f->abs_pos();
        if (f->ship) s.quat = glm::quat_cast(f->ship->global_transform().basis);
        s.velocity = f->velocity;
        s.phase = f->descent ? "descent" : "flight";
        f->follow_ship_state(s);
        // Cleared only after the flight has been handed the state, so a lock set since the last
        // step still reaches it.
        s.course_lock = false;
    } else if (s.phase == "flight" || s.phase == "descent") {
        // The flight has ended or the host is out of the cabin: the ship counts as parked again,
        // with engines off and nobody at the controls.
        s.wheel_pilot = 0;
        s.phase = "ground";
        s.engines = false;
        s.manual_pilot = 0;
    }
    // Kept to notice when the countdown passes a whole second: going from 4.02 to 3.98 changes the
    // rounded-up value from 5 to 4, and 4 is emitted once. A negative last_call emits nothing.
    const double before = s.last_call;
    if (s.tick(dt)) {
        _depart();
    } else if (s.last_call >= 0.0 && std::ceil(s.last_call) != std::ceil(before)) {
        last_call_changed.emit(std::ceil(s.last_call));
    }
    _ship_t -= dt;
    if (_ship_t <= 0.0) {
        // The timer restarts at a full interval instead of adding one, so a long frame causes one
        // send and not a burst.
        _ship_t = MultiplayerManager::SEND_INTERVAL;
        if (auto* mm = MultiplayerManager::get())
            mm->send(0, "_cli_ship_state", eng::Variant::array({s.to_dict()}), eng::Transfer::UnreliableOrdered);
    }
}

// --- departure and arrival ---

void SharedShip::_depart() {
    auto* mm = MultiplayerManager::get();
    // The countdown may end after the host has walked out. The phase then goes back to ground and
    // is pushed, so that the guests' copies leave the departure as well.
    if (!_in_cabin() || !ship_state.is_aboard(1)) {
        ship_state.phase = "ground";
        if (mm) mm->send_system_line("Départ impossible : l'hôte doit être à bord.");
        _push();
        return;
    }
    int dest = 0;
    std::string key;
    if (const UniverseManager* um = UniverseManager::get()) {
        // A planned journey comes first and may give a planet id, a galaxy key or both. Without
        // one, the selected planet is the destination if it differs from the one displayed;
        // otherwise dest stays 0 and key empty.
        if (!um->journey.empty()) {
            dest = int(eng::get_int(um->journey, "to_planet_id", 0));
            key = eng::get_string(um->journey, "to_galaxy_key");
        } else if (um->planet_id != um->displayed_planet) {
            dest = um->planet_id;
        }
    }
    ship_state.dest_id = dest;
    if (mm) mm->send(0, "_cli_depart", eng::Variant::array({dest, key}));
    departed.emit(dest, key);
}

void SharedShip::_cli_depart(int dest, const std::string& key) {
    ship_state.dest_id = dest;
    auto* mm = MultiplayerManager::get();
    // Each client records the destination, but only those aboard travel.
    if (!mm || !ship_state.is_aboard(mm->my_id())) return;
    const NetworkManager* nm = NetworkManager::get();
    if (!nm || !nm->is_online()) {
        if (auto* gm = GameManager::get())
            gm->toast("Hors connexion : vous ne pouvez pas voyager, vous restez à terre.", "error");
        // Tells the host to take this player off the crew, so the ship does not count someone who
        // stays on the ground.
        board(false);
        left_behind.emit();
        return;
    }
    if (auto* um = UniverseManager::get()) {
        // The planet id wins over the key, and with neither no journey is started. The journey is
        // set before departed is emitted, so its listeners find it in place.
        if (dest > 0)
            um->start_journey(dest);
        else if (!key.empty())
            um->start_journey_key(key);
    }
    departed.emit(dest, key);
}

void SharedShip::host_arrive(int planet) {
    // arrive() gives the peers who made the trip; the list sent below lets each client see whether
    // it is among them.
    const std::vector<int> who = ship_state.arrive();
    auto* mm = MultiplayerManager::get();
    if (!mm) return;
    mm->forget_ready_peers();
    eng::Variant list = eng::Variant::array();
    for (int pid : who) list.push_back(pid);
    mm->send(0, "_cli_arrive", eng::Variant::array({planet, list}));
    ship_changed.emit();
}

void SharedShip::_cli_arrive(const eng::Variant& who) {
    // The state is cleared for each client that gets the message, aboard or not, before the list
    // is looked at. A list longer than MAX_CREW therefore still resets the ship but lands nobody.
    ship_state = ShipState();
    ship_changed.emit();
    auto* mm = MultiplayerManager::get();
    if (!mm || who.size() > ShipState::MAX_CREW) return;
    const int me = mm->my_id();
    const bool landing = std::any_of(who.begin(), who.end(),
                                     [&](const eng::Variant& v) { return v.is_number_integer() && v.get<int64_t>() == me; });
    if (landing)
        if (auto* um = UniverseManager::get()) um->land();
}

// --- small helpers ---

void SharedShip::_push() {
    // Sends the whole state without waiting for the interval in host_step, then emits ship_changed
    // for listeners on this side.
    if (auto* mm = MultiplayerManager::get())
        mm->send(0, "_cli_ship_state", eng::Variant::array({ship_state.to_dict()}));
    ship_changed.emit();
}

std::string SharedShip::_name_of(int pid) const {
    const auto* mm = MultiplayerManager::get();
    if (!mm) return "?";
    auto it = mm->players.find(pid);
    return it != mm->players.end() ? it->second : "?";
}

double SharedShip::_now() const {
    // A steady clock keeps the times given to ShipState from jumping when the system time is
    // changed.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
}

}  // namespace tv
