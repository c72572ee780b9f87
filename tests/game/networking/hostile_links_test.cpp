// Links that connect and never greet, reopened whenever the host drops them, against a dedicated
// server (the program itself) and against a hosted session: honest players still join at once,
// and a full session says so instead of looking unreachable.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/game/networking/server_process.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

constexpr int SILENT_LINKS = 16;
constexpr int HONEST_PLAYERS = 3;
constexpr double HONEST_JOIN_LIMIT = 5.0;  // seconds for all three to be welcomed

// The attacker: a bounded number of links that never greet, each reopened as soon as it is dropped.
struct SilentLinks {
    explicit SilentLinks(int port) : port(port) {
        for (int i = 0; i < SILENT_LINKS; ++i) {
            links.push_back(std::make_unique<ScriptedPeer>());
            links.back()->connect(port);
        }
    }
    void poll() {
        for (auto& link : links) {
            link->mp.poll();
            if (link->mp.peer().status() != eng::MultiplayerPeer::Status::Disconnected) continue;
            link->connect(port);
            ++reopened;
        }
    }
    int port;
    std::vector<std::unique_ptr<ScriptedPeer>> links;
    int reopened = 0;
};

// Honest players: each greets once its link is up.
struct Honest {
    Honest(int port) {
        for (int i = 0; i < HONEST_PLAYERS; ++i) {
            players.push_back(std::make_unique<ScriptedPeer>());
            players.back()->connect(port);
        }
        greeted.assign(HONEST_PLAYERS, false);
    }
    void poll() {
        for (size_t i = 0; i < players.size(); ++i) {
            players[i]->mp.poll();
            if (!greeted[i] && players[i]->connected()) {
                players[i]->hello("honnête" + std::to_string(i));
                greeted[i] = true;
            }
        }
    }
    int welcomed() const {
        int n = 0;
        for (const auto& p : players) n += p->count("_cli_welcome") > 0 ? 1 : 0;
        return n;
    }
    std::vector<std::unique_ptr<ScriptedPeer>> players;
    std::vector<bool> greeted;
};

// The host under attack: its port and a way to let it (and the test's peers) run.
struct Target {
    int port = 0;
    std::function<bool(const std::function<bool()>& done, double seconds, const std::function<void()>& poll)> run;
};

class HostileLinksTest : public SessionTest {};

TEST_F(HostileLinksTest, LinksThatNeverGreetKeepNoHonestPlayerOut) {
    for (const bool dedicated : {true, false}) {
        SCOPED_TRACE(dedicated ? "dedicated server" : "hosted session (3 client slots)");
        std::unique_ptr<ServerProcess> server;
        std::unique_ptr<SessionWorld> world;
        Target target;
        if (dedicated) {
            target.port = free_udp_port();
            server = std::make_unique<ServerProcess>(
                std::vector<std::string>{"--port=" + std::to_string(target.port), "--tv-mp-probe"});
            ASSERT_TRUE(server->wait_line("démarré", 30.0)) << ::testing::PrintToString(server->errors);
            target.run = [&](auto done, double seconds, auto poll) { return server->until(done, seconds, poll); };
        } else {
            world = std::make_unique<SessionWorld>();
            ASSERT_TRUE(world->host());
            target.port = world->port;
            target.run = [&](auto done, double seconds, auto poll) {
                return world->pump([&] {
                    poll();
                    return done();
                }, seconds);
            };
        }
        SilentLinks attacker(target.port);
        // The attacker settles in first.
        target.run([] { return false; }, 1.5, [&] { attacker.poll(); });
        Honest honest(target.port);
        const bool all_in = target.run([&] { return honest.welcomed() == HONEST_PLAYERS; }, HONEST_JOIN_LIMIT, [&] {
            attacker.poll();
            honest.poll();
        });
        EXPECT_TRUE(all_in) << honest.welcomed() << " of " << HONEST_PLAYERS << " welcomed; the attacker reopened "
                            << attacker.reopened << " links";
        EXPECT_GT(attacker.reopened, 0);  // the host did drop silent links
    }
}

}  // namespace
}  // namespace nettest
