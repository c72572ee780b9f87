// A hosted session at its fullest: a MultiplayerManager hosting 15 clients (verified, ready, each
// sending ten states a second from a thread of their own), every avatar replicated to every
// client. Measures the host's CPU time (its thread only) and the bytes each client sends and
// receives per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "engine/net/replication.h"
#include "game/core/game_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "bench/net/net_bench_util.h"

using namespace eng;

namespace {

// One client: it greets, reports ready, and keeps copies of the avatars it is shown.
struct Client : netbench::AvatarClient {
    // The names passed here get handlers that do nothing, so these calls from the host are
    // accepted and dropped.
    Client() : AvatarClient({"_sync_roster", "_cli_chat", "_cli_ship_state"}) {}
};

// The host runs on this thread and all clients on a second one, so that the thread CPU clock sees
// the host alone. The two sides meet through the atomics: all_ready opens the measured period and
// stop ends it.
void BM_HostingAFullSession(benchmark::State& state) {
    // Sixteen players in all: the roster's limit counts the host.
    constexpr int CLIENTS = tv::MultiplayerManager::MAX_PLAYERS - 1;
    constexpr double SECONDS = 10.0;
    set_log_sink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        SceneTree tree;
        tree.root()->add_new_child<tv::GameManager>()->start({});
        auto* mm = tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start({"--tv-test"});
        // Stands in for account checks: the token "3" sent in a client's hello becomes the user
        // "Joueur 3".
        mm->verifier = [](const std::string& token) -> Variant { return {{"username", "Joueur " + token}}; };
        auto* scene = tree.root()->add_new_child<Node>("Planet");
        const int port = netbench::free_udp_port();
        if (!mm->host("Banc", port, "code", CLIENTS + 1)) {
            state.SkipWithError("cannot host");
            return;
        }
        mm->attach_world(scene);

        // Held by pointer because a Client cannot be moved: it contains an atomic, and its
        // handlers capture its address.
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < CLIENTS; ++i) clients.push_back(std::make_unique<Client>());
        std::atomic<bool> stop{false}, all_ready{false};
        std::atomic<int64_t> sent{0};
        // Plain integers, written by the client thread and read here only after the join, which
        // makes the values visible.
        uint64_t up_bytes = 0, down_bytes = 0;
        std::thread players([&] {
            // One at a time: the host lets one address hold only a few half-open links.
            int connecting = 0;
            clients[0]->mp.peer().create_client("127.0.0.1", port);
            // These flags make each client send its hello and its ready call once, although the
            // loop below passes over it again and again.
            std::vector<bool> greeted(CLIENTS, false), ready(CLIENTS, false);
            auto start = std::chrono::steady_clock::now();
            int64_t ticks = 0;
            uint64_t up0 = 0, down0 = 0;
            while (!stop) {
                bool everyone = true;
                // The next client connects once the current one has an id. With connecting at 0,
                // client 1 is opened and becomes the current one; the bound stops this at the last
                // client.
                if (clients[size_t(connecting)]->mp.unique_id() != 0 && connecting + 1 < CLIENTS)
                    clients[size_t(++connecting)]->mp.peer().create_client("127.0.0.1", port);
                for (int i = 0; i < CLIENTS; ++i) {
                    Client& c = *clients[size_t(i)];
                    c.mp.poll();
                    if (c.mp.unique_id() != 0 && !greeted[size_t(i)]) {
                        c.mp.call(1, "_srv_hello", Variant::array({std::to_string(i), "1"}));
                        greeted[size_t(i)] = true;
                    }
                    // welcomed is set by the _cli_welcome handler, so ready is never reported
                    // before the host has answered the hello.
                    if (c.welcomed && !ready[size_t(i)]) {
                        c.mp.call(1, "_srv_ready");
                        ready[size_t(i)] = true;
                    }
                    everyone = everyone && ready[size_t(i)];
                }
                // Runs once, when the last client has reported ready. The byte totals so far are
                // saved to be subtracted later, and start is reset so that the first send is due
                // at once. all_ready is set last because it releases the host's wait.
                if (everyone && !all_ready) {
                    for (auto& c : clients) {
                        up0 += c->mp.peer().bytes_sent();
                        down0 += c->mp.peer().bytes_received();
                    }
                    start = std::chrono::steady_clock::now();
                    all_ready = true;
                }
                if (all_ready && std::chrono::steady_clock::now() >= start + std::chrono::milliseconds(100 * ticks)) {
                    ++ticks;
                    for (int i = 0; i < CLIENTS; ++i) {
                        // z moves by 0.1 per tick, so the position differs in each state sent:
                        // client 2 at tick 10 is at -11 + 1 = -10.
                        Variant args = Variant::array(
                            {Variant::array({10.0 + i, 2.0, -5.5 * i + 0.1 * double(ticks)}), 1.25, 4.5, ticks % 2 == 0});
                        clients[size_t(i)]->mp.call(1, "_srv_state", args, Transfer::UnreliableOrdered);
                        ++sent;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Totals are read after the loop has ended, then reduced by the saved ones, which
            // leaves the traffic since all were ready.
            for (auto& c : clients) {
                up_bytes += c->mp.peer().bytes_sent();
                down_bytes += c->mp.peer().bytes_received();
            }
            up_bytes -= up0;
            down_bytes -= down0;
        });

        // The host's frames at 60 a second until everyone is ready, then for SECONDS.
        auto frame = [&] {
            // The tree advances by a fixed step, whatever time the frame really took.
            tree.advance(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        };
        // Gives up after 20 seconds, so a client that never gets ready cannot hang the run.
        auto wait_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!all_ready && std::chrono::steady_clock::now() < wait_end) frame();
        // Read on the host's own thread, after the joining phase, so neither the clients' work nor
        // the handshakes count.
        const double cpu0 = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(SECONDS)) frame();
        const double cpu = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stop = true;
        // The join must come before the early return below as well: destroying a thread that is
        // still joinable ends the program.
        players.join();
        if (!all_ready) {
            state.SkipWithError("clients were not all ready");
            return;
        }
        int avatars = 0;
        // If the path does not exist the count stays 0.
        if (eng::Node* a = scene->get_node("MPRoot/Avatars")) avatars = a->child_count();
        state.counters["avatars_on_host"] = avatars;
        state.counters["states_sent"] = double(sent);
        state.counters["host_cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        // Divided by the measured wall time, since the last frame can run past SECONDS.
        state.counters["up_bytes_per_client_per_s"] = double(up_bytes) / CLIENTS / wall;
        state.counters["down_bytes_per_client_per_s"] = double(down_bytes) / CLIENTS / wall;
        // The host leaves while the tree and the clients still exist; the clients go next, with no
        // thread polling them any more.
        mm->leave();
        clients.clear();
    }
    set_log_sink(nullptr);
}
BENCHMARK(BM_HostingAFullSession)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
