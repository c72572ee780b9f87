/*
 * Owns the life of a multiplayer session, from opening or joining it to clearing it. host() and
 * join_ip() build an endpoint and hand it to _install(), whose signal handlers then drive the
 * session, while process() polls that endpoint and runs the timers. Requests to the web service go
 * out through _universe_call() and come back by tag in _on_universe(). leave() is the common way
 * out: it retires the endpoint, resets the session fields and then tells the listeners. The planet
 * scene may be attached before or after the session starts, so _install() and attach_world() each
 * wire the spawner to the endpoint.
 */
#include "game/networking/multiplayer_manager.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/core/app_version.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/network_manager.h"
#include "game/networking/session_avatar.h"

namespace tv {

namespace {

MultiplayerManager* g_instance = nullptr;

const char* const STORY_REFUSAL = "Indisponible en mode histoire.";
const char* const HOST_UNREACHABLE = "Hôte injoignable (port ouvert ? voir docs/MULTIPLAYER.md).";

}  // namespace

MultiplayerManager::MultiplayerManager() : eng::Node("MultiplayerManager") {
    set_process_mode(eng::ProcessMode::Always);
    g_instance = this;
    SessionChat::install(this);
    _add_core_calls();
    _add_world_calls();
    _add_command_calls();
    _add_ship_calls();
}

MultiplayerManager::~MultiplayerManager() {
    // The test keeps an older instance from clearing the pointer of a newer one.
    if (g_instance == this) g_instance = nullptr;
}

MultiplayerManager* MultiplayerManager::get() { return g_instance; }

void MultiplayerManager::start(const std::vector<std::string>& args) {
    if (GameManager::args_have(args, "--tv-test")) bind_address = "127.0.0.1";
    // A probe admits anyone without sign-in: it stays on this machine and is never announced.
    if (GameManager::args_have(args, "--tv-mp-probe")) {
        bind_address = "127.0.0.1";
        publish = false;
    }
    // The signal carries the replies to other callers' requests as well; _on_universe() picks out
    // its own by tag.
    if (auto* nm = NetworkManager::get())
        nm->universe_response.connect(this, [this](std::string tag, int code, eng::Variant data) {
            _on_universe(tag, code, data);
        });
    // The hooks look the manager up at each call instead of capturing it. After its destruction
    // they give neutral answers, such as peer id 1, ping -1 or an empty name, and do not touch a
    // dead object.
    UpwardHooks& h = UpwardHooks::get();
    h.sessions = [] { return static_cast<SessionService*>(MultiplayerManager::get()); };
    h.leave_session = [] {
        if (auto* mm = MultiplayerManager::get()) mm->leave();
    };
    h.session_active = [] { return MultiplayerManager::get() && MultiplayerManager::get()->active; };
    h.shared_ship = [] { return MultiplayerManager::get() && MultiplayerManager::get()->shared_ship(); };
    h.is_host = [] { return MultiplayerManager::get() && MultiplayerManager::get()->is_host; };
    h.join_code = [] { return MultiplayerManager::get() ? MultiplayerManager::get()->join_code : std::string(); };
    h.session_name = [] { return MultiplayerManager::get() ? MultiplayerManager::get()->session_name : std::string(); };
    h.players = [] {
        return MultiplayerManager::get() ? MultiplayerManager::get()->players : std::map<int, std::string>();
    };
    h.own_peer_id = [] { return MultiplayerManager::get() ? MultiplayerManager::get()->my_id() : 1; };
    h.ping_ms = [](int pid) { return MultiplayerManager::get() ? MultiplayerManager::get()->ping_ms(pid) : -1; };
    h.roster_changed = [] {
        return MultiplayerManager::get() ? &MultiplayerManager::get()->roster_changed : nullptr;
    };
}

// --- endpoints ---

std::unique_ptr<eng::Multiplayer> MultiplayerManager::make_peer(bool as_server, const std::string& address, int port,
                                                                int max_clients) const {
    auto mp = std::make_unique<eng::Multiplayer>();
    // The packet and timeout limits are set before the endpoint is opened, so they hold from the
    // first packet. Only the building list is let through as a large call.
    mp->peer().large_packet_bytes = BUILDING_LIST_BYTES;
    mp->allow_large_call("_cli_buildings");
    if (as_server) {
        // These budgets bound what one client can send and apply to the hosting side only; the
        // joining side sets its timeouts instead.
        mp->peer().set_client_budget(CLIENT_RATE, CLIENT_BURST);
        mp->peer().max_client_packet_bytes = CLIENT_PACKET_BYTES;
        if (!mp->peer().create_host(port, max_clients, bind_address)) return nullptr;
    } else {
        mp->peer().set_default_timeout(CLIENT_TIMEOUT_LIMIT, CLIENT_TIMEOUT_MIN, CLIENT_TIMEOUT_MAX);
        if (address.empty() || !mp->peer().create_client(address, port)) return nullptr;
    }
    return mp;
}

// Takes ownership of the endpoint and retires the previous one first. Each handler compares its
// captured pointer with _mp, because a retired endpoint can still emit signals while its poll
// finishes, and these must not act on the new session.
void MultiplayerManager::_install(std::unique_ptr<eng::Multiplayer> mp) {
    _drop_transport();
    _mp = std::move(mp);
    eng::Multiplayer* m = _mp.get();
    _register_calls(*m);
    auto& peer = m->peer();
    peer.peer_connected.connect(this, [this, m](int pid) {
        if (m == _mp.get()) _on_peer_connected(pid);
    });
    peer.peer_disconnected.connect(this, [this, m](int pid) {
        if (m == _mp.get()) _on_peer_disconnected(pid);
    });
    peer.connected_to_server.connect(this, [this, m] {
        if (m == _mp.get()) _on_connected_to_host();
    });
    peer.connection_failed.connect(this, [this, m] {
        if (m == _mp.get()) _on_connection_failed();
    });
    peer.server_disconnected.connect(this, [this, m] {
        if (m == _mp.get()) leave("L'hôte a fermé la session.");
    });
    // The scene may already be attached, in which case its spawner still has no endpoint.
    if (_spawner) _spawner->set_multiplayer(m);
}

// The endpoint may be dropped from inside its own poll (a rejection, a lost host): it is closed
// and freed once that poll has returned.
void MultiplayerManager::_drop_transport() {
    if (!_mp) return;
    // The spawner lets go first, since it would otherwise keep a pointer to an endpoint that
    // process() frees.
    if (_spawner) _spawner->set_multiplayer(nullptr);
    _retired.push_back(std::move(_mp));
}

// --- hosting and joining ---

bool MultiplayerManager::_story_mode() const {
    const GameManager* gm = GameManager::get();
    return gm && gm->story_mode;
}

bool MultiplayerManager::host(const std::string& name, int port, const std::string& visibility, int max_players) {
    if (_story_mode()) {
        session_failed.emit(STORY_REFUSAL);
        return false;
    }
    if (active) return false;
    // max_players counts the host, so 4 gives 3 guest slots and, with the joining room of 8, an
    // endpoint for 11 links. A request for 1 still leaves one guest slot.
    const int slots = std::max(1, max_players - 1);
    auto mp = make_peer(true, "", port, slots + JoiningLinks::JOINING_ROOM);
    if (!mp) {
        session_failed.emit("Port " + std::to_string(port) + " indisponible.");
        return false;
    }
    _install(std::move(mp));
    active = true;
    is_host = true;
    _player_slots = slots;
    session_name = name;
    // The host is always peer 1, the same id that my_id() answers for it.
    players = {{1, my_name()}};
    auto* nm = NetworkManager::get();
    // Publishing is optional: signed out, or with `publish` off, the session still starts and can
    // be joined by address.
    if (publish && nm && nm->is_logged_in()) {
        eng::Variant body = {{"name", name},
                             {"port", port},
                             {"max_players", max_players},
                             {"visibility", visibility},
                             {"lan_ip", lan_address(eng::App::local_addresses())},
                             {"game_version", game_version()}};
        const UpwardHooks& h = UpwardHooks::get();
        const int planet = h.planet_id ? h.planet_id() : 0;
        if (planet > 0) body["planet_id"] = planet;
        _universe_call("POST", "sessions", body, "uni_mp_create", true);
    }
    session_started.emit();
    return true;
}

// True only means that the attempt has begun; the outcome arrives later through join_result.
// `active` is set at once, so a second attempt is refused while this one is under way.
bool MultiplayerManager::join_ip(const std::string& address, int port) {
    if (_story_mode()) {
        join_result.emit(false, STORY_REFUSAL);
        return false;
    }
    if (active || address.empty()) {
        join_result.emit(false, "Adresse invalide ou session déjà active.");
        return false;
    }
    auto mp = make_peer(false, address, port);
    if (!mp) {
        join_result.emit(false, "Connexion impossible.");
        return false;
    }
    _install(std::move(mp));
    active = true;
    is_host = false;
    _joining = true;
    // Kept for the retry on the local address in _on_connection_failed().
    _join_port = port;
    return true;
}

void MultiplayerManager::_on_connection_failed() {
    // A host without room refuses the link itself: it is there, only full.
    if (_mp && _mp->peer().refused_full()) _fallback_lan.clear();
    // The reason must be read before _drop_transport(), which moves the endpoint out of _mp.
    const char* reason = _mp && _mp->peer().refused_full() ? SESSION_FULL.c_str() : HOST_UNREACHABLE;
    _drop_transport();
    active = false;
    if (!_fallback_lan.empty()) {
        // Copied and cleared before the retry, so a second failure ends the join instead of trying
        // the same address forever. `active` is already false here, as join_ip() refuses to run
        // during a session.
        const std::string lan = _fallback_lan;
        _fallback_lan.clear();
        _joining = false;
        join_ip(lan, _join_port);
        return;
    }
    _joining = false;
    join_result.emit(false, reason);
}

void MultiplayerManager::join_session(const eng::Variant& info) {
    const eng::Variant& d = NetworkManager::as_dict(info);
    auto lan = d.find("lan_ip");
    // Remembers the local address as a second try in case the public one fails. Without a usable
    // "lan_ip" the field is emptied, so an address from an earlier join is not used.
    _fallback_lan = lan != d.end() && lan->is_string() ? lan->get<std::string>() : "";
    // A missing port gives DEFAULT_PORT, while one outside 1..65535 is passed on as 0 instead of
    // being cut down by the cast.
    const int64_t port = eng::get_int(d, "port", DEFAULT_PORT);
    join_ip(eng::get_string(d, "ip"), port > 0 && port <= 65535 ? int(port) : 0);
}

// In story mode the web service client refuses these calls itself (and counts them).
void MultiplayerManager::join_by_code(const std::string& code) {
    // Typed codes may carry blanks or small letters: " ab12 " is sent as "AB12".
    _universe_call("POST", "sessions/join", {{"join_code", eng::text::to_upper(eng::text::trim(code))}},
                   "uni_mp_join", true);
}

void MultiplayerManager::request_list(int planet_id, bool free_only) {
    std::string path = "sessions?free_slots=" + std::to_string(free_only ? 1 : 0);
    if (planet_id > 0) path += "&planet_id=" + std::to_string(planet_id);
    _universe_call("GET", path, eng::Variant(), "uni_mp_list");
}

void MultiplayerManager::request_servers() { _universe_call("GET", "servers", eng::Variant(), "uni_mp_servers"); }

void MultiplayerManager::_universe_call(const std::string& method, const std::string& path, const eng::Variant& body,
                                        const std::string& tag, bool front) const {
    if (auto* nm = NetworkManager::get()) nm->universe_call(method, path, body, tag, front);
}

std::string MultiplayerManager::game_version() const {
    const std::string v = TV_APP_VERSION;
    return v.empty() ? "0" : v;
}

// --- web service replies ---

void MultiplayerManager::_on_universe(const std::string& tag, int code, const eng::Variant& reply) {
    if (!eng::text::starts_with(tag, "uni_mp_")) return;
    const eng::Variant& d = NetworkManager::as_dict(eng::get_dict(reply, "data"));
    // A code other than 200 yields an empty list, so listeners of the list signals still get an
    // answer.
    const eng::Variant list = code == 200 ? eng::get_list(reply, "data") : eng::Variant::array();
    if (tag == "uni_mp_create") {
        // The player may have left before the reply came; it must not give an id to a session that
        // has ended.
        if (!active || !is_host) return;
        if (code == 200) {
            const int64_t id = eng::get_int(d, "id", 0);
            // An id outside 1..MAX_PEER_ID becomes 0, which means unpublished: _heartbeat() then
            // sends nothing and leave() has nothing to delete.
            session_id = id > 0 && id <= peer_args::MAX_PEER_ID ? int(id) : 0;
            join_code = peer_args::clip(eng::get_string(d, "join_code"), 32);
            _hb = HEARTBEAT;
        } else {
            // Only the publishing failed; the session itself goes on.
            session_failed.emit("Session non publiée (code " + std::to_string(code) +
                                ") : joignable par IP seulement.");
        }
    } else if (tag == "uni_mp_list") {
        list_received.emit(list);
    } else if (tag == "uni_mp_servers") {
        servers_received.emit(list, code == 200);
    } else if (tag == "uni_mp_join") {
        if (code == 200) {
            join_session(d);
        } else {
            const std::string msg = eng::get_string(NetworkManager::as_dict(reply), "message");
            join_result.emit(false, msg.empty() ? "Code inconnu ou partie terminée." : msg);
        }
    } else if (eng::text::starts_with(tag, "uni_mp_verify|")) {
        // The prefix is 14 characters long, so "uni_mp_verify|12" leaves "12". At most ten digits
        // keep std::stoll from throwing, and the cap on the next step makes the cast to int exact.
        const std::string id = tag.substr(14);
        if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos) return;
        const int pid = int(std::min<long long>(std::stoll(id), peer_args::MAX_PEER_ID));
        if (!_pending.count(pid)) return;  // left, rejected or already finished
        // On a failed call an empty object takes the place of the account data.
        _finish_verify(pid, code == 200 ? d : eng::Variant::object());
    }
}

