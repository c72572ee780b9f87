#pragma once
// A session test world: the game's services with a MultiplayerManager and its shared ship on a
// tree of their own, the web service stand-in behind them, a plain node standing for the planet
// scene, and scripted peers (bare eng::Multiplayer endpoints on the loopback address) that send
// exactly what a test tells them and record every call they receive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/multiplayer.h"
#include "engine/net/replication.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"
#include "game/ship/shared_ship.h"
#include "tests/game/networking/net_world.h"

namespace nettest {

// A peer driven by the test.
class ScriptedPeer {
public:
    static inline const std::vector<std::string> HEARD = {
        "_cli_welcome", "_cli_reject", "_sync_roster", "_cli_chat",   "_cli_ship_state", "_cli_flash",
        "_cli_depart",  "_cli_arrive", "_srv_chat",    "_srv_state",  "_cli_world",      "_cli_buildings",
        "_cli_build",   "_cli_remove", "_cli_build_refused", "_cli_sys", "_cli_tp", "_cli_ships"};

    ScriptedPeer() : spawner("Spawner") {
        for (const std::string& name : HEARD)
            mp.register_call(name, eng::CallAccess::AnyPeer, [this, name](const eng::Variant& args) {
                got.push_back({name, args});
            });
        // Copies of the host's avatars, counting the synchronised values they take.
        spawner.set_factory([this](const eng::Variant&) {
            auto copy = std::make_unique<eng::Node>("Copy");
            auto* sync = copy->add_new_child<eng::MultiplayerSynchronizer>();
            for (const char* field : {"sync_pos", "sync_yaw", "sync_speed", "sync_scan", "sync_look"})
                sync->add_property(field, eng::MultiplayerSynchronizer::Kind::Any, {},
                                   [this](const eng::Variant&) { ++synced_values; });
            return copy;
        });
        spawner.set_multiplayer(&mp);
    }
    ~ScriptedPeer() { spawner.set_multiplayer(nullptr); }

    bool connect(int port) { return mp.peer().create_client("127.0.0.1", port); }
    bool connected() const { return mp.peer().status() == eng::MultiplayerPeer::Status::Connected; }
    int id() const { return mp.unique_id(); }
    void call(const std::string& name, const eng::Variant& args = eng::Variant::array(), int target = 1,
              eng::Transfer transfer = eng::Transfer::Reliable) {
        mp.call(target, name, args, transfer);
    }
    void hello(const std::string& token = "") { call("_srv_hello", eng::Variant::array({token, "1.0"})); }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& [call, args] : got) n += call == name ? 1 : 0;
        return n;
    }
    eng::Variant last(const std::string& name) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->first == name) return it->second;
        return eng::Variant();
    }
    int spawned() const { return int(spawner.spawned_nodes().size()); }

    eng::Multiplayer mp;
    eng::MultiplayerSpawner spawner;
    std::vector<std::pair<std::string, eng::Variant>> got;
    int synced_values = 0;
};

class SessionWorld : public NetWorld {
public:
    explicit SessionWorld(const std::vector<std::string>& args = {"--tv-test"}) {
        mm = tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start(args);
        ship = mm->add_new_child<tv::SharedShip>();
        ship->start();
        scene = tree.root()->add_new_child<eng::Node>("Planet");
        mm->chat_received.connect([this](std::string who, std::string text) { chat.push_back(who + ": " + text); });
        mm->join_result.connect([this](bool ok, std::string msg) { joins.push_back((ok ? "ok " : "non ") + msg); });
        mm->session_failed.connect([this](std::string msg) { failures.push_back(msg); });
        port = free_udp_port();
    }
    ~SessionWorld() {
        peers.clear();
        if (mm) mm->leave();
    }

    // Polls the peers and steps the game by `step` per pass until `done` or `seconds` of real time.
    bool pump(const std::function<bool()>& done, double seconds = 5.0, double step = 0.005) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            tree.advance(step);
            for (auto& p : peers) p->mp.poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void settle(double seconds = 0.3) { pump([] { return false; }, seconds); }

    // The fixture's accounts: "<name>#<n>" is player "Invité-<name>" of account n (none for 0);
    // any other token is "Invité-<token>" of an account of its own; "mauvais" is refused.
    static eng::Variant identity(const std::string& token) {
        if (token == "mauvais") return eng::Variant::object();
        const size_t mark = token.find('#');
        if (mark == std::string::npos)
            return {{"username", "Invité-" + token}, {"user_id", 1000 + int64_t(std::hash<std::string>{}(token) % 100000)}};
        eng::Variant ident = {{"username", "Invité-" + token.substr(0, mark)}};
        if (const int64_t account = std::atoll(token.c_str() + mark + 1); account > 0) ident["user_id"] = account;
        return ident;
    }
    // Hosts "Test" for `max_players` with the host (every greeting verified by `identity` unless
    // `verify` is false).
    bool host(bool verify = true, int max_players = 4) {
        if (verify) mm->verifier = identity;
        return mm->host("Test", port, "code", max_players);
    }
    // Hosts with the planet scene attached.
    bool host_on_scene(int max_players = 4) {
        if (!host(true, max_players)) return false;
        mm->attach_world(scene);
        return true;
    }
    // A scripted peer connected to the host (not greeted).
    ScriptedPeer* connect_peer() {
        peers.push_back(std::make_unique<ScriptedPeer>());
        ScriptedPeer* p = peers.back().get();
        if (!p->connect(port)) return nullptr;
        const bool ok = pump([&] { return p->connected() && mm->transport() && mm->transport()->peer().has_peer(p->id()); });
        return ok ? p : nullptr;
    }
    // A scripted peer greeted and welcomed as "Invité-<token>".
    ScriptedPeer* verified_peer(const std::string& token) {
        ScriptedPeer* p = connect_peer();
        if (!p) return nullptr;
        p->hello(token);
        return pump([&] { return p->count("_cli_welcome") > 0; }) ? p : nullptr;
    }
    // A verified peer whose planet scene is ready, with its avatar on the host.
    ScriptedPeer* ready_peer(const std::string& token) {
        ScriptedPeer* p = verified_peer(token);
        if (!p) return nullptr;
        p->call("_srv_ready");
        return pump([&] { return mm->avatar(p->id()) != nullptr; }) ? p : nullptr;
    }

    tv::MultiplayerManager* mm = nullptr;
    tv::SharedShip* ship = nullptr;
    eng::Node* scene = nullptr;
    int port = 0;
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    std::vector<std::string> chat, joins, failures;
};

// Records the warnings logged while it lives.
struct WarningLog {
    WarningLog() {
        eng::set_log_sink([this](eng::LogLevel level, std::string_view line) {
            if (level != eng::LogLevel::Info) lines.emplace_back(line);
        });
    }
    ~WarningLog() { eng::set_log_sink(nullptr); }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;
};

class SessionTest : public NetTest {};

}  // namespace nettest
