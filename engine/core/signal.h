#pragma once
// Signals: connect(owner, fn, flags), disconnect, synchronous re-entrant emit.
// A connection dies with its owner. Connecting or disconnecting during an emission is safe:
// an emission calls the connections that existed when it began and are still connected.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/deferred.h"
#include "engine/core/object.h"

namespace eng {

enum ConnectFlags : unsigned {
    CONNECT_DEFAULT = 0,
    CONNECT_ONE_SHOT = 1,  // disconnected before its first call
    CONNECT_DEFERRED = 2,  // called at the end of the frame, if the owner still exists
};

template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() {
        for (Emission* e = _emitting; e; e = e->outer) e->signal_destroyed = true;
        for (auto& c : _connections)
            if (c->live() && c->on_signal_destroyed) c->on_signal_destroyed();
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    uint64_t connect(const Object* owner, Fn fn, unsigned flags = CONNECT_DEFAULT) {
        auto c = std::make_shared<Connection>();
        c->id = ++_next_id;
        c->has_owner = owner != nullptr;
        if (owner) c->owner = owner->life();
        c->fn = std::move(fn);
        c->flags = flags;
        _connections.push_back(std::move(c));
        return _next_id;
    }
    // A connection without owner lives as long as the signal.
    uint64_t connect(Fn fn, unsigned flags = CONNECT_DEFAULT) { return connect(nullptr, std::move(fn), flags); }
    // As connect(owner, fn, flags); when the signal is destroyed with this connection still live,
    // on_signal_destroyed is called (from the destructor: it must not touch the signal).
    uint64_t connect_watching(const Object* owner, Fn fn, unsigned flags, std::function<void()> on_signal_destroyed) {
        uint64_t id = connect(owner, std::move(fn), flags);
        _connections.back()->on_signal_destroyed = std::move(on_signal_destroyed);
        return id;
    }

    void disconnect(uint64_t id) {
        for (auto& c : _connections)
            if (c->id == id) c->cancel();
        prune();
    }
    void disconnect_owner(const Object* owner) {
        if (!owner) return;
        auto life = owner->life().lock();
        for (auto& c : _connections)
            if (c->has_owner && c->owner.lock() == life) c->cancel();
        prune();
    }
    void disconnect_all() {
        for (auto& c : _connections) c->cancel();
        prune();
    }
    bool is_connected(uint64_t id) const {
        for (auto& c : _connections)
            if (c->id == id && c->live()) return true;
        return false;
    }
    int connection_count() const {
        int n = 0;
        for (auto& c : _connections) n += c->live() ? 1 : 0;
        return n;
    }

    void emit(Args... args) {
        // Connections stay in place while any emission runs (pruning waits for the outermost one),
        // so indices hold; those added meanwhile sit past count and are left for the next emission.
        Emission frame{_emitting};
        _emitting = &frame;
        const size_t count = _connections.size();
        for (size_t i = 0; i < count; ++i) {
            Connection& c = *_connections[i];
            if (!c.live()) {
                c.dead = true;
                continue;
            }
            if (c.flags & CONNECT_ONE_SHOT) c.dead = true;
            if (c.flags & CONNECT_DEFERRED) {
                // A connection cut before the end of the frame is not called.
                call_deferred([c = _connections[i], ... a = std::decay_t<Args>(args)]() {
                    if (!c->cancelled && (!c->has_owner || !c->owner.expired())) c->fn(a...);
                });
            } else {
                // Held for the call: the handler may destroy this signal, and with it the connection.
                std::shared_ptr<Connection> keep = _connections[i];
                keep->fn(args...);
                if (frame.signal_destroyed) return;
            }
        }
        _emitting = frame.outer;
        prune();
    }

private:
    struct Connection {
        uint64_t id = 0;
        bool has_owner = false;
        std::weak_ptr<const void> owner;
        Fn fn;
        std::function<void()> on_signal_destroyed;
        unsigned flags = 0;
        bool dead = false;       // disconnected, or a one-shot that has fired
        bool cancelled = false;  // disconnected by a call
        void cancel() { dead = cancelled = true; }
        bool live() const { return !dead && (!has_owner || !owner.expired()); }
    };

    struct Emission {
        Emission* outer = nullptr;
        bool signal_destroyed = false;
    };

    void prune() {
        if (_emitting) return;
        std::erase_if(_connections, [](const std::shared_ptr<Connection>& c) { return !c->live(); });
    }

    std::vector<std::shared_ptr<Connection>> _connections;
    uint64_t _next_id = 0;
    Emission* _emitting = nullptr;  // innermost emission running, linked to the outer ones
};

}  // namespace eng