// --- leaving ---

void MultiplayerManager::leave(const std::string& reason) {
    // Ends a session or a join still under way, and does nothing without one. The order matters:
    // the service call needs session_id, and _leave_world() depends on flags that _reset_session()
    // clears.
    if (!active) return;
    if (is_host && session_id > 0) _universe_call("DELETE", "sessions/" + std::to_string(session_id), eng::Variant(), "uni_mp_del");
    _drop_transport();
    if (shared_world && !is_host) _leave_world();
    // Saved because the reset clears it; a join cut short still owes its caller a join_result.
    const bool was_joining = _joining;
    _reset_session();
    if (was_joining) join_result.emit(false, reason.empty() ? "Session quittée." : reason);
    // The nodes are only queued for deletion, since leave() can run inside the endpoint's poll
    // when the host closes the session.
    if (_avatars)
        for (eng::Node* avatar : _avatars->children()) avatar->queue_free();
    if (_ghosts)
        for (eng::Node* ghost : _ghosts->children()) ghost->queue_free();
    // Emitted after the reset, so listeners already see an inactive manager and may open another
    // session from here.
    session_ended.emit();
    if (!reason.empty()) chat_received.emit(SYSTEM, reason);
}

// Returns the session fields to their idle values. A new field that describes one session has to
// be cleared here, or its value leaks into the next one. The bind address, the public address and
// the session name are left as they are.
void MultiplayerManager::_reset_session() {
    dedicated = shared_world = active = is_host = _joining = false;
    world_planet = 0;
    server_claims = eng::Variant::array();
    server_claims_loaded = false;
    session_id = 0;
    join_code.clear();
    players.clear();
    user_ids.clear();
    _peer_accounts.clear();
    _building_owners.clear();
    looks.clear();
    _pending.clear();
    _ready_peers.clear();
    _joining_links.clear();
    _player_slots = 0;
    _verify_deadline.clear();
    _disconnect_in.clear();
    _complained.clear();
    _tp_requests.clear();
    ships.clear();
    _ghost_target.clear();
    server_token.clear();
    api_base.clear();
    max_players = listen_port = 0;
    _verify_queue.clear();
    _verify_calls = 0;
    _welcome_wait = -1;
    if (_ship) _ship->reset();
}

