/*
 * Mirrors nodes made on the host to its clients. On the host, spawn() builds a node with the
 * factory, and refresh_visibility compares what a peer should see with present_on, the peers it
 * was sent to, to send Spawn or Despawn. update() catches changes of the peer list, gathers the
 * values that are due and sends them as one Sync batch per peer. On a client, receive() builds
 * nodes with its own factory under the host's ids and hands values to their synchronisers. Both
 * sides keep their nodes in _entries by network id, and messages begin with the spawner's name.
 */
#include "engine/net/replication.h"

#include "engine/core/log.h"

namespace eng {

// ---------------------------------------------------------------- synchroniser

MultiplayerSynchronizer::MultiplayerSynchronizer() : Node("MultiplayerSynchronizer") {}

// A name already present is replaced in its place, so names stay unique; values are matched by
// name on arrival.
void MultiplayerSynchronizer::add_property(const std::string& name, Kind kind, Getter get, Setter set) {
    for (auto& p : _properties)
        if (p.name == name) {
            p = Property{name, kind, std::move(get), std::move(set)};
            return;
        }
    _properties.push_back(Property{name, kind, std::move(get), std::move(set)});
}

Variant MultiplayerSynchronizer::collect() const {
    Variant out = Variant::object();
    // A property without a getter is left out of what is sent, which suits one that this side only
    // receives.
    for (const auto& p : _properties)
        if (p.get) out[p.name] = p.get();
    return out;
}

// Checks a received value before its setter runs, so a setter can count on the kind it was
// registered with. A Vec3 is a list of exactly three numbers: [1, 2] and [1, 2, "x"] are refused.
bool MultiplayerSynchronizer::has_kind(const Variant& value, Kind kind) {
    switch (kind) {
        case Kind::Number: return value.is_number();
        case Kind::Int: return value.is_number_integer();
        case Kind::Bool: return value.is_boolean();
        case Kind::String: return value.is_string();
        case Kind::Vec3:
            return value.is_array() && value.size() == 3 && value[0].is_number() && value[1].is_number() &&
                   value[2].is_number();
        case Kind::List: return value.is_array();
        case Kind::Dict: return value.is_object();
        case Kind::Any: return true;
    }
    return false;
}

// Works property by property: an unknown name or a wrong kind is skipped and the others are still
// set. False therefore means that something was refused, not that nothing was applied.
bool MultiplayerSynchronizer::apply(const Variant& values) {
    if (!values.is_object()) return false;
    bool all_taken = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Property* prop = nullptr;
        for (const auto& p : _properties)
            if (p.name == it.key()) prop = &p;
        if (!prop || !has_kind(it.value(), prop->kind)) {
            log_warning("net: refused the synchronised property \"" + it.key() + "\"");
            all_taken = false;
            continue;
        }
        // Without a setter the value is accepted and ignored, and does not count as refused.
        if (prop->set) prop->set(it.value());
    }
    return all_taken;
}

// ---------------------------------------------------------------- spawner

MultiplayerSpawner::MultiplayerSpawner(std::string name) : Node(std::move(name)) {}

// The Multiplayer holds a bare pointer to this spawner, which must be taken out before the spawner
// goes.
MultiplayerSpawner::~MultiplayerSpawner() {
    if (Multiplayer* mp = _mp.get()) mp->remove_spawner(this);
}

// Unhooks the spawner from the old Multiplayer before joining the new one; null just leaves. Nodes
// already in _entries stay. The remembered peer list is cleared so that update() compares the new
// session's peers with an empty list.
void MultiplayerSpawner::set_multiplayer(Multiplayer* multiplayer) {
    _last_peers.clear();
    if (Multiplayer* old = _mp.get()) {
        old->remove_spawner(this);
        old->peer().peer_connected.disconnect_owner(this);
        old->peer().peer_disconnected.disconnect_owner(this);
        old->peer().server_disconnected.disconnect_owner(this);
    }
    _mp = multiplayer;
    if (!multiplayer) return;
    multiplayer->add_spawner(this);
    auto& peer = multiplayer->peer();
    // The host already lists the new peer when this signal comes, so refreshing the entries sends
    // it the nodes it may see.
    peer.peer_connected.connect(this, [this](int) {
        if (!_mp || !_mp->is_host()) return;
        for (auto& [id, e] : _entries) refresh_visibility(id, e);
    });
    peer.peer_disconnected.connect(this, [this](int peer) { on_peer_disconnected(peer); });
    peer.server_disconnected.connect(this, [this] {
        // The ids are copied first, because remove_local erases from the map being walked.
        std::vector<int64_t> ids;
        for (auto& [id, e] : _entries) ids.push_back(id);
        for (int64_t id : ids) remove_local(id);
    });
}

