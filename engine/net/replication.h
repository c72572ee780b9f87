#pragma once
// Replication of spawned nodes, always from the host to the clients.
//
// MultiplayerSpawner: the host spawns nodes through it; every client that the node is visible
// to gets its own copy, made by the same factory from the same spawn data, and loses it when
// the node stops being visible to it or is despawned. Visibility is per node: visible to all
// by default, with an override per peer.
//
// MultiplayerSynchronizer: a child of a spawned node listing properties (name, kind, getter,
// setter). Every 0.1 s the host's spawner sends the values to the peers that see the node,
// unreliable and ordered, in one message per peer for all the nodes due (a session of n players
// sends n messages per interval, not n x n); a client's synchroniser applies only listed names
// of the right kind.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/net/multiplayer.h"
#include "engine/net/wire.h"

namespace eng {

class MultiplayerSynchronizer : public Node {
public:
    // The kind a property's value must have to be applied on a client.
    enum class Kind { Number, Int, Bool, String, Vec3, List, Dict, Any };
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant&)>;

    MultiplayerSynchronizer();

    void add_property(const std::string& name, Kind kind, Getter get, Setter set);
    // Seconds between two sends (0.1 by default).
    double interval = 0.1;

    // The listed values, by name.
    Variant collect() const;
    // Applies a dictionary of received values; false when anything in it was refused.
    bool apply(const Variant& values);

    static bool has_kind(const Variant& value, Kind kind);

private:
    struct Property {
        std::string name;
        Kind kind;
        Getter get;
        Setter set;
    };
    std::vector<Property> _properties;
};

class MultiplayerSpawner : public Node {
public:
    // Makes the node of some spawn data; a null result refuses the data.
    using Factory = std::function<std::unique_ptr<Node>(const Variant& data)>;

    // The name is the spawner's key in the session: the same on every peer.
    explicit MultiplayerSpawner(std::string name);
    ~MultiplayerSpawner() override;

    const std::string& spawner_name() const { return name(); }
    void set_multiplayer(Multiplayer* multiplayer);
    Multiplayer* multiplayer() const { return _mp.get(); }
    void set_factory(Factory factory) { _factory = std::move(factory); }
    // Where spawned nodes go; the spawner itself by default.
    void set_spawn_parent(Node* parent) { _parent = parent; }

    // --- host ---
    Node* spawn(const Variant& data);
    void despawn(Node* node);
    // Whether a newly spawned node starts visible to every peer (before any override).
    bool visible_by_default = true;
    // Visible to every peer unless overridden for one.
    void set_visible_to_all(Node* node, bool visible);
    void set_visible_to(Node* node, int peer, bool visible);
    bool is_visible_to(Node* node, int peer) const;

    // --- both sides ---
    std::vector<Node*> spawned_nodes() const;
    Node* node_for_id(int64_t net_id) const;
    int64_t id_of(const Node* node) const;  // 0 when not spawned here

    // Sends what changed: spawns and despawns owed by visibility, and every 0.1 s the values
    // of the synchronisers. process() calls it; a program without a tree may call it itself.
    void update(double dt);
    void process(double dt) override { update(dt); }

    // Called by Multiplayer for a message of this spawner (client side).
    void receive(MessageKind kind, const Variant& payload);
    void detach_multiplayer();

    Signal<Node*> spawned;     // a node was made (host or client)
    Signal<Node*> despawning;  // a node is about to go

private:
    struct Entry {
        Ref<Node> node;
        Variant data;
        bool visible_all = true;
        std::map<int, bool> overrides;
        std::set<int> present_on;  // host: the peers holding a copy
        double since_sync = 0;
    };
    const Entry* entry_of(const Node* node) const;
    bool visible(const Entry& e, int peer) const;
    void refresh_visibility(int64_t id, Entry& e);
    void refresh_visibility(int64_t id, Entry& e, const std::vector<int>& peers);
    // A peer's values due this update: each node's id and values encoded once, shared by every
    // peer's batch.
    using SyncBatches = std::map<int, std::vector<std::shared_ptr<const wire::Bytes>>>;
    // Adds the node's values to the batch of every peer holding a copy.
    void sync(int64_t id, Entry& e, SyncBatches& batches);
    void send_batches(const SyncBatches& batches);
    void receive_sync(const Variant& values_by_id);
    void remove_local(int64_t id);
    void receive_spawn(const Variant& payload);
    void on_peer_disconnected(int peer);

    Ref<Multiplayer> _mp;
    std::vector<int> _last_peers;  // host: the peers of the last update
    Factory _factory;
    Ref<Node> _parent;
    std::map<int64_t, Entry> _entries;
    int64_t _next_id = 1;
};

}  // namespace eng
