#pragma once
// MultiplayerManager: the sessions that let players share a world. It hosts a session (peer 1,
// published on the web service with a heartbeat when signed in), joins one by address, list
// record or invitation code, lists sessions and dedicated servers, and leaves. Once a link
// exists it speaks the peer protocol: the joiner's greeting, its verification through the web
// service (or a `verifier`), the welcome or the rejection, the roster, readiness, the players'
// state ten times a second and the session chat with its system lines. It owns the session's
// nodes under the planet scene ("MPRoot": avatars, their spawner, ship ghosts) and the avatars.
//
// The host is the only authority and trusts no peer: every message is checked for its sender,
// the sender's standing (connected, verified), its argument count and kinds, bounded texts and
// finite, bounded numbers before it changes anything; anything else is dropped and logged once
// per peer. Client-to-host calls addressed to anyone but the host are dropped, never relayed.
//
// Higher folders add their own messages with `add_call` (the same checks apply) and the shared
// ship registers itself as the `ShipSide`. It runs for the whole program, also while paused.
// Sources: multiplayer_manager.cpp (lifecycle, service calls, frame), multiplayer_protocol.cpp
// (messages, verification, roster, chat), multiplayer_avatars.cpp (avatars), shared_world.cpp
// (a dedicated server's buildings: its rules, placements and removals, and the clients' side),
// session_commands.cpp (slash commands and teleports), dedicated_server.cpp (dedicated hosting,
// the server's own calls to the web service, its heartbeat and claims).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"
#include "engine/net/http_request.h"
#include "engine/net/multiplayer.h"
#include "engine/net/replication.h"
#include "game/core/session_service.h"
#include "game/networking/joining_links.h"
#include "game/networking/session_chat.h"
#include "game/networking/peer_args.h"

namespace tv {

class SessionAvatar;

// What the session needs of the shared ship, which lives in a higher folder and registers itself.
class ShipSide {
public:
    virtual ~ShipSide() = default;
    virtual bool is_aboard(int pid) const = 0;
    // A fresh ship state (the session ended).
    virtual void reset() = 0;
    // Host: a peer's link closed while the ship may hold it.
    virtual void peer_left(int pid) = 0;
    // Host of a session that is not a shared world, every frame after the state send.
    virtual void host_step(double dt) = 0;
};

class MultiplayerManager : public eng::Node, public SessionService, public SessionChat {
public:
    static constexpr double HEARTBEAT = 15.0;
    static constexpr double SEND_INTERVAL = 0.1;
    static constexpr double VERIFY_TIMEOUT = 10.0;
    static constexpr double REJECT_DELAY = 0.3;     // the reason arrives before the link closes
    static constexpr int WELCOME_WAIT_STEPS = 60;   // shared world: 60 x 0.1 s for its manifest
    static constexpr int MAX_PLAYERS = 16;
    static constexpr int DEFAULT_MAX_PLAYERS = 4;
    // The refusal of a joiner when every player slot is taken (the transport's, too).
    static inline const std::string SESSION_FULL = "Serveur complet";
    // A client's link to its host: declared gone after 2.5 to 5 s without acknowledgement.
    // What a host takes from each client: messages a second, the burst above them, and the
    // largest packet. Only the host's whole building list may travel past the usual packet size.
    static constexpr double CLIENT_RATE = 40.0, CLIENT_BURST = 80.0;
    static constexpr size_t CLIENT_PACKET_BYTES = 4 * 1024;
    static constexpr size_t BUILDING_LIST_BYTES = 1024 * 1024;
    static constexpr uint32_t CLIENT_TIMEOUT_LIMIT = 8, CLIENT_TIMEOUT_MIN = 2500, CLIENT_TIMEOUT_MAX = 5000;
    static inline const std::string SYSTEM = "Système";

    MultiplayerManager();
    ~MultiplayerManager() override;
    static MultiplayerManager* get();
    // Reads the user options (--tv-test and --tv-mp-probe listen on the loopback address only, and
    // a probe publishes nothing), subscribes to the web service's replies and fills the session's
    // upward hooks.
    void start(const std::vector<std::string>& args = {});

