// Peer traffic: the cost of encoding a shared-ship state, and a session of 16 clients each sending
// ten avatar states a second to the host on the loopback address.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/multiplayer.h"
#include "engine/net/wire.h"
#include "bench/net/net_bench_util.h"

using namespace eng;

namespace {

// Times wire encoding and decoding of one fixed ship state, then runs a live session of clients
// and a host in one process. The two codec benchmarks share the sample state and build it before
// their timed loops. The session benchmark joins the clients first, takes baselines of bytes and
// CPU time, sends on a fixed schedule, drains what is in flight and reports differences from the
// baselines. Host and clients run on the same thread, so each waiting loop has to keep polling
// them.
Variant v3(double x, double y, double z) { return Variant::array({x, y, z}); }

// The shape of the shared ship's state with four crew members aboard.
Variant ship_state() {
    Variant loc = Variant::object(), by = Variant::object();
    // Peer ids become string keys: peer 2 gets the entry "2" holding [[0.8, 1.1, -2.3], 1.57]. The
    // ids 2 to 5 match the "ab" list below.
    for (int peer = 2; peer < 6; ++peer) loc[std::to_string(peer)] = Variant::array({v3(0.4 * peer, 1.1, -2.3), 1.57});
    for (const char* lever : {"throttle", "brake", "gear", "warp"})
        by[lever] = {{"peer", 3}, {"name", "Aline"}, {"t", 1234.5}};
    return Variant{{"phase", 3},
                   {"abs", v3(1234567.891011, -2345.678901, 9876543.210987)},
                   {"q", Variant::array({0.01, 0.707, 0.02, 0.707})},
                   {"v", v3(12.5, -0.25, 340.75)},
                   {"th", 0.8}, {"br", 0.0}, {"cr", 0.15}, {"as", 1.0}, {"co", 0.5},
                   {"mp", 0.92}, {"wp", 0.33}, {"wx", 0.1}, {"wy", -0.05}, {"en", 87.5},
                   {"dest", 4}, {"key", "orsane:3"},
                   {"ab", Variant::array({2, 3, 4, 5})},
                   {"loc", loc}, {"by", by},
                   {"lc", "throttle"}, {"lcb", 3}};
}

// The state is built once outside the loop, so the timing covers encoding and the release of its
// buffer. Encoding the same value gives one size to report, kept from the last pass.
void BM_EncodeShipState(benchmark::State& state) {
    Variant s = ship_state();
    size_t size = 0;
    for (auto _ : state) {
        wire::Bytes b = wire::encode(s);
        size = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_EncodeShipState);

// Encoding happens once, before the loop. A fresh Variant is filled on each pass, so building and
// destroying the decoded tree is part of the measured cost.
void BM_DecodeShipState(benchmark::State& state) {
    wire::Bytes b = wire::encode(ship_state());
    for (auto _ : state) {
        Variant out;
        std::string error;
        bool ok = wire::decode(b.data(), b.size(), out, error);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = double(b.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_DecodeShipState);

void BM_SixteenClientsTenStatesASecond(benchmark::State& state) {
    constexpr int CLIENTS = 16;
    constexpr double SECONDS = 10.0;
    // An empty sink keeps log output out of the measured CPU time; passing nullptr at the end
    // removes it.
    set_log_sink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        int port = netbench::free_udp_port();
        Multiplayer host;
        int64_t received = 0;
        host.register_call("_srv_state", CallAccess::AnyPeer, [&](const Variant&) { ++received; });
        if (!host.peer().create_host(port, CLIENTS, "127.0.0.1")) {
            state.SkipWithError("cannot host");
            return;
        }
        // Held by pointer so that a client's address stays the same while the vector grows.
        std::vector<std::unique_ptr<Multiplayer>> clients;
        for (int i = 0; i < CLIENTS; ++i) {
            clients.push_back(std::make_unique<Multiplayer>());
            clients.back()->peer().create_client("127.0.0.1", port);
        }
        auto poll_all = [&] {
            host.poll();
            for (auto& c : clients) c->poll();
        };
        // An id of 0 means the client has not joined yet, so one such client is enough to keep
        // waiting.
        auto all_joined = [&] {
            for (auto& c : clients)
                if (c->unique_id() == 0) return false;
            return true;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!all_joined() && std::chrono::steady_clock::now() < deadline) {
            poll_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop above also ends at its deadline, so the result is tested again before anything
        // is measured.
        if (!all_joined()) {
            state.SkipWithError("clients did not join");
            return;
        }

        std::vector<uint64_t> sent_before;
        // Baselines are taken after all have joined, which leaves the connection traffic out of
        // the rates.
        for (auto& c : clients) sent_before.push_back(c->peer().bytes_sent());
        uint64_t host_in_before = host.peer().bytes_received();
        double cpu_before = netbench::cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        auto start = std::chrono::steady_clock::now();
        int64_t messages = 0, ticks = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(SECONDS)) {
            // Due times are counted from the start, not from the last send, so a late pass does
            // not shift later ones. Ticks 0 to 99 fall due from 0 to 9.9 s, which makes 100 rounds
            // of 16 messages, 1600 in all.
            auto tick = start + std::chrono::milliseconds(100 * ticks);
            if (std::chrono::steady_clock::now() >= tick) {
                ++ticks;
                for (int i = 0; i < CLIENTS; ++i) {
                    Variant args = Variant::array({v3(10.0 + i, 2.0, -5.5 * i), 1.25, 4.5, (ticks % 2) == 0});
                    // Peer 1 is the host. Unreliable delivery may drop messages, so the received
                    // count can be lower than the sent one.
                    clients[size_t(i)]->call(1, "_srv_state", args, Transfer::UnreliableOrdered);
                    ++messages;
                }
            }
            poll_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Keeps polling for at least 50 ms more so that the last messages can arrive before the
        // counters are read.
        for (int i = 0; i < 50; ++i) {
            poll_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This clock covers the whole process, so the figure is the host and the 16 clients
        // together. The wall time read next includes the drain as well, so the two match.
        double cpu = netbench::cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_before;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uint64_t client_bytes = 0;
        for (int i = 0; i < CLIENTS; ++i) client_bytes += clients[size_t(i)]->peer().bytes_sent() - sent_before[size_t(i)];

        state.counters["cpu_seconds"] = cpu;
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["sent_messages"] = double(messages);
        state.counters["received_messages"] = double(received);
        // Total bytes divided by clients and then by seconds: 1,600,000 bytes would give 10,000
        // per client per second.
        state.counters["client_up_bytes_per_s"] = double(client_bytes) / CLIENTS / SECONDS;
        state.counters["host_in_bytes_per_client_per_s"] =
            double(host.peer().bytes_received() - host_in_before) / CLIENTS / SECONDS;
    }
    set_log_sink(nullptr);
}
// One iteration is already a full ten-second session. The thread sleeps for much of it, so real
// time is reported instead of CPU time.
BENCHMARK(BM_SixteenClientsTenStatesASecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
