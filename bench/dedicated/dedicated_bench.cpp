// The dedicated server at 128 players: the real server (the game's services with DedicatedWorld,
// no display) ticking on this thread at 30 frames a second, and 128 scripted clients in a child
// process, each sending its player state and its ship record ten times a second. Reports the
// server's tick (p50, p99, max), its CPU share of one core, the bytes each client sends and
// receives per second, the ghost-ship broadcasts each client got, and the dropped messages; then
// the same with 8 more clients flooding 1000 messages a second each. Then the server under 16
// links that connect and never greet, each reopened as soon as the server drops it, while 3 honest
// players join: the server's CPU share and the players' join times (connect to welcome).
// TV_BENCH_SECONDS sets the measured time (60 s by default).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/net/net_bench_util.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/networking/multiplayer_manager.h"
#include "game/services.h"

using namespace eng;

namespace {

// The parent process runs the server and a forked child plays the crowd; they meet through a UDP
// port chosen before the fork and a pipe. The child runs run_clients or run_silent_attack, writes
// one ClientReport to the pipe and exits, and that exit normally ends the server's loop. The
// server collects tick times once its roster is full, so joining is left out, except under silent
// links, where it measures from its first frame. The Crowd given by each benchmark picks the
// child's part and how many players must be admitted.
constexpr int HONEST = 128;
constexpr int SILENT_LINKS = 16, HONEST_UNDER_ATTACK = 3;
constexpr double FRAME = 1.0 / 30.0;

double bench_seconds() {
    const char* s = std::getenv("TV_BENCH_SECONDS");
    // atof gives 0 for text that is not a number, so "abc", "0" and "-5" all fall back to 60,
    // while "10" gives 10.
    const double v = s ? std::atof(s) : 0.0;
    return v > 0.0 ? v : 60.0;
}

// Crosses the pipe as raw bytes, so it must stay a plain struct without strings or pointers.
// run_clients fills the byte rates, the ship rate and still_connected; run_silent_attack fills the
// join times and reopened; both fill welcomed.
struct ClientReport {
    double up_bytes_per_client_s = 0, down_bytes_per_client_s = 0, ships_per_client_s = 0;
    int welcomed = 0, still_connected = 0;
    double join_mean_s = 0, join_max_s = 0;  // the honest players under attack
    int reopened = 0;                         // silent links the server dropped
};

// Who connects to the server: honest players (and flooders), or the silent links' attack.
struct Crowd {
    // The server's expected head count is taken from here, but run_clients starts HONEST players
    // whatever this says, so the two must agree. The silent attack does not use it.
    int honest = HONEST;
    int flooders = 0;
    bool silent_attack = false;
};

// The child under attack: the silent links settle in for 1.5 s, then the honest players join;
// the attack goes on for `seconds` in all.
void run_silent_attack(int port, double seconds, int out) {
    std::vector<std::unique_ptr<Multiplayer>> silent;
    for (int i = 0; i < SILENT_LINKS; ++i) {
        silent.push_back(std::make_unique<Multiplayer>());
        // These links register no calls and send no hello; they are merely polled.
        silent.back()->peer().create_client("127.0.0.1", port);
    }
    struct Player {
        Multiplayer mp;
        bool greeted = false;
        // Seconds from joined_at to the welcome; a negative value means not welcomed yet.
        double welcomed_after = -1.0;
    };
    std::vector<std::unique_ptr<Player>> players;
    ClientReport r;
    const auto start = std::chrono::steady_clock::now();
    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    std::chrono::steady_clock::time_point joined_at;
    while (since(start) < seconds) {
        for (auto& link : silent) {
            link->poll();
            // Tested after the poll, so a drop noticed in this pass is reopened in the same pass.
            if (link->peer().status() != MultiplayerPeer::Status::Disconnected) continue;
            link->peer().create_client("127.0.0.1", port);
            ++r.reopened;
        }
        // The empty list makes this happen once. If `seconds` is under 1.5, no honest player joins
        // and the report shows none welcomed.
        if (players.empty() && since(start) >= 1.5) {
            // One start time for the three players, taken before they connect, so each join time
            // includes the connection itself.
            joined_at = std::chrono::steady_clock::now();
            for (int i = 0; i < HONEST_UNDER_ATTACK; ++i) {
                players.push_back(std::make_unique<Player>());
                Player* p = players.back().get();
                p->mp.register_call("_cli_welcome", CallAccess::AnyPeer,
                                    [p, &since, &joined_at](const Variant&) { p->welcomed_after = since(joined_at); });
                for (const char* name : {"_sync_roster", "_cli_chat", "_cli_world", "_cli_reject"})
                    p->mp.register_call(name, CallAccess::AnyPeer, [](const Variant&) {});
                p->mp.peer().create_client("127.0.0.1", port);
            }
        }
        for (auto& p : players) {
            p->mp.poll();
            // A non-zero id is the sign that the link is up; the flag keeps the hello to one per
            // player.
            if (p->mp.unique_id() != 0 && !p->greeted) {
                p->mp.call(1, "_srv_hello", Variant::array({"jeton", "1"}));
                p->greeted = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (auto& p : players) {
        if (p->welcomed_after < 0) continue;
        ++r.welcomed;
        r.join_mean_s += p->welcomed_after / HONEST_UNDER_ATTACK;
        r.join_max_s = std::max(r.join_max_s, p->welcomed_after);
    }
    if (write(out, &r, sizeof r) != ssize_t(sizeof r)) _exit(2);
}

// The child: connects the clients one after another, greets, reports ready, then sends for
// `seconds`; writes its report to `out`.
void run_clients(int port, int flooders, double seconds, int out) {
    // Steps through the join in order: a network id, then the hello, then the server's welcome,
    // then ready. The flags make each message go out once.
    struct Client {
        Multiplayer mp;
        bool greeted = false, ready = false, welcomed = false;
        int ships = 0;
    };
    std::vector<std::unique_ptr<Client>> clients;
    const int total = HONEST + flooders;
    for (int i = 0; i < total; ++i) {
        auto c = std::make_unique<Client>();
        // The callbacks keep this pointer. It stays good when the vector grows, since the vector
        // moves the unique_ptr and not the Client.
        Client* raw = c.get();
        c->mp.register_call("_cli_welcome", CallAccess::AnyPeer, [raw](const Variant&) { raw->welcomed = true; });
        c->mp.register_call("_cli_ships", CallAccess::AnyPeer, [raw](const Variant&) { ++raw->ships; });
        for (const char* name : {"_sync_roster", "_cli_chat", "_cli_world", "_cli_buildings"})
            c->mp.register_call(name, CallAccess::AnyPeer, [](const Variant&) {});
        clients.push_back(std::move(c));
    }
    // Index of the last client told to connect. The next one starts when this one has its id, so
    // the server never gets the whole crowd's connections at once.
    int connecting = 0;
    clients[0]->mp.peer().create_client("127.0.0.1", port);
    // Covers the joining alone. When it runs out the sending starts anyway, and the server, short
    // of its full roster, does not begin to measure.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto poll_all = [&] {
        for (int i = 0; i < total; ++i) {
            Client& c = *clients[size_t(i)];
            c.mp.poll();
            if (c.mp.unique_id() != 0 && !c.greeted) {
                c.mp.call(1, "_srv_hello", Variant::array({"jeton" + std::to_string(i), "1"}));
                c.greeted = true;
            }
            if (c.welcomed && !c.ready) {
                c.mp.call(1, "_srv_ready");
                c.ready = true;
            }
        }
    };
    while (std::chrono::steady_clock::now() < deadline) {
        // The bound on connecting + 1 stops the index at the last client, 127 of 128.
        if (clients[size_t(connecting)]->mp.unique_id() != 0 && connecting + 1 < total)
            clients[size_t(++connecting)]->mp.peer().create_client("127.0.0.1", port);
        poll_all();
        bool all = true;
        for (auto& c : clients) all = all && c->ready;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Traffic up to here is the joining; it is subtracted below so that the rates cover the
    // sending phase.
    uint64_t up0 = 0, down0 = 0;
    for (int i = 0; i < HONEST; ++i) {
        up0 += clients[size_t(i)]->mp.peer().bytes_sent();
        down0 += clients[size_t(i)]->mp.peer().bytes_received();
        clients[size_t(i)]->ships = 0;
    }
    const auto start = std::chrono::steady_clock::now();
    // How many rounds and flood messages have been sent so far. Due times are counted from start
    // and not from the last send, so a late pass does not shift the ones after it. A pass 5 ms
    // behind sends the 5 missing flood messages per flooder at once, while state rounds catch up
    // one per pass.
    int64_t ticks = 0, flood_ms = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= start + std::chrono::milliseconds(100 * ticks)) {
            ++ticks;
            for (int i = 0; i < HONEST; ++i) {
                // Players stand apart and walk along z by 0.1 a round, about 1 a second: player 2
                // is at x = 12 and starts from z = -11. The position changes every round, so no
                // two state messages of a player are alike.
                const double x = 10.0 + i, z = -5.5 * i + 0.1 * double(ticks);
                Multiplayer& mp = clients[size_t(i)]->mp;
                mp.call(1, "_srv_state", Variant::array({Variant::array({x, 2.0, z}), 1.25, 4.5, false}),
                        Transfer::UnreliableOrdered);
                mp.call(1, "_srv_ship", Variant::array({Variant::array({x + 8.0, 1.0, z}), 0.5, true, false}),
                        Transfer::UnreliableOrdered);
            }
        }
        // Each flooder: one message a millisecond.
        for (; now >= start + std::chrono::milliseconds(flood_ms); ++flood_ms)
            for (int i = HONEST; i < total; ++i)
                clients[size_t(i)]->mp.call(1, "_srv_chat", Variant::array({"flood"}), Transfer::UnreliableOrdered);
        // Polled in each pass, not just when something was sent, so incoming messages are taken in
        // between rounds.
        poll_all();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The time really spent, which can run a little past `seconds`; the rates divide by this.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ClientReport r;
    uint64_t up = 0, down = 0, ships = 0;
    // Honest players hold the first HONEST places, so this leaves the flooders out of the report.
    for (int i = 0; i < HONEST; ++i) {
        Client& c = *clients[size_t(i)];
        up += c.mp.peer().bytes_sent();
        down += c.mp.peer().bytes_received();
        ships += uint64_t(c.ships);
        r.welcomed += c.welcomed ? 1 : 0;
        r.still_connected += c.mp.peer().status() == MultiplayerPeer::Status::Connected ? 1 : 0;
    }
    r.up_bytes_per_client_s = double(up - up0) / HONEST / wall;
    r.down_bytes_per_client_s = double(down - down0) / HONEST / wall;
    r.ships_per_client_s = double(ships) / HONEST / wall;
    if (write(out, &r, sizeof r) != ssize_t(sizeof r)) _exit(2);
}

void run_server(benchmark::State& state, const Crowd& crowd) {
    const int flooders = crowd.flooders;
    const double seconds = bench_seconds();
    set_log_sink([](LogLevel, std::string_view) {});
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char dir[] = "/tmp/tv-bench-dedicated-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary folder");
    // Set before the fork and before the services start, so both processes work with the temporary
    // folder.
    setenv("TV_USER_DIR", dir, 1);
    const int port = netbench::free_udp_port();
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return state.SkipWithError("no pipe");
    for (auto _ : state) {
        // Forked before the server's tree exists, so the child carries no copy of a running
        // server.
        const pid_t child = fork();
        if (child == 0) {
            // The kernel kills the child if the parent dies, so no crowd is left running after an
            // interrupted benchmark.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(pipe_fds[0]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the server starts meanwhile
            if (crowd.silent_attack)
                run_silent_attack(port, seconds, pipe_fds[1]);
            else
                run_clients(port, flooders, seconds, pipe_fds[1]);
            // Leaves at once: the child must not return into the benchmark loop, nor flush output
            // buffers copied from the parent.
            _exit(0);
        }
        // The server's console lines would bury the report: they go nowhere while it runs.
        std::fflush(stdout);
        // A second descriptor for the real console, kept so that it can be put back.
        const int console = dup(STDOUT_FILENO);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
        // Restores the console on every way out of the iteration, early returns included. It is
        // declared before the tree and so destroyed after it, which keeps the lines printed while
        // the tree is torn down hidden as well. The flush comes before dup2 so that buffered lines
        // still go to /dev/null.
        struct RestoreConsole {
            int fd;
            ~RestoreConsole() {
                std::fflush(stdout);
                dup2(fd, STDOUT_FILENO);
                close(fd);
            }
        } restore{console};
        SceneTree tree;
        tv::start_services(tree, {"--dedicated", "--tv-fresh", "--tv-no-net", "--tv-mp-probe",
                                  "--port=" + std::to_string(port)});
        tree.advance(FRAME);  // the dedicated root replaces the first scene and hosts
        tv::MultiplayerManager* mm = tv::MultiplayerManager::get();
        // 3 under silent links, 128 for the plain crowd, 136 with the flooders. Just the last two
        // exceed MAX_PLAYERS and need the session opened again.
        const int admitted = crowd.silent_attack ? HONEST_UNDER_ATTACK : crowd.honest + flooders;
        if (mm && mm->dedicated && admitted > tv::MultiplayerManager::MAX_PLAYERS) {
            // The benchmark's crowd goes past the 16 players a server admits: the session opens again for it.
            mm->leave();
            tree.advance(FRAME);  // the closed endpoint lets go of the port
            // Raised before hosting, so the new session starts with the larger roster.
            mm->roster_cap = admitted;
            mm->host_dedicated("Banc", port, admitted + 4, 0, "", "");
            mm->attach_world(tree.current_scene());
        }
        // Checked after the second hosting too, so it catches a failure of either.
        if (!mm || !mm->dedicated) {
            kill(child, SIGKILL);
            // Reaps the killed child, which would otherwise remain as a zombie.
            waitpid(child, nullptr, 0);
            return state.SkipWithError("the dedicated server did not start");
        }

        std::vector<double> ticks, tick_cpu;
        double cpu0 = 0.0, measure_start = 0.0;
        // Turns true once and stays true, even if players leave later.
        bool measuring = false;
        const auto begin = std::chrono::steady_clock::now();
        uint64_t dropped0 = 0;
        size_t most_players = 0;
        while (true) {
            const auto frame_start = std::chrono::steady_clock::now();
            // The clock of this thread alone: sleep and the child's work do not count.
            const double cpu_start = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            tree.advance(FRAME);
            const double tick = std::chrono::duration<double>(std::chrono::steady_clock::now() - frame_start).count();
            const double cpu_tick = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
            const double since = std::chrono::duration<double>(frame_start - begin).count();
            // Under silent links there is no wait for players, since the attack itself is what is
            // measured. The baselines are taken here so that earlier CPU time and drops are left
            // out.
            if (!measuring && (crowd.silent_attack || int(mm->players.size()) >= admitted)) {
                measuring = true;
                measure_start = since;
                cpu0 = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
                dropped0 = mm->transport() ? mm->transport()->peer().dropped_total() : 0;
            }
            // The peak, because the roster may already be shrinking when the results are written.
            most_players = std::max(most_players, mm->players.size());
            if (measuring) {
                ticks.push_back(tick * 1000.0);
                tick_cpu.push_back(cpu_tick * 1000.0);
            }
            int status = 0;
            // WNOHANG lets the server go on ticking while the child lives. The child writes its
            // report before it exits, and those few bytes fit in the pipe's buffer, so it does not
            // wait for a reader.
            if (waitpid(child, &status, WNOHANG) == child) break;
            // The child needs about 1.5 s of delay, up to 120 s of joining and then `seconds`, so
            // 150 s on top leaves some 28 s to spare.
            if (since > seconds + 150.0) break;
            // A 5 ms tick leaves about 28.3 ms of the 33.3 ms frame to sleep. A tick longer than
            // the frame is followed at once by the next, and the lost time is not made up.
            const double rest = FRAME - tick;
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() - measure_start;
        const double cpu = netbench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        ClientReport r;
        const bool got = read(pipe_fds[0], &r, sizeof r) == ssize_t(sizeof r);
        // ticks is empty when the roster never reached `admitted`; stopping here also keeps the
        // percentiles below from indexing an empty list.
        if (!got || ticks.empty()) return state.SkipWithError("the clients did not all join");
        if (crowd.silent_attack) {
            // 3 s of CPU over 60 s of wall time gives 5.
            state.counters["server_cpu_percent_of_one_core"] = 100.0 * cpu / wall;
            state.counters["honest_welcomed"] = r.welcomed;
            state.counters["honest_join_mean_s"] = r.join_mean_s;
            state.counters["honest_join_max_s"] = r.join_max_s;
            state.counters["silent_links_dropped"] = r.reopened;
            mm->leave();
            // Tick percentiles and traffic rates are not reported for the silent attack.
            continue;
        }
        std::sort(ticks.begin(), ticks.end());
        std::sort(tick_cpu.begin(), tick_cpu.end());
        // Needs a sorted list with at least one value. For 1800 ticks, 0.50 picks index 900 and
        // 0.99 index 1782; the min keeps the index inside the list.
        auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
        state.counters["players"] = double(most_players);
        // Wall time of a tick, and the CPU time the server's thread spent in it (the part that
        // does not depend on how busy the rest of the machine is).
        state.counters["tick_p50_ms"] = at(ticks, 0.50);
        state.counters["tick_p99_ms"] = at(ticks, 0.99);
        state.counters["tick_max_ms"] = ticks.back();
        state.counters["tick_cpu_p50_ms"] = at(tick_cpu, 0.50);
        state.counters["tick_cpu_p99_ms"] = at(tick_cpu, 0.99);
        state.counters["tick_cpu_max_ms"] = tick_cpu.back();
        state.counters["server_cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["up_bytes_per_client_per_s"] = r.up_bytes_per_client_s;
        state.counters["down_bytes_per_client_per_s"] = r.down_bytes_per_client_s;
        state.counters["ghost_broadcasts_per_client_per_s"] = r.ships_per_client_s;
        state.counters["honest_still_connected"] = r.still_connected;
        state.counters["dropped_messages"] =
            double((mm->transport() ? mm->transport()->peer().dropped_total() : 0) - dropped0);
        mm->leave();
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // After the loop, when the last iteration's tree is gone and its child has ended.
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    set_log_sink(nullptr);
}

void BM_DedicatedServer128Players(benchmark::State& state) { run_server(state, {}); }
void BM_DedicatedServer128PlayersAnd8Flooders(benchmark::State& state) { run_server(state, {HONEST, 8, false}); }
// Zero honest players here, because the three who join are counted by HONEST_UNDER_ATTACK.
void BM_DedicatedServerUnderSilentLinks(benchmark::State& state) { run_server(state, {0, 0, true}); }

// One iteration lasts the whole measured time and forks its own crowd, so the count is fixed
// instead of left to the library. Real time is used because the server's thread sleeps between
// ticks, and CPU time would show a small part of the run.
BENCHMARK(BM_DedicatedServer128Players)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DedicatedServer128PlayersAnd8Flooders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DedicatedServerUnderSilentLinks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
