// The peer protocol of a session: the message table with its checks, the greeting and the
// verification of every joiner, the welcome and the rejection, the roster, readiness, the
// players' state and the chat.
#include "engine/core/log.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/session_avatar.h"

namespace tv {

using peer_args::Arg;
using eng::CallAccess;

namespace {

std::string text_arg(const eng::Variant& args, size_t i) { return args[i].get<std::string>(); }

}  // namespace

// Calls are kept by name, so adding a name again replaces the earlier entry. When an endpoint is
// already open the whole table is registered on it again, which lets a call added during a session
// work at once.
void MultiplayerManager::add_call(const std::string& name, CallAccess access, std::vector<Arg> kinds,
                                  PeerHandler handler, bool verified_only) {
    _game_calls[name] = GameCall{access, std::move(kinds), std::move(handler), verified_only};
    if (_mp) _register_calls(*_mp);
}

// The core protocol; higher folders add theirs with add_call.
void MultiplayerManager::_add_core_calls() {
    // The greeting passes false for verified_only because its sender enters players only in
    // _finish_verify. With that check on, _run_call would drop each greeting and nobody could
    // join.
    add_call("_srv_hello", CallAccess::ToHost, {Arg::Text, Arg::Text},
             [this](int s, const eng::Variant& a) { _srv_hello(s, text_arg(a, 0)); }, false);
    add_call("_srv_ready", CallAccess::ToHost, {}, [this](int s, const eng::Variant&) { _srv_ready(s); });
    add_call("_srv_state", CallAccess::ToHost, {Arg::Vec3, Arg::Real, Arg::Real, Arg::Bool},
             [this](int s, const eng::Variant& a) { _srv_state(s, a); });
    add_call("_srv_chat", CallAccess::ToHost, {Arg::Text},
             [this](int s, const eng::Variant& a) { _srv_chat(s, text_arg(a, 0)); });
    add_call("_cli_welcome", CallAccess::HostOnly, {Arg::Text, Arg::Dict},
             [this](int, const eng::Variant& a) { _cli_welcome(text_arg(a, 0), a[1]); });
    add_call("_cli_reject", CallAccess::HostOnly, {Arg::Text},
             [this](int, const eng::Variant& a) { leave(peer_args::chat_text(text_arg(a, 0))); });
    add_call("_sync_roster", CallAccess::HostOnly, {Arg::Dict}, [this](int, const eng::Variant& a) {
        // A roster that fails the check leaves the former one in place, and listeners hear
        // nothing.
        auto roster = peer_args::roster(a[0], MAX_PLAYERS + 1);
        if (!roster) return drop(1, "malformed roster");
        players = *roster;
        roster_changed.emit();
    });
    // The client cleans the name and the text itself, whatever the host has done to them, and a
    // text that is empty after cleaning is not shown.
    add_call("_cli_chat", CallAccess::HostOnly, {Arg::Text, Arg::Text}, [this](int, const eng::Variant& a) {
        const std::string text = peer_args::chat_text(text_arg(a, 1));
        if (!text.empty()) chat_received.emit(peer_args::player_name(text_arg(a, 0)), text);
    });
}

// Each binding holds only the name and looks the call up when a message comes, so an entry that
// add_call has replaced since is the one that runs.
void MultiplayerManager::_register_calls(eng::Multiplayer& mp) {
    // A binding is captured by copy under a name of its own: clang 14 cannot capture one by itself.
    for (const auto& [name, call] : _game_calls)
        mp.register_call(name, call.access, [this, name = name, m = &mp](const eng::Variant& args) {
            if (m != _mp.get()) return;  // an endpoint dropped during its own poll says nothing more
            auto it = _game_calls.find(name);
            if (it != _game_calls.end()) _run_call(name, it->second, args);
        });
}

// The gate in front of each handler: first the direction, then the sender's place in the roster,
// then the shape of the arguments. Handlers index and convert args without checks of their own, so
// the kinds given to add_call must cover everything a handler reads.
void MultiplayerManager::_run_call(const std::string& name, const GameCall& call, const eng::Variant& args) {
    const int sender = _mp ? _mp->remote_sender_id() : 0;
    if (call.access == CallAccess::HostOnly) {
        if (is_host) return drop(sender, name + " sent to a host");
    } else {
        if (!is_host || !active) return drop(sender, name + " reached a program that does not host");
        if (call.verified_only && !players.count(sender)) return drop(sender, name + " from an unverified peer");
    }
    if (!peer_args::match(args, call.kinds))
        return drop(sender, name + " with malformed arguments");
    call.handler(sender, args);
}

// Only logs; the message itself is abandoned by the caller's return. The first complaint about a
// peer id is written and the id remembered until _on_peer_disconnected erases it, so one faulty
// peer cannot fill the log.
void MultiplayerManager::drop(int pid, const std::string& why) {
    if (!_complained.insert(pid).second) return;
    eng::log_warning("session: dropped a message of peer " + std::to_string(pid) + " (" + why +
                     "); its later faulty messages are dropped silently");
}

// A host's message to everyone reaches the verified players only: a peer still joining hears
// nothing but its welcome or its rejection.
bool MultiplayerManager::send(int target, const std::string& name, const eng::Variant& args, eng::Transfer transfer) {
    // Peer 1 is the host, so a host has no link to send itself anything. Callers that want the
    // effect locally must produce it themselves, as send_chat and _roster_changed do.
    if (!_mp || (target == 1 && is_host)) return false;
    if (target != 0 || !is_host) return _mp->call(target, name, args, transfer);
    std::vector<int> targets;
    // With players 1, 5 and 9 the message goes to 5 and 9. A peer that is not in the roster can
    // still be reached by naming it as the target, which is how _reject works.
    for (const auto& [pid, player] : players)
        if (pid != 1) targets.push_back(pid);
    return _mp->call_each(targets, name, args, transfer);
}

void MultiplayerManager::send_system_line(const std::string& text) {
    send(0, "_cli_chat", eng::Variant::array({SYSTEM, text}));
}

bool MultiplayerManager::_connected(int pid) const { return _mp && _mp->peer().has_peer(pid); }

// --- transport events ---

void MultiplayerManager::_on_peer_connected(int pid) {
    if (!is_host || !_mp) return;
    // The wait starts with the link and not with the greeting, so a peer that connects and stays
    // silent is rejected too.
    _verify_deadline[pid] = VERIFY_TIMEOUT;
    // Closed at the next frame, outside the transport's own event.
    if (const int crowded = _joining_links.add(pid, _mp->peer().peer_address(pid))) _disconnect_in[crowded] = 0.0;
}

// A player who is not signed in still greets, with an empty token, and the host decides what
// becomes of it. The two texts must match the kinds declared for _srv_hello.
void MultiplayerManager::_on_connected_to_host() {
    const auto* nm = NetworkManager::get();
    // The token travels once, to the host that asked for it; it is neither kept nor shown here.
    const std::string token = nm && nm->is_logged_in() ? nm->token : "";
    send(1, "_srv_hello", eng::Variant::array({token, game_version()}));
}

void MultiplayerManager::_on_peer_disconnected(int pid) {
    // The per-peer records go first, for peers that never became players as well. A verification
    // answered after this point finds the link gone in _finish_verify and ends without effect.
    _pending.erase(pid);
    _ready_peers.erase(pid);
    looks.erase(pid);
    _verify_deadline.erase(pid);
    _disconnect_in.erase(pid);
    _joining_links.remove(pid);
    _complained.erase(pid);
    ships.erase(pid);
    _peer_accounts.erase(pid);
    if (is_host && !shared_world && _ship) _ship->peer_left(pid);
    if (!is_host || !players.count(pid)) return;
    // The name is copied before the entry is erased, since the system line below still needs it.
    const std::string name = players[pid];
    players.erase(pid);
    if (SessionAvatar* found = avatar(pid)) {
        // An avatar the spawner knows is removed through the spawner, and one it does not know is
        // freed directly.
        if (_spawner && _spawner->id_of(found)) _spawner->despawn(found);
        else found->queue_free();
    }
    _roster_changed(name + " a quitté la session.");
}

// --- verification (host) ---

bool MultiplayerManager::_slots_full() const {
    // The host's own entry, id 1, takes no slot. With players 1, 4 and 7 and two slots, 3 - 1 = 2
    // and the session is full; without an entry 1, each entry counts.
    return int(players.size() - players.count(1)) >= _player_slots;
}

void MultiplayerManager::_srv_hello(int sender, const std::string& token) {
    _joining_links.greeted(sender);
    // One greeting per peer is enough: a repeat while the check runs, or after it succeeded, must
    // not start a second verification.
    if (int(players.size()) >= roster_cap || _pending.count(sender) || players.count(sender))
        return drop(sender, "greeting ignored");
    // Checked here to spare a useless verification, and again in _finish_verify because several
    // can run at once. With one slot left, two joiners may both pass here, and the one verified
    // last is rejected there.
    if (_slots_full()) return _reject(sender, SESSION_FULL);
    // Must come before the verifier is called: that path runs _finish_verify at once, which erases
    // the entry again.
    _pending.insert(sender);
    if (verifier) {
        _finish_verify(sender, verifier(token));
    } else if (dedicated) {
        _verify_with_server(sender, token);
    } else if (session_id > 0) {
        // The peer id travels in the tag, for example "uni_mp_verify|7" for peer 7, so that the
        // answer can be tied to its joiner.
        _universe_call("POST", "sessions/" + std::to_string(session_id) + "/verify-player", {{"token", token}},
                       "uni_mp_verify|" + std::to_string(sender), true);
    } else {
        _reject(sender, "Session non vérifiable (hôte hors ligne).");
    }
}

// Turns an identity into a player. Anything but a filled dictionary counts as a refusal, and a
// peer that left during the check gets neither an entry nor a message.
void MultiplayerManager::_finish_verify(int pid, const eng::Variant& ident) {
    _pending.erase(pid);
    const bool connected = _connected(pid);
    if (!ident.is_object() || ident.empty() || !connected) {
        if (connected) _reject(pid, "Jeton invalide : connexion refusée.");
        return;
    }
    if (_slots_full()) return _reject(pid, SESSION_FULL);
    _verify_deadline.erase(pid);
    _joining_links.remove(pid);
    const std::string name = peer_args::player_name(eng::get_string(ident, "username", "?"));
    players[pid] = name;
    user_ids[name] = eng::get_int(ident, "user_id", 0);
    _peer_accounts[pid] = user_ids[name];
    auto appearance = ident.find("appearance");
    const UpwardHooks& h = UpwardHooks::get();
    // The look is optional: without an appearance, or with no pack_look hook set, the player joins
    // without an entry in looks.
    if (appearance != ident.end() && appearance->is_object() && h.pack_look) {
        auto companion = ident.find("companion");
        const std::string code = companion != ident.end() && companion->is_string()
                                     ? peer_args::clip(companion->get<std::string>(), peer_args::MAX_NAME_CHARS)
                                     : "";
        looks[pid] = h.pack_look(*appearance, code);
    }
    // The planet goes out ahead of the welcome because _cli_welcome reads world_planet to choose
    // between finishing at once and waiting for the terrain.
    if (shared_world) send(pid, "_cli_world", eng::Variant::array({world_planet}));
    send(pid, "_cli_welcome", eng::Variant::array({session_name, peer_args::roster_variant(players)}));
    _roster_changed(name + " a rejoint la session.");
}

// The link stays open for REJECT_DELAY so that the reason can reach the peer; _step_timers closes
// it afterwards. Closing here could cut the message off.
void MultiplayerManager::_reject(int pid, const std::string& reason) {
    _pending.erase(pid);
    _verify_deadline.erase(pid);
    send(pid, "_cli_reject", eng::Variant::array({reason}));
    _disconnect_in[pid] = REJECT_DELAY;
}

// Host: the new roster and its system line go to every player, and the line shows here too.
void MultiplayerManager::_roster_changed(const std::string& line) {
    send(0, "_sync_roster", eng::Variant::array({peer_args::roster_variant(players)}));
    send_system_line(line);
    chat_received.emit(SYSTEM, line);
    roster_changed.emit();
}

namespace {

// Counts every wait down; gives the peers whose wait ended, and forgets them.
std::vector<int> expired(std::map<int, double>& waits, double dt) {
    std::vector<int> ended;
    for (auto it = waits.begin(); it != waits.end();) {
        // A wait that reaches exactly zero has ended, and one set to 0.0 ends at the next step.
        // The erase hands back the following iterator, so the walk goes on safely past a removed
        // entry.
        it->second -= dt;
        if (it->second > 0.0) {
            ++it;
            continue;
        }
        ended.push_back(it->first);
        it = waits.erase(it);
    }
    return ended;
}

}  // namespace

void MultiplayerManager::_step_timers(double dt) {
    // Rejected links close first: a rejection made below waits for the next frame's poll.
    for (int pid : expired(_disconnect_in, dt))
        if (_connected(pid)) _mp->peer().disconnect_peer(pid);
    // expired has already forgotten these peers, so each is rejected at most once per deadline.
    // Peers that became players or left in the meantime are passed over.
    for (int pid : expired(_verify_deadline, dt))
        if (active && is_host && _connected(pid) && !players.count(pid)) _reject(pid, "Vérification trop longue.");
    // A _welcome_wait of -1 means that no welcome is pending. The return below leaves the whole
    // function between two steps, so a timer that must run each frame belongs above this block.
    if (_welcome_wait >= 0) {
        _welcome_step -= dt;
        if (_welcome_step > 0.0) return;
        _welcome_step = SEND_INTERVAL;
        const UpwardHooks& h = UpwardHooks::get();
        const bool arrived = h.has_manifest && h.has_manifest() && h.planet_id && h.planet_id() == world_planet;
        // The count only goes down while the planet has not arrived. When it runs out the join is
        // finished anyway, so a missing manifest delays the player by about WELCOME_WAIT_STEPS
        // times SEND_INTERVAL and no more.
        if (arrived || --_welcome_wait <= 0) _finish_welcome();
    }
}

// --- welcome (client) ---

void MultiplayerManager::_cli_welcome(const std::string& name, const eng::Variant& roster) {
    auto checked = peer_args::roster(roster, MAX_PLAYERS + 1);
    if (!checked) return drop(1, "malformed welcome");
    session_name = peer_args::clip(peer_args::chat_text(name), 60);
    players = *checked;
    roster_changed.emit();
    // In a shared world the roster is already in use, but the join is reported only by
    // _step_timers, once the planet has arrived or the wait has run out.
    if (shared_world && world_planet > 0) {
        _welcome_wait = WELCOME_WAIT_STEPS;
        _welcome_step = SEND_INTERVAL;
        return;
    }
    _finish_welcome();
}

void MultiplayerManager::_finish_welcome() {
    _welcome_wait = -1;
    // Only a join in progress is reported, so a second welcome renews the roster without starting
    // the session again. The flag falls before the signals, for listeners that come back here.
    if (!_joining) return;
    _joining = false;
    join_result.emit(true, "");
    session_started.emit();
}

// --- readiness and state ---

// Answered once per link: a repeat would only send the whole building list again.
void MultiplayerManager::_srv_ready(int sender) {
    if (!_ready_peers.insert(sender).second) return drop(sender, "readiness repeated");
    if (shared_world) _send_buildings(sender);
    _spawn_for(sender);
    refresh_visibility();
}

void MultiplayerManager::_srv_state(int sender, const eng::Variant& args) {
    auto pos = peer_args::world_position(args[0]);
    const double speed = peer_args::real(args[2]);
    // The state is refused whole, not clamped: a position that fails the check or a speed outside
    // 0 to MAX_SPEED leaves the last applied state as it was.
    if (!pos || speed < 0.0 || speed > peer_args::MAX_SPEED) return drop(sender, "player state out of bounds");
    _apply_state(sender, *pos, float(peer_args::real(args[1])), float(speed), args[3].get<bool>());
}

void MultiplayerManager::_send_state() {
    const GameManager* gm = GameManager::get();
    if (!gm || !gm->local_player_state || dedicated) return;
    const PlayerState& me = *gm->local_player_state;
    const float speed = me.horizontal_speed();
    // The host is player 1 and applies its own state directly, without a message and without the
    // bounds of _srv_state.
    if (is_host) {
        _apply_state(1, me.position, me.yaw, speed, me.is_scanning());
        return;
    }
    if (!_mp || _mp->peer().status() != eng::MultiplayerPeer::Status::Connected) return;
    if (!players.count(1) && !shared_world) return;
    // The order position, yaw, speed, scanning must match the kinds of _srv_state. States may get
    // lost, since the next one replaces them, but an older one must not overtake a newer one.
    send(1, "_srv_state",
         eng::Variant::array({eng::Variant::array({me.position.x, me.position.y, me.position.z}), me.yaw, speed,
                              me.is_scanning()}),
         eng::Transfer::UnreliableOrdered);
    if (shared_world) _send_ship_record();
}

// --- chat ---

void MultiplayerManager::send_chat(const std::string& text) {
    const std::string line = peer_args::chat_text(text);
    if (line.empty() || !active) return;
    // A host's broadcast skips the host, so it shows its own line here. A client shows nothing
    // yet: its line appears when the host sends it back through _cli_chat.
    if (is_host) {
        const std::string me = my_name();
        send(0, "_cli_chat", eng::Variant::array({me, line}));
        chat_received.emit(me, line);
    } else {
        send(1, "_srv_chat", eng::Variant::array({line}));
    }
}

void MultiplayerManager::_srv_chat(int sender, const std::string& text) {
    const std::string line = peer_args::chat_text(text);
    if (line.empty()) return;
    // The name comes from the host's roster and not from the message, so a peer cannot speak under
    // another name. The sender must already be in players, because this lookup would otherwise add
    // an empty entry.
    const std::string who = players[sender];
    send(0, "_cli_chat", eng::Variant::array({who, line}));
    chat_received.emit(who, line);
}

}  // namespace tv
