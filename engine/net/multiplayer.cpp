/*
 * Carries named calls between peers in a star, with the host in the middle, and hands replication
 * messages to spawners. A client sends its calls to the host, which checks them, writes the true
 * sender into them and relays them to the clients the target names. Incoming messages enter
 * through on_message; calls go on to on_call, which validates them before run() invokes the
 * handler. Target 0 means everyone, a positive id one peer, and a negative id everyone but that
 * peer; the sender itself is left out.
 */
#include "engine/net/multiplayer.h"

#include "engine/core/log.h"
#include "engine/net/replication.h"

namespace eng {

namespace {

constexpr size_t MAX_CALL_NAME = 64;

// [sender, target, name, args, reliable]
bool well_formed_call(const Variant& msg) {
    // The shape is tested before any element is read, so on_call may use get without further type
    // checks.
    return msg.is_array() && msg.size() == 5 && msg[0].is_number_integer() && msg[1].is_number_integer() &&
           msg[2].is_string() && msg[2].get_ref<const std::string&>().size() <= MAX_CALL_NAME &&
           msg[3].is_array() && msg[4].is_boolean();
}

}  // namespace

Multiplayer::Multiplayer() {
    // The callback captures this, so the destructor clears it before the other members go.
    _peer.on_message = [this](int from, MessageKind kind, const Variant& payload) { on_message(from, kind, payload); };
}

Multiplayer::~Multiplayer() {
    _peer.on_message = nullptr;
    for (auto& [name, spawner] : _spawners) spawner->detach_multiplayer();
}

void Multiplayer::register_call(const std::string& name, CallAccess access, Handler handler) {
    _calls[name] = Entry{access, std::move(handler)};
}

void Multiplayer::unregister_call(const std::string& name) { _calls.erase(name); }

bool Multiplayer::call(int target, const std::string& name, const Variant& args, Transfer transfer) {
    int self = _peer.unique_id();
    if (self == 0 || target == self || name.size() > MAX_CALL_NAME) return false;
    // A lone value is wrapped, so handlers receive a list either way: 5 arrives as [5].
    Variant list = args.is_array() ? args : Variant::array({args});
    Variant msg = Variant::array({self, target, name, list, transfer == Transfer::Reliable});
    if (!_peer.is_host()) return _peer.send(MultiplayerPeer::HOST_ID, MessageKind::Call, msg, transfer);
    return relay(self, target, msg, transfer, _large_calls.count(name) != 0);
}

bool Multiplayer::call_each(const std::vector<int>& targets, const std::string& name, const Variant& args,
                            Transfer transfer) {
    const int self = _peer.unique_id();
    // Each target gets its own message straight from the host, so a client cannot use this path.
    if (self == 0 || !_peer.is_host() || name.size() > MAX_CALL_NAME) return false;
    // The message is [sender, target, name, arguments, reliable]: only the target is written per peer.
    wire::Bytes head = wire::array_header(5), tail = wire::encode(Variant(name));
    wire::append(head, wire::encode(Variant(self)));
    wire::append(tail, wire::encode(args.is_array() ? args : Variant::array({args})));
    wire::append(tail, wire::encode(Variant(transfer == Transfer::Reliable)));
    const bool large = _large_calls.count(name) != 0;
    bool any = false;
    for (int target : targets) {
        if (target == self || !_peer.has_peer(target)) continue;
        wire::Bytes msg = head;
        wire::append(msg, wire::encode(Variant(target)));
        wire::append(msg, tail);
        // The send stands before the ||, otherwise the first success would skip the remaining
        // targets.
        any = _peer.send_encoded(target, MessageKind::Call, std::move(msg), transfer, large) || any;
    }
    return any;
}

// Sends msg from the host to the clients that `target` names, never back to `sender`.
bool Multiplayer::relay(int sender, int target, const Variant& msg, Transfer transfer, bool large) {
    if (target > MultiplayerPeer::HOST_ID) {
        if (target == sender || !_peer.has_peer(target)) return false;
        return _peer.send(target, MessageKind::Call, msg, transfer, large);
    }
    bool any = false;
    for (int id : _peer.peer_ids()) {
        // With clients 2, 3 and 4, sender 2 and target -3, only 4 receives the message.
        if (id == sender || (target < 0 && id == -target)) continue;
        any = _peer.send(id, MessageKind::Call, msg, transfer, large) || any;
    }
    // A broadcast counts as sent even when no client is there to receive it.
    return any || target <= 0;
}

// The first faulty message of a peer is logged, the later ones are dropped silently, so a peer
// cannot flood the log.
void Multiplayer::warn(int from, const std::string& text) {
    // insert reports true only for a peer not yet in the set, and all kinds of fault share that
    // one entry.
    if (_warned.insert(from).second) log_warning(text + " (later faults of this peer are not logged)");
}

void Multiplayer::on_message(int from, MessageKind kind, const Variant& payload) {
    if (kind == MessageKind::Call) {
        on_call(from, payload);
        return;
    }
    // Replication flows from the host only.
    if (_peer.is_host() || from != MultiplayerPeer::HOST_ID) {
        warn(from, "net: dropped a replication message from peer " + std::to_string(from));
        return;
    }
    if (!payload.is_array() || payload.empty() || !payload[0].is_string()) {
        warn(from, "net: dropped a malformed replication message");
        return;
    }
    // The first element names the spawner; the whole payload, name included, is passed on to it.
    auto it = _spawners.find(payload[0].get<std::string>());
    if (it == _spawners.end()) {
        warn(from, "net: dropped a replication message for an unknown spawner");
        return;
    }
    it->second->receive(kind, payload);
}

void Multiplayer::on_call(int from, const Variant& msg) {
    if (!well_formed_call(msg)) {
        warn(from, "net: dropped a malformed call from peer " + std::to_string(from));
        return;
    }
    // Kept at 64 bits until the range check below, because the message may hold any integer.
    int64_t target = msg[1].get<int64_t>();
    const std::string& name = msg[2].get_ref<const std::string&>();
    // A packet above the usual limit passes only if it comes from the host and its name is in the
    // set of large calls.
    if (_peer.packet_bytes() > _peer.max_packet_bytes && (from != MultiplayerPeer::HOST_ID || !_large_calls.count(name))) {
        warn(from, "net: dropped an oversized call \"" + name + "\" from peer " + std::to_string(from));
        return;
    }
    auto it = _calls.find(name);
    // This also applies on the host, so a call between clients is relayed only if the host has
    // registered its name.
    if (it == _calls.end()) {
        warn(from, "net: dropped an unknown call \"" + name + "\" from peer " + std::to_string(from));
        return;
    }
    int self = _peer.unique_id();
    // The host knows who sent a packet; a client trusts the sender the host stamped.
    int64_t sender = from;
    if (!_peer.is_host()) {
        sender = msg[0].get<int64_t>();
        if (sender == self || !_peer.has_peer(int(sender))) {
            warn(from, "net: dropped a call with a bad sender");
            return;
        }
    }
    // The test uses the sender, not `from`: on a client, relayed calls also arrive from the host.
    if (it->second.access == CallAccess::HostOnly && sender != MultiplayerPeer::HOST_ID) {
        warn(from, "net: refused the host-only call \"" + name + "\" from peer " + std::to_string(sender));
        return;
    }
    // INT32_MIN is excluded because relay() negates the target as an int, and its negation does
    // not fit.
    if (target < INT32_MIN + 1 || target > INT32_MAX) {
        warn(from, "net: dropped a call with a bad target");
        return;
    }
    // A call for the host alone: anything else addressed with it is dropped, never passed on.
    if (it->second.access == CallAccess::ToHost && (!_peer.is_host() || target != self)) {
        warn(from, "net: dropped the host call \"" + name + "\" not addressed to the host");
        return;
    }
    // Target -3 is true on peer 5 and false on peer 3.
    bool for_me = target == 0 || target == self || (target < 0 && -target != self);
    if (_peer.is_host() && target != self) {
        Variant out = msg;
        // Whatever sender the client wrote is replaced by the id of the connection it came from,
        // which the receiving clients rely on.
        out[0] = sender;
        Transfer transfer = msg[4].get<bool>() ? Transfer::Reliable : Transfer::UnreliableOrdered;
        relay(int(sender), int(target), out, transfer);
    }
    if (for_me) run(int(sender), name, msg[3]);
}

void Multiplayer::run(int sender, const std::string& name, const Variant& args) {
    // A name registered with an empty handler is accepted and relayed, but runs nothing here.
    auto it = _calls.find(name);
    if (it == _calls.end() || !it->second.handler) return;
    Handler handler = it->second.handler;  // the handler may unregister itself
    // Handlers can nest if one causes another call to run, so the outer sender is put back
    // afterwards.
    int previous = _sender;
    _sender = sender;
    handler(args);
    _sender = previous;
}

// A spawner added under a name already in use takes the place of the earlier one.
void Multiplayer::add_spawner(MultiplayerSpawner* spawner) { _spawners[spawner->spawner_name()] = spawner; }

void Multiplayer::remove_spawner(MultiplayerSpawner* spawner) {
    auto it = _spawners.find(spawner->spawner_name());
    // The pointer is compared too, so a spawner that was replaced does not remove its successor
    // when it leaves.
    if (it != _spawners.end() && it->second == spawner) _spawners.erase(it);
}

}  // namespace eng