// Drops the reference alone; it does not remove the spawner from the Multiplayer or disconnect
// signals, as set_multiplayer does.
void MultiplayerSpawner::detach_multiplayer() { _mp.reset(); }

// Works on the host only; null also when there is no factory or it refuses the data. The new node
// is owned by its parent, and the entry just refers to it.
Node* MultiplayerSpawner::spawn(const Variant& data) {
    if (!_mp || !_mp->is_host() || !_factory) return nullptr;
    std::unique_ptr<Node> made = _factory(data);
    if (!made) return nullptr;
    Node* parent = _parent ? _parent.get() : this;
    Node* node = parent->add_child(std::move(made));
    int64_t id = _next_id++;
    Entry& e = _entries[id];
    e.node = node;
    // Kept because peers that join or gain sight of the node later are sent the same data.
    e.data = data;
    e.visible_all = visible_by_default;
    // Listeners run before the Spawn messages of the refresh below, so one that hides the node
    // here keeps it from being sent now.
    spawned.emit(node);
    refresh_visibility(id, e);
    return node;
}

// Tells the peers that have the node, then removes it here. On a client it removes the local node
// only. A node that this spawner does not know is ignored.
void MultiplayerSpawner::despawn(Node* node) {
    int64_t id = id_of(node);
    if (id == 0) return;
    Entry& e = _entries[id];
    if (_mp && _mp->is_host())
        for (int peer : e.present_on)
            _mp->peer().send(peer, MessageKind::Despawn, Variant::array({spawner_name(), id}), Transfer::Reliable);
    e.present_on.clear();
    remove_local(id);
}

void MultiplayerSpawner::set_visible_to_all(Node* node, bool visible) {
    int64_t id = id_of(node);
    if (id == 0) return;
    _entries[id].visible_all = visible;
    refresh_visibility(id, _entries[id]);
}

// The choice for one peer outlasts later calls of set_visible_to_all and is dropped when that peer
// leaves.
void MultiplayerSpawner::set_visible_to(Node* node, int peer, bool visible) {
    int64_t id = id_of(node);
    if (id == 0) return;
    _entries[id].overrides[peer] = visible;
    refresh_visibility(id, _entries[id]);
}

bool MultiplayerSpawner::is_visible_to(Node* node, int peer) const {
    const Entry* e = entry_of(node);
    return e && visible(*e, peer);
}

// An override for the peer wins over the general setting: with visible_all false and overrides {3:
// true}, peer 3 alone sees the node.
bool MultiplayerSpawner::visible(const Entry& e, int peer) const {
    auto it = e.overrides.find(peer);
    return it != e.overrides.end() ? it->second : e.visible_all;
}

std::vector<Node*> MultiplayerSpawner::spawned_nodes() const {
    std::vector<Node*> out;
    // Entries whose node was freed elsewhere stay until the next update() and are skipped here.
    for (auto& [id, e] : _entries)
        if (Node* n = e.node.get()) out.push_back(n);
    return out;
}

Node* MultiplayerSpawner::node_for_id(int64_t net_id) const {
    auto it = _entries.find(net_id);
    return it == _entries.end() ? nullptr : it->second.node.get();
}

// Searches all entries, so its cost grows with their number. 0 stands for no such node, which is
// why real ids must be positive.
int64_t MultiplayerSpawner::id_of(const Node* node) const {
    if (!node) return 0;
    for (auto& [id, e] : _entries)
        if (e.node.get() == node) return id;
    return 0;
}

const MultiplayerSpawner::Entry* MultiplayerSpawner::entry_of(const Node* node) const {
    int64_t id = id_of(node);
    if (id == 0) return nullptr;
    return &_entries.at(id);
}

void MultiplayerSpawner::refresh_visibility(int64_t id, Entry& e) {
    if (_mp && _mp->is_host()) refresh_visibility(id, e, _mp->peer().peer_ids());
}

