// Four aboard a shared ship in flight: a MultiplayerManager hosting three crew members, the host
// flying (a real flight, its state sent ten times a second), each crew member a scripted peer that
// is verified, ready, aboard, and sends its player state and its place in the cabin ten times a
// second, as a crew member's game does. Measures the bytes one crew member sends and receives per
// second, with the share of the ship state in what it receives.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "engine/net/replication.h"
#include "engine/net/wire.h"
#include "game/core/game_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/flight.h"
#include "game/ship/shared_ship.h"
#include "game/universe/universe_manager.h"
#include "bench/net/net_bench_util.h"

using namespace eng;

namespace {

struct Crew : netbench::AvatarClient {
    uint64_t state_bytes = 0;  // the ship state dictionaries received, encoded
    Crew() : AvatarClient({"_sync_roster", "_cli_chat", "_cli_flash", "_cli_depart"}) {
        mp.register_call("_cli_ship_state", CallAccess::AnyPeer,
                         [this](const Variant& a) { state_bytes += wire::encode(a).size(); });
    }
};

void BM_FourAboardInFlight(benchmark::State& state) {
    constexpr int CREW = 3;
    constexpr double SECONDS = 10.0;
    set_log_sink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        SceneTree tree;
        tree.root()->add_new_child<tv::GameManager>()->start({});
        tree.root()->add_new_child<tv::UniverseManager>();
        auto* mm = tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start({"--tv-test"});
        mm->verifier = [](const std::string& token) -> Variant { return {{"username", "Équipier " + token}}; };
        auto* ship = mm->add_new_child<tv::SharedShip>();
        ship->start();
        ship->host_in_cabin = [] { return true; };
        auto* scene = tree.root()->add_new_child<Node3D>("Planet");
        const int port = netbench::free_udp_port();
        if (!mm->host("Banc", port, "code", CREW + 1)) {
            state.SkipWithError("cannot host");
            return;
        }
        mm->attach_world(scene);
        ship->board(true);

        std::vector<std::unique_ptr<Crew>> crew;
        for (int i = 0; i < CREW; ++i) crew.push_back(std::make_unique<Crew>());
        // Frames follow the wall clock, so that every send counted per second is a real rate even
        // on a loaded machine.
        auto last = std::chrono::steady_clock::now();
        auto frame = [&] {
            const auto now = std::chrono::steady_clock::now();
            tree.advance(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
            last = now;
            for (auto& c : crew) c->mp.poll();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        };
        for (int i = 0; i < CREW; ++i) {
            Crew& c = *crew[size_t(i)];
            c.mp.peer().create_client("127.0.0.1", port);
            for (int f = 0; f < 300 && c.mp.unique_id() == 0; ++f) frame();
            c.mp.call(1, "_srv_hello", Variant::array({std::to_string(i + 1), "1"}));
            for (int f = 0; f < 300 && !c.welcomed; ++f) frame();
            c.mp.call(1, "_srv_ready");
            c.mp.call(1, "_srv_board", Variant::array({true}));
        }
        for (int f = 0; f < 300 && ship->ship_state.aboard.size() < CREW + 1; ++f) frame();
        if (ship->ship_state.aboard.size() != CREW + 1) {
            state.SkipWithError("the crew did not all board");
            return;
        }
        // The host takes off: its flight under the planet scene, cruising on the autopilot.
        auto flight = std::make_unique<tv::Flight>();
        flight->world = scene;
        scene->add_child(std::move(flight));
        ship->ship_state.thrust = 0.6;
        ship->ship_state.engines = true;

        Crew& one = *crew[0];
        uint64_t up0 = one.mp.peer().bytes_sent(), down0 = one.mp.peer().bytes_received(), ship0 = one.state_bytes;
        const auto start = std::chrono::steady_clock::now();
        int64_t ticks = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(SECONDS)) {
            if (std::chrono::steady_clock::now() >= start + std::chrono::milliseconds(100 * ticks)) {
                ++ticks;
                for (int i = 0; i < CREW; ++i) {
                    Multiplayer& mp = crew[size_t(i)]->mp;
                    const double x = 0.7 * i, z = -3.0 + 0.01 * double(ticks % 50);
                    mp.call(1, "_srv_state", Variant::array({Variant::array({10.0 + i, 2.0, -5.0}), 0.5, 0.0, false}),
                            Transfer::UnreliableOrdered);
                    mp.call(1, "_srv_local", Variant::array({Variant::array({x, 0.1, z}), 0.25}),
                            Transfer::UnreliableOrdered);
                }
            }
            frame();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["aboard"] = double(ship->ship_state.aboard.size());
        state.counters["phase_is_flight"] = ship->ship_state.phase == "flight" ? 1 : 0;
        state.counters["crew_up_bytes_per_s"] = double(one.mp.peer().bytes_sent() - up0) / wall;
        state.counters["crew_down_bytes_per_s"] = double(one.mp.peer().bytes_received() - down0) / wall;
        state.counters["ship_state_payload_bytes_per_s"] = double(one.state_bytes - ship0) / wall;
        mm->leave();
        crew.clear();
    }
    set_log_sink(nullptr);
}
BENCHMARK(BM_FourAboardInFlight)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
