// What a host takes from its clients: a message budget (rate and burst) past which packets are
// dropped and counted, the disconnection of a client that floods for seconds, a size cap on the
// clients' packets, and the few calls that only the host may send past the usual packet size.
#include <gtest/gtest.h>

#include "tests/engine/net/session_fixture.h"

namespace nettest {
namespace {

using eng::CallAccess;
using eng::Multiplayer;
using eng::Variant;

class BudgetTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        host.peer().set_client_budget(40, 80);
        host.peer().clock = [this] { return now; };
        ASSERT_TRUE(start_host(4));
        host.register_call("_tick", CallAccess::ToHost, [this](const Variant&) { ++runs[host.remote_sender_id()]; });
    }
    void send(Multiplayer* c, int n) {
        for (int i = 0; i < n; ++i) c->call(1, "_tick", Variant::array({i}), eng::Transfer::Reliable);
    }
    int ran(Multiplayer* c) { return runs[c->unique_id()]; }

    double now = 100.0;
    std::map<int, int> runs;
};

TEST_F(BudgetTest, ExcessIsDroppedAndCountedAndTheBudgetRefills) {
    Multiplayer* c = join();
    ASSERT_TRUE(c);
    send(c, 200);
    ASSERT_TRUE(pump([&] { return ran(c) + int(host.peer().dropped(c->unique_id())) == 200; }));
    EXPECT_EQ(ran(c), 80);  // the burst
    EXPECT_EQ(host.peer().dropped(c->unique_id()), 120u);
    now += 0.5;  // half a second refills 20
    send(c, 30);
    ASSERT_TRUE(pump([&] { return ran(c) + int(host.peer().dropped(c->unique_id())) == 230; }));
    EXPECT_EQ(ran(c), 100);
    EXPECT_EQ(host.peer().dropped_total(), 130u);
}

TEST_F(BudgetTest, AFloodingClientIsDisconnectedWithOneLogLineAndAnHonestOnePlaysOn) {
    Multiplayer* flooder = join();
    Multiplayer* honest = join();
    ASSERT_TRUE(flooder && honest);
    const int flooder_id = flooder->unique_id();
    for (int second = 0; second < eng::MultiplayerPeer::FLOOD_SECONDS + 1; ++second) {
        send(flooder, 100);  // over twice the rate
        send(honest, 20);
        settle(0.15);
        now += 1.0;
    }
    send(flooder, 1);  // the message that closes the last flooding second
    ASSERT_TRUE(pump([&] { return !host.peer().has_peer(flooder_id); }));
    EXPECT_EQ(ran(honest), 20 * (eng::MultiplayerPeer::FLOOD_SECONDS + 1));
    EXPECT_EQ(host.peer().dropped(honest->unique_id()), 0u);
    int lines = 0;
    for (const std::string& w : warnings) lines += w.find("far over its budget") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(host.peer().has_peer(honest->unique_id()));
}

TEST_F(BudgetTest, ClientPacketsAreCappedAndOnlyTheHostSendsTheLargeCalls) {
    host.peer().max_client_packet_bytes = 4096;
    host.peer().large_packet_bytes = 1 << 20;
    host.allow_large_call("_list");
    Multiplayer* c = join([](Multiplayer& m) {
        m.peer().large_packet_bytes = 1 << 20;
        m.allow_large_call("_list");
    });
    ASSERT_TRUE(c);
    int lists = 0, others = 0;
    c->register_call("_list", CallAccess::HostOnly, [&](const Variant&) { ++lists; });
    c->register_call("_other", CallAccess::HostOnly, [&](const Variant&) { ++others; });
    host.register_call("_list", CallAccess::ToHost, [&](const Variant&) { ++runs[-1]; });

    Multiplayer* loud = join();
    ASSERT_TRUE(loud);
    const int loud_id = loud->unique_id();
    c->call(1, "_tick", Variant::array({std::string(3000, 'a')}));
    loud->call(1, "_tick", Variant::array({std::string(5000, 'a')}));  // past the clients' cap
    loud->call(1, "_tick", Variant::array({1}));                        // queued behind it
    // Refused at its first fragment: the sender's link closes at once, with one line naming it,
    // instead of stalling behind a fragment nobody acknowledges until the link times out.
    ASSERT_TRUE(pump([&] { return !host.peer().has_peer(loud_id); }));
    EXPECT_EQ(ran(c), 1);
    EXPECT_EQ(runs[loud_id], 0);
    EXPECT_TRUE(host.peer().has_peer(c->unique_id()));
    EXPECT_GE(host.peer().dropped_total(), 1u);
    int lines = 0;
    for (const std::string& w : warnings)
        lines += w.find("peer " + std::to_string(loud_id) + " sent a message of") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << ::testing::PrintToString(warnings);

    const Variant big = Variant::array({std::string(600 * 1024, 'b')});
    EXPECT_TRUE(host.call(c->unique_id(), "_list", big));
    EXPECT_FALSE(host.call(c->unique_id(), "_other", big));  // not a large call: refused at the send
    EXPECT_TRUE(pump([&] { return lists == 1; }, 5.0));
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(c->call(1, "_list", big));  // a client never sends that large
    settle(0.2);
    EXPECT_EQ(runs[-1], 0);
}

}  // namespace
}  // namespace nettest