// Sends just the difference between wanted and present, so repeated calls with nothing changed
// send nothing.
void MultiplayerSpawner::refresh_visibility(int64_t id, Entry& e, const std::vector<int>& peers) {
    if (!_mp || !_mp->is_host()) return;
    auto& peer = _mp->peer();
    for (int p : peers) {
        bool want = visible(e, p), has = e.present_on.count(p) != 0;
        if (want && !has) {
            // Carries the data given to spawn(), not the node's present state; current values
            // follow with a later Sync.
            peer.send(p, MessageKind::Spawn, Variant::array({spawner_name(), id, e.data}), Transfer::Reliable);
            e.present_on.insert(p);
        } else if (!want && has) {
            peer.send(p, MessageKind::Despawn, Variant::array({spawner_name(), id}), Transfer::Reliable);
            e.present_on.erase(p);
        }
    }
}

void MultiplayerSpawner::sync(int64_t id, Entry& e, SyncBatches& batches) {
    Node* node = e.node.get();
    auto* synchroniser = node ? node->find_child_of_type<MultiplayerSynchronizer>(false) : nullptr;
    if (!synchroniser) return;
    // Starts the interval again even when no peer has the node, so the search for receivers is not
    // repeated each frame. Returning below then avoids collecting values for nobody.
    e.since_sync = 0;
    if (e.present_on.empty()) return;
    // A piece is one entry of the message's map: the id as a string key, followed directly by the
    // encoded values. It is shared, so peers that see the same node use one encoding.
    auto encoded = std::make_shared<wire::Bytes>(wire::encode(Variant(std::to_string(id))));
    wire::append(*encoded, wire::encode(synchroniser->collect()));
    for (int p : e.present_on) batches[p].push_back(encoded);
}

// Each peer gets [spawner, 0, {id: values}], written from the pieces encoded once.
void MultiplayerSpawner::send_batches(const SyncBatches& batches) {
    // The header announces three items, so exactly three must follow: the name, the 0 and the map
    // that is added per peer.
    wire::Bytes head = wire::array_header(3);
    wire::append(head, wire::encode(Variant(spawner_name())));
    wire::append(head, wire::encode(Variant(0)));
    for (auto& [p, pieces] : batches) {
        wire::Bytes message = head;
        // The count must equal the number of pieces appended after it. For two nodes it is 2,
        // followed by key, values, key, values.
        wire::append(message, wire::object_header(pieces.size()));
        for (auto& piece : pieces) wire::append(message, *piece);
        _mp->peer().send_encoded(p, MessageKind::Sync, std::move(message), Transfer::UnreliableOrdered);
    }
}

// Looks for freed nodes on both sides; the rest is the host's work. Freed entries are only noted
// in the loop, since erasing them there would break the walk over the map.
void MultiplayerSpawner::update(double dt) {
    bool host = _mp && _mp->is_host();
    std::vector<int64_t> gone;
    SyncBatches batches;
    // Visibility changes are applied when they are made; only a change of the peers is owed here.
    std::vector<int> peers = host ? _mp->peer().peer_ids() : std::vector<int>();
    const bool peers_changed = peers != _last_peers;
    _last_peers = peers;
    for (auto& [id, e] : _entries) {
        if (!e.node) {
            gone.push_back(id);
            continue;
        }
        if (!host) continue;
        if (peers_changed) refresh_visibility(id, e, peers);
        e.since_sync += dt;
        auto* synchroniser = e.node->find_child_of_type<MultiplayerSynchronizer>(false);
        // The small margin absorbs rounding in the sum of steps: ten steps of 0.1 give
        // 0.9999999999999999, which would miss an interval of 1.0 and wait one more frame.
        if (synchroniser && e.since_sync + 1e-9 >= synchroniser->interval) sync(id, e, batches);
    }
    send_batches(batches);
    // A node freed by other means is despawned everywhere.
    for (int64_t id : gone) {
        if (host)
            for (int p : _entries[id].present_on)
                _mp->peer().send(p, MessageKind::Despawn, Variant::array({spawner_name(), id}), Transfer::Reliable);
        // Erased after the messages, which need present_on. The despawning signal is not emitted
        // on this path, as there is no node left to pass.
        _entries.erase(id);
    }
}

// Removes the node on this side and sends nothing. The entry is erased before the signal, so
// listeners no longer find the node by id; an unknown id does nothing.
void MultiplayerSpawner::remove_local(int64_t id) {
    auto it = _entries.find(id);
    if (it == _entries.end()) return;
    Ref<Node> node = it->second.node;
    _entries.erase(it);
    Node* n = node.get();
    if (!n) return;
    despawning.emit(n);
    // A listener may have freed the node, which empties the reference but not the plain pointer n.
    if (!node) return;
    if (n->is_inside_tree()) {
        // Inside the tree the deletion is queued, not done at once, as the tree may be in the
        // middle of using the node.
        n->queue_free();
    } else if (Node* parent = n->parent()) {
        parent->remove_child(n);  // the returned owner destroys it here
    }
}

