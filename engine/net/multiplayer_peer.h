#pragma once
// MultiplayerPeer: the ENet link of one program, either the host of a session (peer id 1) or a
// client of one. The host assigns every client its id and tells it, and tells every client
// which other clients come and go, so each side sees the whole session.
// A host keeps room above its client limit for peers still joining, drops a peer whose handshake
// has not finished within HANDSHAKE_SECONDS, and lets one address hold at most
// HALF_OPEN_PER_ADDRESS such peers (the oldest goes first), so a flood of connects that never
// finish cannot keep real players out.
// A host may give every client a budget of messages (a rate and a burst above it): packets past
// it are dropped and counted, and a client that keeps sending FLOOD_FACTOR times its rate for
// FLOOD_SECONDS running is disconnected with one log line. A host may also cap the size of the
// clients' packets below the size of its own. A message larger than this side accepts is refused
// at its first fragment: its sender's link is closed at once, with one log line naming it.
// Every packet carries a one-byte kind and a MessagePack value (engine/net/wire.h); the peer
// handles its own system messages and hands every other packet, decoded and checked, to
// `on_message`. Bad packets are dropped and logged.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/wire.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace eng {

enum class Transfer { Reliable, UnreliableOrdered };

// Kinds of packets above the transport; 0 is the transport's own.
enum class MessageKind : uint8_t { System = 0, Call = 1, Spawn = 2, Despawn = 3, Sync = 4 };

class MultiplayerPeer {
public:
    static constexpr int HOST_ID = 1;
    static constexpr double HANDSHAKE_SECONDS = 3.0;
    static constexpr int JOINING_ROOM = 32;
    static constexpr int HALF_OPEN_PER_ADDRESS = 4;
    enum class Status { Disconnected, Connecting, Connected };

    MultiplayerPeer();
    ~MultiplayerPeer();
    MultiplayerPeer(const MultiplayerPeer&) = delete;
    MultiplayerPeer& operator=(const MultiplayerPeer&) = delete;

    // Listens on bind_address:port ("*" for every interface) for at most max_clients clients.
    bool create_host(int port, int max_clients, const std::string& bind_address = "*");
    bool create_client(const std::string& address, int port);
    // Leaves the session at once (the other side sees a disconnection).
    void close();

    Status status() const { return _status; }
    bool is_host() const { return _is_host; }
    // 1 on the host; the id the host gave on a client; 0 before that.
    int unique_id() const { return _unique_id; }
    int max_clients() const { return _max_clients; }
    // The peers of the session as this side knows them (never itself).
    std::vector<int> peer_ids() const;
    bool has_peer(int id) const;
    // Host: peers whose handshake is under way (not yet players).
    int joining_count() const { return int(_joining_since.size()); }

    // Sends one message to one peer. A client can only send to the host (id 1). `large` lets it be
    // up to large_packet_bytes.
    bool send(int peer_id, MessageKind kind, const Variant& payload, Transfer transfer, bool large = false);
    // The same with the payload already encoded (wire::encode or pieces of it).
    bool send_encoded(int peer_id, MessageKind kind, wire::Bytes payload, Transfer transfer, bool large = false);
    // Host only: ends a client's link.
    void disconnect_peer(int id);

    // ENet time-outs: limit (a multiple of the round-trip time), minimum and maximum in ms.
    // The default applies to links made afterwards.
    void set_default_timeout(uint32_t limit, uint32_t min_ms, uint32_t max_ms);
    bool set_peer_timeout(int id, uint32_t limit, uint32_t min_ms, uint32_t max_ms);
    // Mean round-trip time of the direct link to a peer in ms, -1 when there is none.
    int round_trip_time(int id) const;
    // Host: the IP address a client's link comes from ("" when there is no such link).
    std::string peer_address(int id) const;

    // Packets larger than this are dropped unread.
    size_t max_packet_bytes = wire::MAX_MESSAGE_BYTES;
    // Host: the largest packet a client may send; 0: max_packet_bytes.
    size_t max_client_packet_bytes = 0;
    // The largest packet of the few messages allowed past max_packet_bytes (engine/net/multiplayer.h),
    // which travel from the host only; 0: none.
    size_t large_packet_bytes = 0;
    // The size of the packet being delivered now (inside on_message).
    size_t packet_bytes() const { return _packet_bytes; }