// --- the planet scene ---

void MultiplayerManager::attach_world(eng::Node* world) {
    if (eng::Node* old = _mp_root.get())
        if (eng::Node* parent = old->parent()) parent->remove_child(old);
    if (!world) return;
    auto root = std::make_unique<eng::Node>("MPRoot");
    // The session goes on while this player's game is paused: avatars keep being replicated.
    root->set_process_mode(eng::ProcessMode::Always);
    _avatars = root->add_new_child<eng::Node>("Avatars");
    auto* spawner = root->add_new_child<eng::MultiplayerSpawner>("Spawner");
    // Avatars stay hidden until refresh_visibility() shows them to peers whose scene is ready, as
    // a peer without a scene has nowhere to build them.
    spawner->visible_by_default = false;
    spawner->set_spawn_parent(_avatars.get());
    spawner->set_factory([this](const eng::Variant& data) { return _make_avatar(data); });
    // Without a session yet, _install() makes this connection later.
    if (_mp) spawner->set_multiplayer(_mp.get());
    _spawner = spawner;
    _ghosts = root->add_new_child<eng::Node>("ShipGhosts");
    _mp_root = world->add_child(std::move(root));
    if (!active) return;
    if (is_host) {
        // The host's own scene is ready by now. A dedicated server has no player of its own, so
        // peer 1 is not entered.
        if (!dedicated) _ready_peers.insert(1);
        // Players who joined before the scene existed get their avatars now; _spawn_for() does
        // nothing without a spawner.
        for (const auto& [pid, name] : players) _spawn_for(pid);
    } else {
        // Spawning is the host's work, so a client only reports that its scene is in place.
        send(1, "_srv_ready");
    }
}

