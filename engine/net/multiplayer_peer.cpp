/*
 * Runs one ENet host object, either as the listener of a session or as a client with a single
 * link, and turns its events into peer ids, signals and decoded messages. poll() drives it: ENet's
 * events go to handle_connect, handle_disconnect and handle_packet, while the datagram hook just
 * notes senders for refuse_oversized() to close after the service loop. The host maps ids to links
 * in _links and stores the id in the ENet peer's data field. A client counts as Connected when the
 * host's YOUR_ID message arrives, not when ENet reports the link. Outgoing messages of both sides
 * pass through send_raw, and a session ends in reset().
 */
#include "engine/net/multiplayer_peer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"
#include "engine/net/enet_datagram.h"

namespace eng {

namespace {

constexpr size_t CHANNEL = 0;  // one ordered channel: calls, system and replication alike
// Travels as the data of ENet's disconnect; the client compares it in handle_disconnect to set
// _refused_full. The other disconnects made here carry 0.
constexpr uint32_t REASON_FULL = 1;

// ENet is set up once per process, however many peers are made, and is shut down at exit only if
// the set-up succeeded.
void enet_init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) std::atexit(enet_deinitialize);
    });
}

// The peer whose transport is being serviced: the datagram intercept has no other way to it.
thread_local MultiplayerPeer* t_polled = nullptr;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The id is stored in the pointer value itself, nothing is pointed to. A link that was given no id
// reads as 0, which callers treat as not in the session.
int id_of(ENetPeer* peer) { return int(reinterpret_cast<intptr_t>(peer->data)); }

// An empty host or "*" gives the wildcard address, which create_client refuses as a destination.
// Other text is resolved by ENet, which may wait on a name lookup. The range test comes before the
// 16-bit cast, which would turn port 65536 into 0.
bool make_address(const std::string& host, int port, ENetAddress& out) {
    if (port < 0 || port > 65535) return false;
    out.port = enet_uint16(port);
    if (host.empty() || host == "*") {
        out.host = ENET_HOST_ANY;
        return true;
    }
    return enet_address_set_host(&out, host.c_str()) == 0;
}

}  // namespace

MultiplayerPeer::MultiplayerPeer() { enet_init_once(); }
MultiplayerPeer::~MultiplayerPeer() { close(); }

// Ends any current session first, even if the new arguments then prove bad. With max_clients 8,
// ENet gets 8 + 1 + 32 = 41 slots, while handle_connect still admits 8. The host is Connected at
// once, without waiting for a client.
bool MultiplayerPeer::create_host(int port, int max_clients, const std::string& bind_address) {
    close();
    ENetAddress address{};
    if (max_clients < 1 || !make_address(bind_address, port, address)) {
        log_warning("net: bad host address or client limit");
        return false;
    }
    // One slot more than the limit, so that the peer beyond it can be told it is refused, and room
    // for peers whose handshake is under way.
    _host = enet_host_create(&address, size_t(max_clients) + 1 + JOINING_ROOM, 1, 0, 0);
    if (!_host) {
        log_warning("net: cannot listen on the port");
        return false;
    }
    // Set before the first service call, so that no datagram reaches ENet without the size check.
    _host->intercept = &MultiplayerPeer::intercept;
    _is_host = true;
    _max_clients = max_clients;
    _unique_id = HOST_ID;
    _status = Status::Connected;
    return true;
}

// True means that the attempt has begun. Its outcome comes later from poll(), as
// connected_to_server or connection_failed.
bool MultiplayerPeer::create_client(const std::string& address_text, int port) {
    close();
    ENetAddress address{};
    if (!make_address(address_text, port, address) || address.host == ENET_HOST_ANY) {
        log_warning("net: bad server address");
        return false;
    }
    _host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!_host) return false;
    _host->intercept = &MultiplayerPeer::intercept;
    // reset() leaves this flag alone so that it can be read at connection_failed; a new attempt is
    // what clears it.
    _refused_full = false;
    _server = enet_host_connect(_host, &address, 1, 0);
    if (!_server) {
        reset();
        return false;
    }
    // The link carries the host's id from the start, because handle_packet ignores links without
    // one and the YOUR_ID message must get through.
    _server->data = reinterpret_cast<void*>(intptr_t(HOST_ID));
    // All three at zero means that no default was set, and ENet's own time-outs stay. If just some
    // are zero, ENet uses its own value for those.
    if (_timeout_limit || _timeout_min || _timeout_max)
        enet_peer_timeout(_server, _timeout_limit, _timeout_min, _timeout_max);
    _status = Status::Connecting;
    return true;
}

