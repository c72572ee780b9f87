#pragma once
// Multiplayer: named remote calls over a MultiplayerPeer, and the router of replication messages
// to the spawners of the session.
//
// A call carries its name and a list of Variant arguments. Targets: 0 every other peer, a
// positive id that peer, a negative id every other peer except that one. A client's call to
// anyone but the host is relayed by the host, which stamps the real sender; a call never runs
// on the peer that sent it. Calls registered host-only run only when sent by peer 1; calls
// registered to-host run only on the host, only when addressed to it, and are never relayed.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer_peer.h"

namespace eng {

class MultiplayerSpawner;

enum class CallAccess { AnyPeer, HostOnly, ToHost };

class Multiplayer : public Object {
public:
    using Handler = std::function<void(const Variant& args)>;

    Multiplayer();
    ~Multiplayer() override;

    MultiplayerPeer& peer() { return _peer; }
    const MultiplayerPeer& peer() const { return _peer; }
    bool is_host() const { return _peer.is_host(); }
    int unique_id() const { return _peer.unique_id(); }

    // Registers (or replaces) the handler of a call name. Arguments arrive as a list.
    void register_call(const std::string& name, CallAccess access, Handler handler);
    void unregister_call(const std::string& name);

    // A call that may be larger than the peer's max_packet_bytes (up to its large_packet_bytes):
    // sent that large by the host only, and accepted that large only from the host.
    void allow_large_call(const std::string& name) { _large_calls.insert(name); }

    // Sends a call; false when nothing could be sent (not connected, unknown target).
    bool call(int target, const std::string& name, const Variant& args = Variant::array(),
              Transfer transfer = Transfer::Reliable);
    // Host: the same call to each of these peers, its arguments encoded once for all of them.
    bool call_each(const std::vector<int>& targets, const std::string& name, const Variant& args = Variant::array(),
                   Transfer transfer = Transfer::Reliable);

    // The peer whose call is running now; 0 outside a handler.
    int remote_sender_id() const { return _sender; }

    // Services the peer and runs the calls that arrived.
    void poll() { _peer.poll(); }

    // Spawners register themselves by name (engine/net/replication.h).
    void add_spawner(MultiplayerSpawner* spawner);
    void remove_spawner(MultiplayerSpawner* spawner);

private:
    struct Entry {
        CallAccess access = CallAccess::AnyPeer;
        Handler handler;
    };
    void on_message(int from, MessageKind kind, const Variant& payload);
    void on_call(int from, const Variant& msg);
    void run(int sender, const std::string& name, const Variant& args);
    void warn(int from, const std::string& text);
    bool relay(int sender, int target, const Variant& msg, Transfer transfer, bool large = false);

    MultiplayerPeer _peer;
    std::map<std::string, Entry> _calls;
    std::map<std::string, MultiplayerSpawner*> _spawners;
    std::set<std::string> _large_calls;
    std::set<int> _warned;  // peers whose faulty messages were logged
    int _sender = 0;
};

}  // namespace eng