void MultiplayerSpawner::on_peer_disconnected(int peer) {
    for (auto& [id, e] : _entries) {
        // Forgets what the peer had and its overrides; its id does not come back in this session.
        e.present_on.erase(peer);
        e.overrides.erase(peer);
    }
}

// Takes a list that starts with the spawner's name, then a node id, then what the kind needs. The
// id and the shape are checked before anything is changed, and a bad message is logged and
// dropped.
void MultiplayerSpawner::receive(MessageKind kind, const Variant& payload) {
    auto bad = [&](const char* why) { log_warning(std::string("net: dropped a replication message: ") + why); };
    // Id 0 is the batch of values of every node due: [spawner, 0, {id: values}].
    if (kind == MessageKind::Sync && payload.size() == 3 && payload[1].is_number_integer() &&
        payload[1].get<int64_t>() == 0) {
        if (!payload[2].is_object()) return bad("malformed sync");
        return receive_sync(payload[2]);
    }
    // Also stops id 0 for Spawn and Despawn, since 0 has a meaning in a Sync alone.
    if (payload.size() < 2 || !payload[1].is_number_integer() || payload[1].get<int64_t>() <= 0)
        return bad("bad node id");
    int64_t id = payload[1].get<int64_t>();
    switch (kind) {
        case MessageKind::Spawn:
            if (payload.size() != 3) return bad("malformed spawn");
            receive_spawn(payload);
            return;
        case MessageKind::Despawn:
            if (payload.size() != 2) return bad("malformed despawn");
            if (!_entries.count(id)) return bad("despawn of an unknown node");
            remove_local(id);
            return;
        case MessageKind::Sync: {
            // The form for a single node: [spawner, id, {name: value}].
            if (payload.size() != 3 || !payload[2].is_object()) return bad("malformed sync");
            Node* node = node_for_id(id);
            auto* synchroniser = node ? node->find_child_of_type<MultiplayerSynchronizer>(false) : nullptr;
            if (!synchroniser) return bad("sync of an unknown node");
            synchroniser->apply(payload[2]);
            return;
        }
        default: return bad("unexpected kind");
    }
}

// Values of unknown nodes or of the wrong kind are skipped; the other nodes still take theirs.
void MultiplayerSpawner::receive_sync(const Variant& values_by_id) {
    int refused = 0;
    for (auto it = values_by_id.begin(); it != values_by_id.end(); ++it) {
        const std::string& key = it.key();
        // Map keys are text, so the id is parsed back here. At most 18 digits are let through, and
        // 999999999999999999 fits in 64 bits, so stoll cannot throw on a received key.
        const bool digits = !key.empty() && key.size() <= 18 && key.find_first_not_of("0123456789") == std::string::npos;
        Node* node = digits ? node_for_id(std::stoll(key)) : nullptr;
        auto* synchroniser = node ? node->find_child_of_type<MultiplayerSynchronizer>(false) : nullptr;
        // A node counts as refused even if just one of its properties was; its other values have
        // been set.
        if (!synchroniser || !it.value().is_object() || !synchroniser->apply(it.value())) ++refused;
    }
    if (refused > 0) log_warning("net: skipped the values of " + std::to_string(refused) + " node(s) in a sync");
}

// An id already present keeps its first node, and the factory is not run again. Without a factory,
// or when it returns null, no entry is made and later messages for that id count as unknown.
void MultiplayerSpawner::receive_spawn(const Variant& payload) {
    int64_t id = payload[1].get<int64_t>();
    if (_entries.count(id)) {
        log_warning("net: dropped a second spawn of one node");
        return;
    }
    std::unique_ptr<Node> made = _factory ? _factory(payload[2]) : nullptr;
    if (!made) {
        log_warning("net: the factory refused spawn data");
        return;
    }
    Node* parent = _parent ? _parent.get() : this;
    Node* node = parent->add_child(std::move(made));
    // Stored before the signal, so listeners can look the node up by its id. present_on stays
    // empty, as a client sends the node to nobody.
    Entry& e = _entries[id];
    e.node = node;
    e.data = payload[2];
    spawned.emit(node);
}

}  // namespace eng