// Emits no signal: a program that closes its own side hears neither peer_disconnected nor
// server_disconnected. The notices must be sent before reset() destroys the socket.
void MultiplayerPeer::close() {
    if (!_host) return;
    if (_server) enet_peer_disconnect_now(_server, 0);
    for (auto& [id, peer] : _links) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(_host);
    reset();
}

// Destroying the ENet host frees its peers, so the tables of links and joins that point to them
// are cleared with it. The time-out defaults, the budget's rate and burst and the total of dropped
// packets outlive the session.
void MultiplayerPeer::reset() {
    if (_host) enet_host_destroy(_host);
    _host = nullptr;
    _server = nullptr;
    _is_host = false;
    _status = Status::Disconnected;
    _unique_id = 0;
    _max_clients = 0;
    _next_id = 2;
    _links.clear();
    _known.clear();
    _joining_since.clear();
    _budgets.clear();
}

// On the host the ids come in ascending order from the map, so an unchanged session gives an equal
// list; MultiplayerSpawner::update compares such lists. On a client the list includes the host and
// follows the order of arrival.
std::vector<int> MultiplayerPeer::peer_ids() const {
    if (!_is_host) return _known;
    std::vector<int> ids;
    for (auto& [id, peer] : _links) ids.push_back(id);
    return ids;
}

bool MultiplayerPeer::has_peer(int id) const {
    if (_is_host) return _links.count(id) != 0;
    return std::find(_known.begin(), _known.end(), id) != _known.end();
}

// On a client `large` has no effect and the normal limit applies. The payload is not encoded
// unless there is a link to send it on.
bool MultiplayerPeer::send(int peer_id, MessageKind kind, const Variant& payload, Transfer transfer, bool large) {
    if (!_host || _status != Status::Connected) return false;
    ENetPeer* peer = link_to(peer_id);
    return peer && send_raw(peer, kind, wire::encode(payload), transfer, large && _is_host);
}

// The pieces must together form one MessagePack value, since the receiver decodes everything after
// the kind byte as one payload.
bool MultiplayerPeer::send_encoded(int peer_id, MessageKind kind, wire::Bytes payload, Transfer transfer, bool large) {
    if (!_host || _status != Status::Connected) return false;
    ENetPeer* peer = link_to(peer_id);
    return peer && send_raw(peer, kind, std::move(payload), transfer, large && _is_host);
}

// Needs a live _host but does not look at _status. The limit covers the kind byte too: with a
// limit of 1000 the encoded payload may have 999 bytes.
bool MultiplayerPeer::send_raw(ENetPeer* peer, MessageKind kind, wire::Bytes bytes, Transfer transfer, bool large) {
    if (bytes.size() + 1 > (large ? std::max(max_packet_bytes, large_packet_bytes) : max_packet_bytes)) {
        log_warning("net: message too large to send");
        return false;
    }
    bytes.insert(bytes.begin(), uint8_t(kind));
    // Without the reliable flag ENet may lose a packet, but it still numbers them and discards one
    // that arrives after a newer one.
    enet_uint32 flags = transfer == Transfer::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return false;
    // The transport checks its one size limit on sends as well: a large send raises it for itself.
    _host->maximumPacketSize = std::max(incoming_limit(), bytes.size());
    const bool sent = enet_peer_send(peer, CHANNEL, packet) >= 0;
    // Put back at once, because ENet applies the same field to incoming messages.
    _host->maximumPacketSize = incoming_limit();
    // ENet takes ownership of the packet only when the send succeeds; after a failure it must be
    // freed here.
    if (!sent) enet_packet_destroy(packet);
    return sent;
}