    // --- sessions ---
    // A server listening on `port` for `max_clients`, or a client of address:port; null when the
    // transport refuses.
    std::unique_ptr<eng::Multiplayer> make_peer(bool as_server, const std::string& address = "",
                                                int port = DEFAULT_PORT, int max_clients = 8) const;
    bool host(const std::string& name, int port, const std::string& visibility, int max_players);
    bool host(const std::string& name, int port, const std::string& visibility) override {
        return host(name, port, visibility, DEFAULT_MAX_PLAYERS);
    }
    bool join_ip(const std::string& address, int port) override;
    void join_session(const eng::Variant& info) override;
    void join_by_code(const std::string& code) override;
    void request_list(int planet_id, bool free_only) override;
    void request_servers() override;
    void leave(const std::string& reason = "");
    // Builds the session's nodes under a newly built planet scene (an older "MPRoot" goes at once).
    void attach_world(eng::Node* world);

    std::string my_name() const override;
    int my_id() const;
    int ping_ms(int pid) const;
    bool shared_ship() const { return active && !shared_world; }
    // A join started and neither welcomed nor failed yet.
    bool joining() const { return _joining; }
    // The player called `name` (any case), else the only one whose name begins with it; 0 otherwise.
    int find_player(const std::string& name) const;
    bool is_aboard(int pid) const;
    // The first of `addresses` in 192.168.* or 10.*, "" when none.
    static std::string lan_address(const std::vector<std::string>& addresses);

    // --- protocol (multiplayer_protocol.cpp) ---
    void send_chat(const std::string& text) override;
    bool in_session() const override { return active; }

    // A message of a higher folder. ToHost calls run on the host for a verified sender (or any
    // connected sender when `verified_only` is false); HostOnly calls run on a client.
    using PeerHandler = std::function<void(int sender, const eng::Variant& args)>;
    void add_call(const std::string& name, eng::CallAccess access, std::vector<peer_args::Arg> kinds,
                  PeerHandler handler, bool verified_only = true);
    // Sends a call to one peer (target > 1), the host (1) or every other peer (0).
    bool send(int target, const std::string& name, const eng::Variant& args = eng::Variant::array(),
              eng::Transfer transfer = eng::Transfer::Reliable);
    // A "Système" chat line to every client.
    void send_system_line(const std::string& text);
    // Logs the first dropped message of a peer; later ones are dropped silently.
    void drop(int pid, const std::string& why);
    void set_ship_side(ShipSide* side) { _ship = side; }
    // The shared ship arrived: every planet scene will be rebuilt and report ready again.
    void forget_ready_peers() { _ready_peers.clear(); }
    bool is_ready(int pid) const { return _ready_peers.count(pid) != 0; }
    void mark_ready(int pid) { _ready_peers.insert(pid); }
    ShipSide* ship_side() const { return _ship; }
    eng::Multiplayer* transport() const { return _mp.get(); }

    // --- avatars (multiplayer_avatars.cpp) ---
    SessionAvatar* avatar(int pid) const;
    void refresh_visibility();
    // Spawn data for one player, as the host builds it.
    eng::Variant avatar_data(int pid) const;

    // --- shared world (shared_world.cpp) ---
    static constexpr int MAX_WORLD_BUILDINGS = 5000;
    static constexpr double MAX_BUILD_COORD = 50000.0;
    static constexpr double CLOSE_FACTOR = 2.2;  // times the new piece's footprint radius
    static constexpr double CLOSE_HEIGHT = 6.0;  // pieces further apart in height never crowd
    // Server: "" when a piece of `type` may stand at `pos` with yaw `rot` for `who`, else why not.
    std::string validate_build(const std::string& type, const eng::Vec3& pos, float rot,
                               const std::string& who = "") const;
    // Server: {"ok": false, "reason"} when refused, {"ok": true, "reason": "", "entry"} when placed.
    eng::Variant server_place(const std::string& type, const eng::Vec3& pos, float rot, const std::string& who = "");
    // Server: removes the building `id` placed by `who` (by anyone when `force`); true when removed.
    bool server_remove(const std::string& id, const std::string& who = "", bool force = false);
    // Called with "add" after every placement and "remove" after every removal; stores nothing.
    void persist_building(const std::string& action, const eng::Variant& entry);
    // Client: asks the server to place or remove; false when the request could not leave.
    bool request_build(const std::string& type, const eng::Vec3& pos, float rot);
    bool request_remove(const std::string& id);