    // --- host: the clients' message budget ---
    static constexpr double FLOOD_FACTOR = 2.0;
    static constexpr int FLOOD_SECONDS = 3;
    // Messages a second and the burst above them; rate 0: no budget.
    void set_client_budget(double rate, double burst);
    // Packets of a client dropped (over its budget, too large, malformed), and of all clients.
    uint64_t dropped(int id) const;
    uint64_t dropped_total() const { return _dropped_total; }
    // Seconds on a monotonic clock; tests replace it.
    std::function<double()> clock;

    // Services the link: sends what is queued and delivers what arrived. Call once a frame.
    void poll();

    uint64_t bytes_sent() const;
    uint64_t bytes_received() const;

    // --- events, all emitted from poll() ---
    Signal<int> peer_connected;     // a peer joined the session (on clients: the host and others)
    Signal<int> peer_disconnected;  // a peer left
    Signal<> connected_to_server;   // client: the host accepted us and told our id
    Signal<> connection_failed;     // client: the link could not be made or the host refused it
    // Client, at connection_failed: the host refused the link because it had no room left.
    bool refused_full() const { return _refused_full; }
    Signal<> server_disconnected;   // client: the link to the host was lost after connecting
    // Every message that is not the transport's own, from a known peer.
    std::function<void(int from, MessageKind kind, const Variant& payload)> on_message;

private:
    enum SystemOp { YOUR_ID = 0, PEER_JOINED = 1, PEER_LEFT = 2 };
    // The direct link to a peer: a client's link on the host, the host's link on a client.
    ENetPeer* link_to(int id) const;
    void handle_connect(ENetPeer* peer);
    void handle_disconnect(ENetPeer* peer, uint32_t reason = 0);
    void handle_packet(ENetPeer* peer, const uint8_t* data, size_t size);
    void handle_system(const Variant& msg);
    void add_known(int id);
    void remove_known(int id);
    bool send_raw(ENetPeer* peer, MessageKind kind, wire::Bytes bytes, Transfer transfer, bool large = false);
    // Host: takes one message from the client's budget; false when it is spent (counted) or the
    // client was disconnected for flooding.
    bool take_budget(int id);
    // The largest packet this side accepts: a host's from its clients, a client's from its host.
    size_t incoming_limit() const;
    void count_drop(int id, const std::string& why);
    void reset();
    // Host: ends the handshakes that took too long, and the oldest of one address beyond its share.
    void drop_stalled_joins();
    // Sees every datagram before the transport: one that starts a message over incoming_limit()
    // is dropped unread and its sender noted for refuse_oversized().
    static int intercept(ENetHost* host, ENetEvent* event);
    void refuse_oversized();

    ENetHost* _host = nullptr;
    ENetPeer* _server = nullptr;  // client side
    bool _is_host = false;
    Status _status = Status::Disconnected;
    int _unique_id = 0;
    int _max_clients = 0;
    int _next_id = 2;
    std::map<int, ENetPeer*> _links;  // host: id -> client link
    std::vector<int> _known;          // client: ids of the session's other peers
    uint32_t _timeout_limit = 0, _timeout_min = 0, _timeout_max = 0;
    std::map<ENetPeer*, double> _joining_since;  // host: peers in their handshake, by first sight
    struct Budget {
        double tokens = 0.0, last = 0.0;
        double window_start = 0.0;  // the second being counted
        int window_count = 0;       // messages in it
        int flood_seconds = 0;      // seconds running at FLOOD_FACTOR times the rate or more
        uint64_t dropped = 0;
        bool warned = false;        // its first dropped packet was logged
    };
    double _budget_rate = 0.0, _budget_burst = 0.0;
    std::map<int, Budget> _budgets;  // host: per client
    uint64_t _dropped_total = 0;
    size_t _packet_bytes = 0;
    std::vector<std::pair<ENetPeer*, size_t>> _oversized;  // senders noted by intercept, with the size
    bool _refused_full = false;
};

}  // namespace eng
