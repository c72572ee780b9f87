/*
 * Checks remote calls between a host and two clients: argument types, addressing, relaying and
 * access rules. The fixture starts the host and joins both clients, and each test then registers
 * handlers through record and reads what arrived from Received. Delivery is not immediate, so a
 * test waits with pump for an expected call and uses settle before asserting that something did
 * not arrive. The host has id 1.
 */
#include "tests/engine/net/session_fixture.h"

using namespace eng;
using nettest::SessionTest;

namespace {

// Keeps the last call's sender and arguments, while count also reveals a call that ran twice.
struct Received {
    int sender = 0;
    Variant args;
    int count = 0;
};

// The handler holds references to both mp and into, so both have to outlive any call that reaches
// it. The sender is copied inside the handler because remote_sender_id() goes back to 0 once it
// returns.
void record(Multiplayer& mp, const std::string& name, CallAccess access, Received& into) {
    mp.register_call(name, access, [&mp, &into](const Variant& args) {
        into.sender = mp.remote_sender_id();
        into.args = args;
        ++into.count;
    });
}

class CallsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(start_host(4));
        a = join();
        b = join();
        ASSERT_TRUE(a && b);
        // Joining only links a client to the host; the tests that relay between clients need each
        // to know of the other first.
        ASSERT_TRUE(pump([&] { return a->peer().has_peer(b->unique_id()) && b->peer().has_peer(a->unique_id()); }));
    }
    Multiplayer* a = nullptr;
    Multiplayer* b = nullptr;
};

TEST_F(CallsTest, TypedArgumentsTravelBothWaysOnBothDeliveries) {
    // 1e9 + 0.1 needs a double, as a float would round it to 1e9. The 3 has to stay an integer
    // next to the floating-point 0.1.
    const Variant state = Variant::array({Variant::array({1.5, -2.0, 1e9 + 0.1}), 0.1, 3, true, "Vuded"});
    for (Transfer transfer : {Transfer::Reliable, Transfer::UnreliableOrdered}) {
        SCOPED_TRACE(transfer == Transfer::Reliable ? "reliable" : "unreliable ordered");
        Received on_host, on_a, on_b;
        record(host, "_srv_state", CallAccess::AnyPeer, on_host);
        record(*a, "_cli_chat", CallAccess::HostOnly, on_a);
        record(*b, "_cli_chat", CallAccess::HostOnly, on_b);

        ASSERT_TRUE(a->call(1, "_srv_state", state, transfer));
        ASSERT_TRUE(pump([&] { return on_host.count == 1; }));
        EXPECT_EQ(on_host.sender, a->unique_id());
        EXPECT_EQ(on_host.args, state);
        EXPECT_TRUE(on_host.args[1].is_number_float());
        EXPECT_TRUE(on_host.args[2].is_number_integer());
        EXPECT_EQ(host.remote_sender_id(), 0) << "no sender outside a handler";

        // Target 0 means everyone except the caller.
        ASSERT_TRUE(host.call(0, "_cli_chat", Variant::array({"Aline", "Bonjour"}), transfer));
        ASSERT_TRUE(pump([&] { return on_a.count == 1 && on_b.count == 1; }));
        EXPECT_EQ(on_a.sender, 1);
        EXPECT_EQ(on_b.args, Variant::array({"Aline", "Bonjour"}));
    }
}

// The host's call to a list of peers reaches each of them once with the same typed arguments, and
// skips itself and peers that are not there.
TEST_F(CallsTest, OneCallToEachOfAListOfPeers) {
    Received on_a, on_b;
    record(*a, "_cli_ships", CallAccess::HostOnly, on_a);
    record(*b, "_cli_ships", CallAccess::HostOnly, on_b);
    const Variant ships = Variant{{"2", Variant::array({Variant::array({1.5, -2.0, 3.0}), 0.25, true, false})}};
    // False because nobody is left to send to: 1 is the host itself and 99 does not exist. In the
    // next call the two real peers are enough for true.
    EXPECT_FALSE(host.call_each({1, 99}, "_cli_ships", Variant::array({ships})));
    EXPECT_TRUE(host.call_each({1, a->unique_id(), 99, b->unique_id()}, "_cli_ships", Variant::array({ships}),
                               Transfer::UnreliableOrdered));
    ASSERT_TRUE(pump([&] { return on_a.count == 1 && on_b.count == 1; }));
    for (const Received* got : {&on_a, &on_b}) {
        EXPECT_EQ(got->sender, 1);
        EXPECT_EQ(got->args, Variant::array({ships}));
        EXPECT_TRUE(got->args[0]["2"][1].is_number_float());
    }
    EXPECT_FALSE(a->call_each({1}, "_cli_ships", Variant::array({ships}))) << "clients call one peer at a time";
}

TEST_F(CallsTest, TargetsAndRelayNeverRunACallOnItsSender) {
    Received on_host, on_a, on_b;
    for (auto [mp, into] : {std::pair{&host, &on_host}, std::pair{a, &on_a}, std::pair{b, &on_b}})
        record(*mp, "_ping", CallAccess::AnyPeer, *into);

    ASSERT_TRUE(a->call(0, "_ping", Variant::array({1})));
    ASSERT_TRUE(pump([&] { return on_host.count == 1 && on_b.count == 1; }));
    // Allows time for a wrongly echoed call to show up before its absence is checked.
    settle();
    EXPECT_EQ(on_a.count, 0);
    EXPECT_EQ(on_b.sender, a->unique_id()) << "the host stamps the real sender on what it relays";

    ASSERT_TRUE(a->call(b->unique_id(), "_ping", Variant::array({2})));
    ASSERT_TRUE(pump([&] { return on_b.count == 2; }));
    // The call passes through the host on its way to b, but the host's own handler must not run.
    EXPECT_EQ(on_host.count, 1);

    // A negative target means everyone except that peer, so only b receives it.
    ASSERT_TRUE(host.call(-a->unique_id(), "_ping", Variant::array({3})));
    ASSERT_TRUE(pump([&] { return on_b.count == 3; }));
    settle();
    EXPECT_EQ(on_a.count, 0);

    EXPECT_FALSE(a->call(a->unique_id(), "_ping")) << "a call to oneself is not sent";
    EXPECT_FALSE(host.call(1, "_ping"));
}

TEST_F(CallsTest, HostOnlyCallFromAClientIsRefused) {
    Received on_host, on_b;
    record(host, "_cli_welcome", CallAccess::HostOnly, on_host);
    record(*b, "_cli_welcome", CallAccess::HostOnly, on_b);
    // Sending succeeds, because access is judged on the receiving side. The three calls cover the
    // direct route, the relay to one peer and the broadcast.
    ASSERT_TRUE(a->call(1, "_cli_welcome", Variant::array({"intrus", Variant::object()})));
    ASSERT_TRUE(a->call(b->unique_id(), "_cli_welcome", Variant::array({"intrus", Variant::object()})));
    ASSERT_TRUE(a->call(0, "_cli_welcome", Variant::array({"intrus", Variant::object()})));
    settle(0.3);
    EXPECT_EQ(on_host.count, 0);
    EXPECT_EQ(on_b.count, 0);
    EXPECT_FALSE(warnings.empty());

    // The same call from the host does run, so the zero counts above come from the refusal and not
    // from a handler that never worked.
    ASSERT_TRUE(host.call(b->unique_id(), "_cli_welcome", Variant::array({"Bruno", Variant::object()})));
    EXPECT_TRUE(pump([&] { return on_b.count == 1; }));
}

}  // namespace
