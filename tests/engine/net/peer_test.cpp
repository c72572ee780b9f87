#include <enet/enet.h>

#include <map>
#include <set>

#include "tests/engine/net/session_fixture.h"

using namespace eng;
using nettest::SessionTest;

namespace {

using Status = MultiplayerPeer::Status;

// Records the events of one side.
struct Events {
    std::vector<int> joined, left;
    int connected = 0, failed = 0, server_gone = 0;
    void watch(MultiplayerPeer& p) {
        p.peer_connected.connect([this](int id) { joined.push_back(id); });
        p.peer_disconnected.connect([this](int id) { left.push_back(id); });
        p.connected_to_server.connect([this] { ++connected; });
        p.connection_failed.connect([this] { ++failed; });
        p.server_disconnected.connect([this] { ++server_gone; });
    }
};

bool has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

TEST_F(SessionTest, HostGivesIdsAndEverySideSeesWhoComesAndGoes) {
    ASSERT_TRUE(start_host(4));
    EXPECT_EQ(host.unique_id(), 1);
    Events on_host, on_a, on_b;
    on_host.watch(host.peer());

    Multiplayer* a = join();
    ASSERT_TRUE(a);
    on_a.watch(a->peer());
    Multiplayer* b = join();
    ASSERT_TRUE(b);
    on_b.watch(b->peer());
    int ida = a->unique_id(), idb = b->unique_id();
    EXPECT_GE(ida, 2);
    EXPECT_GE(idb, 2);
    EXPECT_NE(ida, idb);
    EXPECT_TRUE(pump([&] { return a->peer().has_peer(idb) && b->peer().has_peer(ida); }));
    EXPECT_EQ(on_host.joined, (std::vector<int>{ida, idb}));
    EXPECT_TRUE(has(on_a.joined, idb)) << "a client hears of a client that joins after it";
    EXPECT_TRUE(b->peer().has_peer(1) && b->peer().has_peer(ida)) << "a new client learns the session";
    EXPECT_GE(host.peer().round_trip_time(ida), 0);
    EXPECT_GE(a->peer().round_trip_time(1), 0);

    b->peer().close();
    EXPECT_TRUE(pump([&] { return has(on_host.left, idb) && has(on_a.left, idb); }));
    EXPECT_FALSE(a->peer().has_peer(idb));

    host.peer().close();
    EXPECT_TRUE(pump([&] { return on_a.server_gone == 1; }));
    EXPECT_EQ(a->peer().status(), Status::Disconnected);
    EXPECT_EQ(on_a.failed, 0);
}

TEST_F(SessionTest, ClientLimitRefusesTheNextPeer) {
    ASSERT_TRUE(start_host(2));
    Events on_host;
    on_host.watch(host.peer());
    ASSERT_TRUE(join());
    ASSERT_TRUE(join());
    clients.push_back(std::make_unique<Multiplayer>());
    Multiplayer* third = clients.back().get();
    Events on_third;
    on_third.watch(third->peer());
    ASSERT_TRUE(third->peer().create_client("127.0.0.1", port));
    EXPECT_TRUE(pump([&] { return on_third.failed == 1; }));
    EXPECT_EQ(on_third.connected, 0);
    EXPECT_TRUE(third->peer().refused_full());
    EXPECT_EQ(third->unique_id(), 0);
    EXPECT_EQ(on_host.joined.size(), 2u);
    EXPECT_EQ(host.peer().peer_ids().size(), 2u);
}

TEST_F(SessionTest, NoServerMeansConnectionFailed) {
    Multiplayer lone;
    lone.peer().set_default_timeout(32, 200, 400);
    Events ev;
    ev.watch(lone.peer());
    ASSERT_TRUE(lone.peer().create_client("127.0.0.1", port));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ev.failed == 0 && std::chrono::steady_clock::now() < end) {
        lone.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ev.failed, 1);
    EXPECT_EQ(ev.connected, 0);
    EXPECT_FALSE(lone.peer().refused_full());
}

TEST_F(SessionTest, TimeOutsNoticeASilentPeer) {
    host.peer().set_default_timeout(8, 300, 600);
    ASSERT_TRUE(start_host(4));
    Events on_host;
    on_host.watch(host.peer());
    Multiplayer* quiet = join();
    ASSERT_TRUE(quiet);
    int id = quiet->unique_id();
    auto start = std::chrono::steady_clock::now();
    // The client stops answering: only the host is polled.
    EXPECT_TRUE(pump([&] { return has(on_host.left, id); }, 5.0, {quiet}));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 3.0);
    EXPECT_FALSE(host.peer().has_peer(id));
}