void MultiplayerPeer::disconnect_peer(int id) {
    if (!_is_host) return;
    auto it = _links.find(id);
    if (it == _links.end()) return;
    ENetPeer* peer = it->second;
    enet_peer_disconnect_now(peer, 0);
    // An immediate disconnect raises no ENet event, so the bookkeeping and the signal are run by
    // hand.
    handle_disconnect(peer);
}

void MultiplayerPeer::set_default_timeout(uint32_t limit, uint32_t min_ms, uint32_t max_ms) {
    _timeout_limit = limit;
    _timeout_min = min_ms;
    _timeout_max = max_ms;
}

// Changes the present link only; false when there is no direct link to that id.
bool MultiplayerPeer::set_peer_timeout(int id, uint32_t limit, uint32_t min_ms, uint32_t max_ms) {
    ENetPeer* peer = link_to(id);
    if (!peer) return false;
    enet_peer_timeout(peer, limit, min_ms, max_ms);
    return true;
}

// A client has a link to the host alone, so any other id gives null and a send to it fails, even
// if has_peer() knows that id.
ENetPeer* MultiplayerPeer::link_to(int id) const {
    if (_is_host) {
        auto it = _links.find(id);
        return it == _links.end() ? nullptr : it->second;
    }
    return id == HOST_ID ? _server : nullptr;
}

int MultiplayerPeer::round_trip_time(int id) const {
    ENetPeer* peer = _status == Status::Connected ? link_to(id) : nullptr;
    return peer ? int(peer->roundTripTime) : -1;
}

std::string MultiplayerPeer::peer_address(int id) const {
    ENetPeer* peer = _is_host ? link_to(id) : nullptr;
    char text[64] = {};
    if (!peer || enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) return "";
    return text;
}

// These are counters of the current ENet host: they start from 0 with each session and read 0
// after close().
uint64_t MultiplayerPeer::bytes_sent() const { return _host ? _host->totalSentData : 0; }
uint64_t MultiplayerPeer::bytes_received() const { return _host ? _host->totalReceivedData : 0; }

void MultiplayerPeer::poll() {
    if (!_host) return;
    _host->maximumPacketSize = incoming_limit();
    ENetEvent ev;
    // A listener may poll another MultiplayerPeer on this thread, such as a client beside a host
    // in one program. Restoring the outer one keeps its intercept working for the rest of its
    // loop.
    MultiplayerPeer* outer = t_polled;
    t_polled = this;
    // A listener may close the peer; the loop then stops.
    while (_host && enet_host_service(_host, &ev, 0) > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: handle_connect(ev.peer); break;
            case ENET_EVENT_TYPE_DISCONNECT: handle_disconnect(ev.peer, ev.data); break;
            case ENET_EVENT_TYPE_RECEIVE:
                handle_packet(ev.peer, ev.packet->data, ev.packet->dataLength);
                // A received packet belongs to the caller once its event is returned, so it is
                // freed even if a listener closed the session.
                enet_packet_destroy(ev.packet);
                break;
            default: break;
        }
    }
    t_polled = outer;
    // Runs after the loop, so that links are not torn down while ENet is still working on a
    // datagram. It is called even if _host is gone, to empty the list of noted senders.
    refuse_oversized();
    if (_host && _is_host) drop_stalled_joins();
    // Sends what the handlers queued during this poll now, not at the next one.
    if (_host) enet_host_flush(_host);
}