    // --- dedicated server (dedicated_server.cpp) ---
    static constexpr double SERVER_HEARTBEAT = 30.0;
    static constexpr double SHIP_BROADCAST = 0.2;
    static constexpr double SERVER_CALL_TIMEOUT = 8.0;
    static constexpr int MAX_VERIFY_CALLS = 8;  // verification calls in flight; later joiners wait
    // Opens a dedicated session: no player of its own, a shared world of `planet`, the server's
    // own `token` and service address (`api`, or the web service client's when empty).
    bool host_dedicated(const std::string& name, int port, int max_players, int planet, const std::string& token,
                        const std::string& api = "");
    // Asks the service for the land claims of the shared world's planet.
    void refresh_server_claims();
    // One call of the server to the web service with its bearer; `cb` gets (status, reply
    // object), status 0 when no reply came.
    using ServerReply = std::function<void(int status, const eng::Variant& reply)>;
    std::string game_version() const;

    // --- ship records and ghost ships (ghost_ships.cpp) ---
    static constexpr int MAX_GHOSTS = 128;  // records in one ghost-ship message
    struct ShipRecord {
        eng::Vec3 pos;
        float yaw = 0.0f;
        bool visible = true;
        bool flame = false;
    };
    // The ghost-ship dictionary: peer id (decimal text) -> [position, yaw, visible, flame].
    eng::Variant ships_variant() const;

    // --- slash commands (session_commands.cpp) ---
    static constexpr double TP_TIMEOUT = 60.0;
    // The last known position of a player; an infinite vector when unknown.
    eng::Vec3 player_pos(int pid) const;

    // --- state ---
    bool active = false;
    bool is_host = false;
    int session_id = 0;
    std::string join_code;
    std::string session_name;
    std::map<int, std::string> players;  // the roster of verified players
    bool dedicated = false;
    bool shared_world = false;
    int world_planet = 0;  // a shared world's planet, announced before the welcome
    // Server: the land claims of world_planet as the web service gave them; the zone rule applies
    // only once they have arrived.
    eng::Variant server_claims = eng::Variant::array();
    bool server_claims_loaded = false;
    std::map<std::string, int64_t> user_ids;
    std::map<int, std::string> looks;
    std::map<int, ShipRecord> ships;  // server: the last ship record of every connected client
    // When set, replaces the web service's verification on this host (the probes' guest rule).
    std::function<eng::Variant(const std::string& token)> verifier;
    std::string bind_address = "*";
    // False for sessions that must stay unlisted: no session record, hence no heartbeat either.
    bool publish = true;
    // Dedicated hosting: the server's token ("" when none), its service address, client limit
    // and port as announced, the address given with --public-address= ("" when none), and
    // whether it announces itself at all (heartbeat and claims; off for the probes).
    std::string server_token;
    std::string api_base;
    int max_players = 0;
    int listen_port = 0;
    std::string public_address;
    bool announce = true;
    // The most verified players a host admits (greetings beyond it are ignored).
    int roster_cap = MAX_PLAYERS;

    // Session signals of the menus (SessionService), of the chats (SessionChat: session_started,
    // session_ended, chat_received, system_message) and this:
    eng::Signal<> roster_changed;
    // A dedicated server's heartbeat completed: status (0 when no reply came), verified players.
    eng::Signal<int, int> server_heartbeat;

    void process(double dt) override;

private:
    friend struct AccessKey;
    void _finish_verify(int pid, const eng::Variant& ident);
    void _spawn_for(int pid);
    void _apply_state(int pid, const eng::Vec3& pos, float yaw, float speed, bool scan);
    // The spawner's factory; null for spawn data that does not pass the checks.
    std::unique_ptr<eng::Node> _make_avatar(const eng::Variant& data) const;
    void _server_call(const std::string& path, const eng::Variant& body, ServerReply cb,
                      eng::HttpMethod method = eng::HttpMethod::Post);
    // Host: executes a command line on behalf of player `pid`.
    void _exec_cmd(int pid, const std::string& text);

    struct GameCall {
        eng::CallAccess access;
        std::vector<peer_args::Arg> kinds;
        PeerHandler handler;
        bool verified_only;
    };

    // lifecycle (multiplayer_manager.cpp)
    void _install(std::unique_ptr<eng::Multiplayer> mp);
    void _drop_transport();
    void _on_universe(const std::string& tag, int code, const eng::Variant& data);
    void _on_connection_failed();
    void _step_session(double dt);
    void _heartbeat(double dt);
    void _reset_session();
    bool _story_mode() const;
    void _universe_call(const std::string& method, const std::string& path, const eng::Variant& body,
                        const std::string& tag, bool front = false) const;