// A raw ENet link to the host that sends whatever bytes a test gives it.
class RawLink {
public:
    explicit RawLink(int port) {
        _host = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = enet_uint16(port);
        _peer = enet_host_connect(_host, &address, 1, 0);
    }
    ~RawLink() {
        enet_peer_reset(_peer);
        enet_host_destroy(_host);
    }
    void service() {
        ENetEvent ev;
        while (enet_host_service(_host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
    void send(const wire::Bytes& bytes) {
        enet_peer_send(_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(_host);
    }
    bool connected = false;

private:
    ENetHost* _host;
    ENetPeer* _peer;
};

wire::Bytes packet(MessageKind kind, const Variant& payload) {
    wire::Bytes b = wire::encode(payload);
    b.insert(b.begin(), uint8_t(kind));
    return b;
}

TEST_F(SessionTest, GarbageAndTruncatedPacketsChangeNothing) {
    ASSERT_TRUE(start_host(4));
    int runs = 0;
    host.register_call("_srv_state", CallAccess::AnyPeer, [&](const Variant&) { ++runs; });
    Events on_host;
    on_host.watch(host.peer());
    Multiplayer* honest = join();
    ASSERT_TRUE(honest);

    RawLink raw(port);
    ASSERT_TRUE(pump([&] {
        raw.service();
        return raw.connected;
    }));
    wire::Bytes good_call = packet(MessageKind::Call, Variant::array({5, 1, "_srv_state", Variant::array({1}), true}));
    const wire::Bytes attacks[] = {
        {0xde, 0xad, 0xbe, 0xef, 0x00, 0x13},
        {0x09, 0x90},                                        // unknown kind
        {uint8_t(MessageKind::Call)},                        // kind alone
        wire::Bytes(good_call.begin(), good_call.end() - 4),  // truncated call
        packet(MessageKind::Call, Variant::array({5, 1, "_srv_state"})),                              // too short
        packet(MessageKind::Call, Variant::array({5, 1, 42, Variant::array(), true})),                // name not text
        packet(MessageKind::Call, Variant::array({5, 1, "_srv_state", "not a list", true})),          // args not a list
        packet(MessageKind::Call, Variant::array({5, 1, "_nope", Variant::array(), true})),           // unknown call
        packet(MessageKind::Call, Variant::array({5, 1, std::string(500, 'x'), Variant::array(), true})),  // long name
        packet(MessageKind::System, Variant::array({0, 7})),              // a client posing as the host
        packet(MessageKind::Spawn, Variant::array({"Avatars", 1, {}})),  // replication from a client
        {uint8_t(MessageKind::Call), 0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0},  // NaN
    };
    for (const auto& bytes : attacks) raw.send(bytes);
    pump([&] {
        raw.service();
        return false;
    }, 0.4);
    EXPECT_EQ(runs, 0);
    // Logged, but once per layer: a peer cannot flood the log.
    EXPECT_GE(warnings.size(), 1u);
    EXPECT_LE(warnings.size(), 2u);
    EXPECT_EQ(host.peer().peer_ids().size(), 2u);
    EXPECT_EQ(honest->unique_id(), on_host.joined.front());

    // The session still works for honest peers.
    ASSERT_TRUE(honest->call(1, "_srv_state", Variant::array({1})));
    EXPECT_TRUE(pump([&] { return runs == 1; }));

    // A message past what the host accepts closes its sender's link at once, with one line,
    // instead of stalling it behind a fragment the transport never acknowledges.
    const size_t logged = warnings.size();
    raw.send(wire::Bytes(300 * 1024, 0x01));
    EXPECT_TRUE(pump([&] {
        raw.service();
        return host.peer().peer_ids().size() == 1;
    }));
    ASSERT_EQ(warnings.size(), logged + 1);
    EXPECT_NE(warnings.back().find("sent a message of 307200 bytes"), std::string::npos) << warnings.back();
    EXPECT_TRUE(host.peer().has_peer(honest->unique_id()));
}

// Connects that never finish their handshake, as spoofed datagrams leave them: each flood host
// sends its connect once and never answers.
class HalfOpenFlood {
public:
    HalfOpenFlood(int port, int count) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = enet_uint16(port);
        for (int i = 0; i < count; ++i) {
            ENetHost* h = enet_host_create(nullptr, 1, 1, 0, 0);
            if (!h) continue;
            enet_host_connect(h, &address, 1, 0);
            enet_host_flush(h);
            _hosts.push_back(h);
        }
    }
    ~HalfOpenFlood() {
        for (ENetHost* h : _hosts) enet_host_destroy(h);
    }
    size_t size() const { return _hosts.size(); }

private:
    std::vector<ENetHost*> _hosts;
};

TEST_F(SessionTest, RealClientJoinsAfterAFloodOfHalfOpenConnects) {
    struct Case {
        int max_clients;
        int flood;
    };
    const Case cases[] = {{2, 20}, {16, 20}, {1, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flood) + " half-open connects, " + std::to_string(c.max_clients) + " players");
        port = nettest::free_udp_port();
        ASSERT_TRUE(start_host(c.max_clients));
        HalfOpenFlood flood(port, c.flood);
        ASSERT_EQ(flood.size(), size_t(c.flood));
        settle(0.3);
        EXPECT_GT(host.peer().joining_count(), 0);
        EXPECT_LE(host.peer().joining_count(), eng::MultiplayerPeer::HALF_OPEN_PER_ADDRESS);
        eng::Multiplayer* real = join();
        ASSERT_NE(real, nullptr) << "a real client could not join";
        EXPECT_EQ(host.peer().peer_ids(), std::vector<int>{real->unique_id()});
        clients.clear();
        settle(0.1);
        host.peer().close();
    }
}

TEST_F(SessionTest, UnfinishedHandshakesEndAtTheirDeadline) {
    ASSERT_TRUE(start_host(2));
    HalfOpenFlood flood(port, 3);
    settle(0.3);
    EXPECT_EQ(host.peer().joining_count(), 3);
    pump([&] { return host.peer().joining_count() == 0; }, eng::MultiplayerPeer::HANDSHAKE_SECONDS + 2.0);
    EXPECT_EQ(host.peer().joining_count(), 0);
    EXPECT_TRUE(host.peer().peer_ids().empty());
}

}  // namespace