// Returning 1 makes ENet skip the datagram and 0 lets it go on. ENet passes no user pointer here,
// so the owner comes from t_polled and is checked against the host being serviced.
int MultiplayerPeer::intercept(ENetHost* host, ENetEvent*) {
    MultiplayerPeer* self = t_polled;
    if (!self || self->_host != host) return 0;
    const enet_datagram::Facts facts = enet_datagram::read(host->receivedData, host->receivedDataLength,
                                                           host->checksum != nullptr);
    if (facts.largest_message <= self->incoming_limit()) return 0;
    // The peer index is read from the datagram, so it is checked against the slot count and the
    // slot's address must match the sender's. On a mismatch the datagram is still dropped, but no
    // link is blamed for it.
    if (facts.peer_index >= 0 && size_t(facts.peer_index) < host->peerCount) {
        ENetPeer* from = &host->peers[facts.peer_index];
        if (from->address.host == host->receivedAddress.host && from->address.port == host->receivedAddress.port)
            self->_oversized.emplace_back(from, facts.largest_message);
    }
    return 1;
}

void MultiplayerPeer::refuse_oversized() {
    std::vector<std::pair<ENetPeer*, size_t>> noted;
    // The list is taken over first, since the disconnections below emit signals whose listeners
    // may poll or close this peer.
    noted.swap(_oversized);
    for (auto [from, size] : noted) {
        if (!_host) return;
        if (from->state == ENET_PEER_STATE_DISCONNECTED) continue;  // noted twice
        const int id = id_of(from);
        if (id <= 0 || link_to(id) != from) {
            enet_peer_reset(from);  // not yet in the session: nobody to tell
            continue;
        }
        log_warning("net: peer " + std::to_string(id) + " sent a message of " + std::to_string(size) +
                    " bytes, over the limit of " + std::to_string(incoming_limit()) + ": disconnected");
        if (_is_host) {
            // Just the total is raised, because the client's own counter is erased as it is
            // disconnected.
            ++_dropped_total;
            disconnect_peer(id);
        } else {
            enet_peer_disconnect_now(from, 0);
            handle_disconnect(from);
        }
    }
}

// ENet reports a peer only once its handshake is complete, so unfinished ones are found by looking
// through the slots. Their time runs from the first poll that saw them.
void MultiplayerPeer::drop_stalled_joins() {
    const double now = seconds_now();
    std::map<enet_uint32, std::vector<std::pair<double, ENetPeer*>>> by_address;
    for (size_t i = 0; i < _host->peerCount; ++i) {
        ENetPeer* p = &_host->peers[i];
        bool joining = p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                       p->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                       p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
        if (!joining) {
            _joining_since.erase(p);
            continue;
        }
        // emplace keeps an existing time: a peer first seen at 10.0 s still has 10.0 at 13.1 s,
        // and 3.1 s is over the 3 s allowed.
        double since = _joining_since.emplace(p, now).first->second;
        if (now - since > HANDSHAKE_SECONDS) {
            enet_peer_reset(p);
            _joining_since.erase(p);
            continue;
        }
        by_address[p->address.host].emplace_back(since, p);
    }
    for (auto& [address, peers] : by_address) {
        if (int(peers.size()) <= HALF_OPEN_PER_ADDRESS) continue;
        // Sorts by time first, so the oldest come first. With 6 peers and a share of 4 the loop
        // below ends i = 0 and i = 1.
        std::sort(peers.begin(), peers.end());
        for (size_t i = 0; i + HALF_OPEN_PER_ADDRESS < peers.size(); ++i) {
            enet_peer_reset(peers[i].second);
            _joining_since.erase(peers[i].second);
        }
    }
}

void MultiplayerPeer::handle_connect(ENetPeer* peer) {
    if (!_is_host) return;  // a client waits for the host to tell its id
    if (int(_links.size()) >= _max_clients) {
        log_info("net: session full, a peer was refused");
        enet_peer_disconnect_now(peer, REASON_FULL);
        return;
    }
    // Ids count up and are not reused within a session, so a late message about a departed peer
    // cannot be taken for a newcomer's.
    int id = _next_id++;
    peer->data = reinterpret_cast<void*>(intptr_t(id));
    if (_timeout_limit || _timeout_min || _timeout_max)
        enet_peer_timeout(peer, _timeout_limit, _timeout_min, _timeout_max);
    // The id must go out first: a client drops PEER_JOINED while it has no id of its own. If 2 and
    // 3 are present, the newcomer gets YOUR_ID 4, then PEER_JOINED 2 and 3.
    send_raw(peer, MessageKind::System, wire::encode(Variant::array({int(YOUR_ID), id})), Transfer::Reliable);
    for (auto& [other, link] : _links) {
        send_raw(peer, MessageKind::System, wire::encode(Variant::array({int(PEER_JOINED), other})), Transfer::Reliable);
        send_raw(link, MessageKind::System, wire::encode(Variant::array({int(PEER_JOINED), id})), Transfer::Reliable);
    }
    // Added after the loop, so that the newcomer is not announced to itself, and before the
    // signal, so that listeners can already send to it.
    _links[id] = peer;
    peer_connected.emit(id);
}