    // shared world (shared_world.cpp)
    void _add_world_calls();
    void _cli_world(int planet);
    void _leave_world();
    void _cli_buildings(const eng::Variant& list);
    void _cli_build(const eng::Variant& entry);
    void _cli_remove(const std::string& id);
    void _cli_build_refused(const std::string& type, const std::string& reason);
    void _srv_build(int sender, const eng::Variant& args);
    void _srv_remove(int sender, const eng::Variant& args);
    void _send_buildings(int pid);

    // dedicated server (dedicated_server.cpp)
    void _ded_tick(double dt);
    void _ded_heartbeat();
    void _verify_with_server(int pid, const std::string& token);
    void _next_verification();

    // ship records and ghost ships (ghost_ships.cpp)
    void _add_ship_calls();
    void _srv_ship(int sender, const eng::Variant& args);
    void _send_ship_record();
    void _cli_ships(const eng::Variant& d);
    void _step_ghosts(double dt);

    // slash commands (session_commands.cpp)
    struct TpRequest {
        int from;
        double t;  // on _clock
    };
    void _add_command_calls();
    void session_command(const std::string& text) override;
    void _reply(int pid, const std::string& text, const eng::Color& col);
    void _answer_tp(int pid, const std::string& me, bool accept);
    void _teleport_to(const eng::Vec3& pos);

    // protocol (multiplayer_protocol.cpp)
    void _add_core_calls();
    void _register_calls(eng::Multiplayer& mp);
    void _run_call(const std::string& name, const GameCall& call, const eng::Variant& args);
    void _on_peer_connected(int pid);
    void _on_peer_disconnected(int pid);
    void _on_connected_to_host();
    void _srv_hello(int sender, const std::string& token);
    void _reject(int pid, const std::string& reason);
    void _cli_welcome(const std::string& name, const eng::Variant& roster);
    void _finish_welcome();
    void _srv_ready(int sender);
    void _srv_state(int sender, const eng::Variant& args);
    void _srv_chat(int sender, const std::string& text);
    void _send_state();
    void _step_timers(double dt);
    bool _connected(int pid) const;
    void _roster_changed(const std::string& line);
    // Host: every client slot holds a verified player.
    bool _slots_full() const;
    // Server: who owns what a client builds: its account when verification gave one, else its
    // session identity (its link), so that players of one name never own each other's buildings.
    std::string _builder_key(int sender) const;

    ShipSide* _ship = nullptr;
    std::unique_ptr<eng::Multiplayer> _mp;
    std::vector<std::unique_ptr<eng::Multiplayer>> _retired;  // freed after the poll that dropped them
    std::map<std::string, GameCall> _game_calls;
    std::set<int> _complained;  // peers whose dropped messages were logged

    std::set<int> _pending;
    std::set<int> _ready_peers;
    JoiningLinks _joining_links;  // host: links not verified yet
    int _player_slots = 0;        // host: the clients it admits as players
    std::map<int, double> _verify_deadline;  // host: seconds left for a connected peer
    std::map<int, double> _disconnect_in;    // host: rejected peers, seconds until their link closes
    double _clock = 0.0;                     // seconds this service has run
    std::map<int, TpRequest> _tp_requests;   // host: target peer -> its one pending request
    struct GhostTarget {
        eng::Vec3 pos;
        float yaw = 0.0f;
    };
    std::map<int, GhostTarget> _ghost_target;  // client: where each ghost ship is heading
    int _solo_planet = -1;                   // client: the planet before the first shared world
    std::multiset<std::string> _build_requests;  // client: types sent to the server, unanswered
    std::map<int, int64_t> _peer_accounts;       // host: each verified player's account id (0: none)
    std::map<std::string, std::string> _building_owners;  // server: building id -> its builder's key
    int _welcome_wait = -1;                  // client: steps of 0.1 s left before the welcome ends
    double _welcome_step = 0.0;

    double _ded_hb = 0.0;      // dedicated: seconds until the next heartbeat
    double _ded_ship_t = 0.0;  // dedicated: seconds until the next ghost-ship broadcast
    int _verify_calls = 0;     // dedicated: verification calls in flight
    std::vector<std::pair<int, std::string>> _verify_queue;  // dedicated: joiners waiting for a call

    bool _joining = false;
    int _join_port = DEFAULT_PORT;
    std::string _fallback_lan;
    double _hb = HEARTBEAT;
    double _send = SEND_INTERVAL;
    eng::Ref<eng::Node> _mp_root;
    eng::Ref<eng::MultiplayerSpawner> _spawner;
    eng::Ref<eng::Node> _ghosts;
    eng::Ref<eng::Node> _avatars;
};

}  // namespace tv