// --- the frame ---

void MultiplayerManager::process(double dt) {
    _clock += dt;
    if (_mp) _mp->poll();
    // Retired endpoints are freed only here, after the poll has returned, because a handler inside
    // that poll may have retired the very endpoint being polled.
    _retired.clear();
    _step_timers(dt);
    // Tested after the poll and the timers, either of which can end the session.
    if (active) _step_session(dt);
}

void MultiplayerManager::_step_session(double dt) {
    // A dedicated server has no player state to send and uses its own heartbeat, so the rest of
    // the step is skipped.
    if (dedicated) return _ded_tick(dt);
    _send -= dt;
    if (_send <= 0.0) {
        // Set, not added to, so a long frame causes one send and no burst to catch up.
        _send = SEND_INTERVAL;
        _send_state();
    }
    // The two ship modes exclude each other: in a common session the host steps the single ship,
    // and in a shared world each client moves the ghosts of the others.
    if (is_host && !shared_world && _ship) _ship->host_step(dt);
    if (!is_host && shared_world) _step_ghosts(dt);
    if (is_host) _heartbeat(dt);
}

void MultiplayerManager::_heartbeat(double dt) {
    // Until the service has given an id there is no published session to keep alive.
    if (session_id <= 0) return;
    _hb -= dt;
    if (_hb > 0.0) return;
    _hb = HEARTBEAT;
    _universe_call("POST", "sessions/" + std::to_string(session_id) + "/heartbeat",
                   {{"players_count", int(players.size())}}, "uni_mp_hb");
}