void MultiplayerPeer::handle_disconnect(ENetPeer* peer, uint32_t reason) {
    if (_is_host) {
        int id = id_of(peer);
        // ENet reuses the slot for a later connection, which must not start out with this client's
        // id.
        peer->data = nullptr;
        if (_links.erase(id) == 0) return;  // a refused peer
        _budgets.erase(id);
        for (auto& [other, link] : _links)
            send_raw(link, MessageKind::System, wire::encode(Variant::array({int(PEER_LEFT), id})), Transfer::Reliable);
        peer_disconnected.emit(id);
        return;
    }
    bool was_connected = _status == Status::Connected;
    // Copied because reset() clears the list. Resetting before the signals lets listeners see the
    // peer as Disconnected.
    std::vector<int> gone = _known;
    reset();
    if (!was_connected) {
        _refused_full = reason == REASON_FULL;
        connection_failed.emit();
        return;
    }
    for (int id : gone) peer_disconnected.emit(id);
    server_disconnected.emit();
}

// The budget is charged before anything is decoded, so that packets over it cost little. Size and
// kind are checked next, then the payload is decoded, and only then is it decided who handles it.
void MultiplayerPeer::handle_packet(ENetPeer* peer, const uint8_t* data, size_t size) {
    int from = id_of(peer);
    if (from <= 0) return;
    if (_is_host && !take_budget(from)) return;
    // Only the host's packets may be large; the calls layer says which messages may be.
    const size_t limit = incoming_limit();
    // The smallest packet is the kind byte and one byte of value.
    if (size < 2 || size > limit) return count_drop(from, "a packet of a bad size");
    uint8_t kind = data[0];
    if (kind > uint8_t(MessageKind::Sync)) return count_drop(from, "a packet of an unknown kind");
    Variant payload;
    std::string error;
    if (!wire::decode(data + 1, size - 1, payload, error, limit)) return count_drop(from, "a packet: " + error);
    if (MessageKind(kind) == MessageKind::System) {
        if (_is_host) return count_drop(from, "a system packet sent by a client");
        handle_system(payload);
        return;
    }
    if (_status != Status::Connected) return count_drop(from, "a packet that came before the session was joined");
    // Non-zero only while on_message runs, which lets the calls layer see how large the message
    // was.
    _packet_bytes = size;
    if (on_message) on_message(from, MessageKind(kind), payload);
    _packet_bytes = 0;
}

// The client cap can lower the host's limit but not raise it: a cap of 4096 under a
// max_packet_bytes of 65536 gives 4096, and a cap of 0 gives 65536. A client takes the larger of
// its two limits.
size_t MultiplayerPeer::incoming_limit() const {
    if (_is_host) return max_client_packet_bytes > 0 ? std::min(max_client_packet_bytes, max_packet_bytes) : max_packet_bytes;
    return std::max(max_packet_bytes, large_packet_bytes);
}

// The burst is at least 1, since a message costs a whole token and a smaller bucket would let none
// through. A negative rate becomes 0, which turns the budget off.
void MultiplayerPeer::set_client_budget(double rate, double burst) {
    _budget_rate = std::max(0.0, rate);
    _budget_burst = std::max(1.0, burst);
}

// Reads 0 again once the client has left, as its entry goes with it.
uint64_t MultiplayerPeer::dropped(int id) const {
    auto it = _budgets.find(id);
    return it == _budgets.end() ? 0 : it->second.dropped;
}

