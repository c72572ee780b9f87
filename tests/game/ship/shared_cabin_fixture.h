#pragma once
// The cabin's planet scene with a session of its own: the game's MultiplayerManager and shared
// ship on the test tree, and the other program of the session as a bare endpoint on the loopback
// address, which answers what the test tells it and records every call it receives. As crew, the
// game joins that endpoint as a scripted host; as host, the endpoint joins as a crew member.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/multiplayer.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/flight.h"
#include "game/ship/shared_ship.h"
#include "tests/engine/net/local_service.h"
#include "tests/game/ship/cabin_fixture.h"

namespace tvtest {

// The other program of the session: it answers what it is told to and records every call.
struct OtherSide {
    eng::Multiplayer mp;
    std::vector<std::pair<std::string, eng::Variant>> heard;
    void hear(std::initializer_list<const char*> names) {
        for (const char* name : names)
            mp.register_call(name, eng::CallAccess::AnyPeer,
                             [this, n = std::string(name)](const eng::Variant& a) { heard.push_back({n, a}); });
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& [call, args] : heard) n += call == name ? 1 : 0;
        return n;
    }
    eng::Variant last(const std::string& name) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->first == name) return it->second;
        return eng::Variant();
    }
};

class SharedCabin : public tvtest::CabinScene {
public:
    SharedCabin()
        : CabinScene([this] {
              auto* session = tree.root()->add_new_child<tv::MultiplayerManager>();
              session->start({"--tv-test"});
              session->add_new_child<tv::SharedShip>()->start();
          }),
          mm(tv::MultiplayerManager::get()),
          shared(tv::SharedShip::get()) {}
    ~SharedCabin() {
        if (mm) mm->leave();
    }

    // Frames of 1/60 s with the other side polled between them, until done or 5 s of real time.
    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done()) return true;
        }
        return done();
    }
    void run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) frame();
    }

    // This game joins a scripted host as "Lia"; the host is "Hôte".
    bool join_as_crew() {
        other.hear({"_srv_board", "_srv_local", "_srv_lever", "_srv_ready_land", "_srv_ready", "_srv_state",
                    "_srv_cancel"});
        other.mp.register_call("_srv_hello", eng::CallAccess::AnyPeer, [this](const eng::Variant&) {
            peer = other.mp.remote_sender_id();
            other.mp.call(peer, "_cli_welcome",
                          eng::Variant::array({"Salon", eng::Variant{{"1", "Hôte"}, {std::to_string(peer), "Lia"}}}));
        });
        if (!other.mp.peer().create_host(port, 4, "127.0.0.1")) return false;
        mm->join_ip("127.0.0.1", port);
        return pump([&] { return mm->active && mm->players.size() == 2; });
    }
    // This game hosts; a scripted crew member "Lia" joins and boards.
    bool host_with_crew() {
        other.hear({"_cli_welcome", "_sync_roster", "_cli_chat", "_cli_ship_state", "_cli_flash", "_cli_depart",
                    "_cli_arrive", "_cli_sys"});
        mm->verifier = [](const std::string& token) -> eng::Variant { return {{"username", token}, {"user_id", 7}}; };
        if (!mm->host("Salon", port, "code", 4) || !other.mp.peer().create_client("127.0.0.1", port)) return false;
        if (!pump([&] { return other.mp.unique_id() != 0 && mm->transport() &&
                               mm->transport()->peer().has_peer(other.mp.unique_id()); }))
            return false;
        peer = other.mp.unique_id();
        other.mp.call(1, "_srv_hello", eng::Variant::array({"Lia", "1.0"}));
        if (!pump([&] { return mm->players.count(peer) != 0; })) return false;
        other.mp.call(1, "_srv_board", eng::Variant::array({true}));
        return pump([&] { return shared->is_aboard(peer); });
    }

    // The host's state as the scripted host sends it; waits until the replica holds it.
    void tell(const tv::ShipState& s) {
        other.mp.call(peer, "_cli_ship_state", eng::Variant::array({s.to_dict()}));
        pump([&] { return shared->ship_state.to_dict() == s.to_dict(); });
    }
    // A state with the host and this crew member aboard.
    tv::ShipState crew_state(const std::string& phase) const {
        tv::ShipState s;
        s.board(1);
        s.board(mm->my_id());
        s.phase = phase;
        s.engines = phase != "ground";
        return s;
    }

    int flights() const {
        int n = 0;
        for (eng::Node* child : world->children()) n += dynamic_cast<tv::Flight*>(child) ? 1 : 0;
        return n;
    }

    tv::MultiplayerManager* mm;
    tv::SharedShip* shared;
    OtherSide other;
    int port = nettest::free_udp_port();
    int peer = 0;  // the scripted side's view of this game as crew, or the crew member's id as host

private:
    void frame() {
        tree.advance(1.0 / 60.0);
        other.mp.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

}  // namespace tvtest