// --- small questions ---

std::string MultiplayerManager::my_name() const {
    const auto* nm = NetworkManager::get();
    const std::string name = nm ? eng::get_string(NetworkManager::as_dict(nm->user), "username") : "";
    return name.empty() ? "Joueur" : peer_args::player_name(name);
}

int MultiplayerManager::my_id() const {
    // Outside a session the answer is 1 too, so the local player has the same id alone and as
    // host.
    if (!active || is_host || !_mp) return 1;
    return _mp->unique_id();
}

int MultiplayerManager::ping_ms(int pid) const {
    // -1 means that there is nothing to measure. A client is linked only to the host, so it can
    // ask about peer 1 and no other.
    if (!active || !_mp || pid == my_id()) return -1;
    if (!is_host && pid != 1) return -1;
    return _mp->peer().round_trip_time(pid);
}

// An exact name wins at once, ignoring case; otherwise a prefix counts only when it fits one
// player. With Anna and Andre, "ann" finds Anna, while "an" fits both and gives 0.
int MultiplayerManager::find_player(const std::string& name) const {
    const std::string wanted = eng::text::to_lower(name);
    int found = 0, starting = 0;
    for (const auto& [pid, player] : players) {
        const std::string lower = eng::text::to_lower(player);
        if (lower == wanted) return pid;
        if (eng::text::starts_with(lower, wanted)) {
            found = pid;
            ++starting;
        }
    }
    return starting == 1 ? found : 0;
}

bool MultiplayerManager::is_aboard(int pid) const { return active && _ship && _ship->is_aboard(pid); }

// Gives the first address that starts with one of the two private prefixes, in the order of the
// list, or an empty text when none does.
std::string MultiplayerManager::lan_address(const std::vector<std::string>& addresses) {
    for (const std::string& a : addresses)
        if (eng::text::starts_with(a, "192.168.") || eng::text::starts_with(a, "10.")) return a;
    return "";
}

}  // namespace tv