// Logs the first dropped packet of a peer; the later ones are only counted.
void MultiplayerPeer::count_drop(int id, const std::string& why) {
    Budget& b = _budgets[id];
    ++b.dropped;
    ++_dropped_total;
    if (b.warned) return;
    b.warned = true;
    log_warning("net: dropped " + why + " of peer " + std::to_string(id) + "; its later faulty packets are only counted");
}

// A token bucket limits what is accepted, and a separate count over windows of a second or more
// detects flooding.
bool MultiplayerPeer::take_budget(int id) {
    if (_budget_rate <= 0.0) return true;
    const double now = clock ? clock() : seconds_now();
    auto [it, fresh] = _budgets.try_emplace(id);
    Budget& b = it->second;
    // count_drop may have made the entry while no budget was set; its time of 0 shows that the
    // bucket has not been filled yet.
    if (fresh || b.last == 0.0) {
        b.tokens = _budget_burst;
        b.last = b.window_start = now;
    }
    // With rate 20 and burst 40, half a second adds 10 tokens, and the bucket stops at 40.
    b.tokens = std::min(_budget_burst, b.tokens + (now - b.last) * _budget_rate);
    b.last = now;
    if (now - b.window_start >= 1.0) {
        // Scaled by the window's true length, as a window closes only when a message arrives. At
        // rate 20 a window of 1.0 s floods from 40 messages and one of 1.5 s from 60. One calmer
        // window starts the run again.
        const bool flooding = b.window_count >= _budget_rate * FLOOD_FACTOR * (now - b.window_start);
        b.flood_seconds = flooding ? b.flood_seconds + 1 : 0;
        b.window_start = now;
        b.window_count = 0;
    }
    // Counts the messages that are dropped too, so flooding is judged by what was sent.
    ++b.window_count;
    if (b.flood_seconds >= FLOOD_SECONDS) {
        log_warning("net: peer " + std::to_string(id) + " sent far over its budget for " +
                    std::to_string(FLOOD_SECONDS) + " s: disconnected");
        // Counted before the disconnection, which erases the entry b refers to; b must not be used
        // after it.
        ++b.dropped;
        ++_dropped_total;
        disconnect_peer(id);
        return false;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    ++b.dropped;
    ++_dropped_total;
    return false;
}

void MultiplayerPeer::handle_system(const Variant& msg) {
    if (!msg.is_array() || msg.size() != 2 || !msg[0].is_number_integer() || !msg[1].is_number_integer()) {
        log_warning("net: dropped a malformed system message");
        return;
    }
    int64_t op = msg[0].get<int64_t>();
    int64_t id = msg[1].get<int64_t>();
    // Id 1 is the host and is not announced this way. The upper bound keeps the casts to int below
    // from changing the value.
    if (id < 2 || id > INT32_MAX) {
        log_warning("net: dropped a system message with a bad peer id");
        return;
    }
    if (op == YOUR_ID) {
        if (_unique_id != 0) {
            log_warning("net: dropped a second id assignment");
            return;
        }
        // The id and status are set before the signals, so listeners can send at once.
        // peer_connected for the host comes before connected_to_server.
        _unique_id = int(id);
        _status = Status::Connected;
        add_known(HOST_ID);
        connected_to_server.emit();
    } else if (op == PEER_JOINED && _unique_id != 0 && id != _unique_id) {
        add_known(int(id));
    } else if (op == PEER_LEFT && _unique_id != 0) {
        remove_known(int(id));
    } else {
        log_warning("net: dropped an unexpected system message");
    }
}

// A repeated announcement is ignored, so peer_connected fires once for a known peer.
void MultiplayerPeer::add_known(int id) {
    if (has_peer(id)) return;
    _known.push_back(id);
    peer_connected.emit(id);
}

void MultiplayerPeer::remove_known(int id) {
    auto it = std::find(_known.begin(), _known.end(), id);
    if (it == _known.end()) return;
    // Erased before the signal, so has_peer() is already false for the listeners.
    _known.erase(it);
    peer_disconnected.emit(id);
}

}  // namespace eng
