// The shared ship over a session: boarding, levers, the countdown, crew positions, readiness,
// departure and arrival, with the host's checks on every crew message.
#include <gtest/gtest.h>

#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

// Each test starts from a hosted session with one welcomed peer, "Invité-lia", that is not aboard
// and has an empty record of received calls. The host acts through direct calls on the ship, while
// the crew acts by sending messages, so both ends of a rule can be checked. Messages need game
// steps and peer polls to travel: a test pumps until an expected effect shows, or settles for a
// fixed time when it must prove that nothing happened.
class SharedShipSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        w = std::make_unique<SessionWorld>();
        ASSERT_TRUE(w->host());
        // Reads the fixture's flag at every call, so a test can move the host out of the cabin
        // midway.
        w->ship->host_in_cabin = [this] { return host_in_cabin; };
        crew = w->verified_peer("lia");
        ASSERT_TRUE(crew);
        // Lets calls still in flight after the welcome arrive before the record is cleared;
        // otherwise a late one could satisfy a later count.
        w->settle(0.2);
        crew->got.clear();
    }
    void TearDown() override { w.reset(); }

    std::unique_ptr<SessionWorld> w;
    // Not owned: it points into the world's peer list and dies with it.
    ScriptedPeer* crew = nullptr;
    bool host_in_cabin = true;
};

TEST_F(SharedShipSession, PressWhileNotAboardIsRefusedAndUnanswered) {
    crew->call("_srv_lever", eng::Variant::array({"thrust", 1.0}));
    w->settle(0.3);
    EXPECT_EQ(w->ship->ship_state.thrust, 0.0);
    EXPECT_EQ(crew->count("_cli_flash"), 0);
    // The peer gets no answer, so the reason is read by calling the handler directly with the
    // peer's id.
    EXPECT_EQ(w->ship->handle_lever(crew->id(), "thrust", 1.0).reason, "pas à bord");
}

TEST_F(SharedShipSession, BoardingAndLeversReachTheCrew) {
    // The host boards first because the replica check below compares the aboard list in order, as
    // {1, crew id}.
    w->ship->board(true);
    crew->call("_srv_board", eng::Variant::array({true}));
    ASSERT_TRUE(w->pump([&] { return w->ship->is_aboard(crew->id()); }));
    ASSERT_TRUE(w->pump([&] { return crew->count("_cli_chat") > 0; }));
    EXPECT_EQ(crew->last("_cli_chat"), eng::Variant::array({"Système", "Invité-lia est monté à bord."}));
    // The first console press on the ground: engines on and the countdown at once.
    crew->call("_srv_lever", eng::Variant::array({"console", 1.0}));
    ASSERT_TRUE(w->pump([&] { return crew->count("_cli_flash") > 0; }));
    EXPECT_EQ(crew->last("_cli_flash"), eng::Variant::array({"console", "Invité-lia"}));
    EXPECT_TRUE(w->ship->ship_state.engines);
    // The countdown already runs while the pump steps the game by 0.005 s per pass, so 40 passes
    // take off 0.2 s; hence the tolerance.
    EXPECT_NEAR(w->ship->ship_state.last_call, tv::ShipState::LAST_CALL_TIME, 0.5);
    // The crew's replica follows the host's state.
    ASSERT_TRUE(w->pump([&] {
        // Until a state has arrived this is an empty Variant, which the array check keeps from
        // being indexed.
        const eng::Variant d = crew->last("_cli_ship_state");
        tv::ShipState replica;
        if (d.is_array()) replica.apply_dict(d[0]);
        return replica.engines && replica.aboard == std::vector<int>{1, crew->id()};
    }));
    // Any crew member may cancel; the host sees its own line, the crew the named one.
    crew->call("_srv_cancel");
    ASSERT_TRUE(w->pump([&] { return w->ship->ship_state.last_call < 0.0; }));
    EXPECT_EQ(w->chat.back(), "Système: Départ annulé.");
    // Waits for the text itself, since the boarding line already makes the chat count positive.
    ASSERT_TRUE(w->pump([&] { return crew->last("_cli_chat")[1] == "Invité-lia annule le départ."; }));
    EXPECT_EQ(w->ship->ship_state.phase, "ground");
}

TEST_F(SharedShipSession, CountdownWithTheHostOutsideTheCabinStaysOnTheGround) {
    w->ship->board(true);
    ASSERT_TRUE(w->ship->handle_lever(1, "console", 1.0).ok);
    // Changed after the press was accepted: the host is still listed aboard, but the cabin check
    // fails when the countdown ends.
    host_in_cabin = false;
    std::vector<std::pair<int, std::string>> departures;
    w->ship->departed.connect([&](int d, std::string k) { departures.push_back({d, k}); });
    w->advance(10.5);
    EXPECT_EQ(w->ship->ship_state.phase, "ground");
    EXPECT_TRUE(departures.empty());
    ASSERT_TRUE(w->pump([&] { return crew->count("_cli_chat") > 0; }));
    EXPECT_EQ(crew->last("_cli_chat")[1], "Départ impossible : l'hôte doit être à bord.");
}

TEST_F(SharedShipSession, DepartureAndArrivalTakeOnlyTheCrew) {
    w->ship->board(true);
    crew->call("_srv_board", eng::Variant::array({true}));
    ASSERT_TRUE(w->pump([&] { return w->ship->is_aboard(crew->id()); }));
    ASSERT_TRUE(w->ship->handle_lever(1, "console", 1.0).ok);
    std::vector<int> departures;
    w->ship->departed.connect([&](int d, std::string) { departures.push_back(d); });
    w->advance(10.5);
    EXPECT_EQ(w->ship->ship_state.phase, "lifting");
    EXPECT_EQ(departures, (std::vector<int>{0}));  // a flight around the current planet
    ASSERT_TRUE(w->pump([&] { return crew->count("_cli_depart") > 0; }));
    EXPECT_EQ(crew->last("_cli_depart"), eng::Variant::array({0, ""}));
    // The host waits for its passenger before landing.
    EXPECT_FALSE(w->ship->can_land_together());
    crew->call("_srv_ready_land", eng::Variant::array({true}));
    ASSERT_TRUE(w->pump([&] { return w->ship->can_land_together(); }));
    w->ship->host_arrive(12);
    ASSERT_TRUE(w->pump([&] { return crew->count("_cli_arrive") > 0; }));
    // The arrival message still names both travellers, although the host's own aboard list is
    // empty afterwards.
    EXPECT_EQ(crew->last("_cli_arrive"), eng::Variant::array({12, eng::Variant::array({1, crew->id()})}));
    EXPECT_TRUE(w->ship->ship_state.aboard.empty());
    EXPECT_FALSE(w->mm->is_ready(crew->id()));
}

TEST_F(SharedShipSession, CrewMessagesAreChecked) {
    // Not aboard yet: positions and readiness are dropped.
    crew->call("_srv_local", eng::Variant::array({eng::Variant::array({1.0, 0.0, 1.0}), 0.5}));
    crew->call("_srv_ready_land", eng::Variant::array({true}));
    w->settle(0.2);
    EXPECT_TRUE(w->ship->ship_state.locals.empty());
    EXPECT_TRUE(w->ship->ship_state.ready_peers.empty());
    crew->call("_srv_board", eng::Variant::array({true}));
    ASSERT_TRUE(w->pump([&] { return w->ship->is_aboard(crew->id()); }));
    // Kept because the id is still needed after the link is closed at the end.
    const int me = crew->id();
    // In turn: a position too far out, one with two coordinates, a text lever value, an extra
    // argument and a text boarding flag. Each is dropped whole, so thrust stays 0.0 rather than
    // becoming 0.5.
    crew->call("_srv_local", eng::Variant::array({eng::Variant::array({900.0, 0.0, 0.0}), 0.5}));
    crew->call("_srv_local", eng::parse_json(R"([[1, 0], 0.5])"));
    crew->call("_srv_lever", eng::parse_json(R"(["thrust", "fort"])"));
    crew->call("_srv_lever", eng::parse_json(R"(["thrust", 0.5, 1])"));
    crew->call("_srv_board", eng::parse_json(R"(["oui"])"));
    // A blank state sent by a client; had the host applied it, the aboard list would be empty and
    // the check on `me` would fail.
    crew->call("_cli_ship_state", eng::Variant::array({tv::ShipState().to_dict()}), 0);
    w->settle(0.3);
    EXPECT_TRUE(w->ship->ship_state.locals.empty());
    EXPECT_EQ(w->ship->ship_state.thrust, 0.0);
    EXPECT_TRUE(w->ship->is_aboard(me));
    // A lever value beyond its range is clamped; a good position is kept.
    crew->call("_srv_lever", eng::Variant::array({"thrust", 40.0}));
    crew->call("_srv_local", eng::Variant::array({eng::Variant::array({1.0, 0.0, 2.0}), 0.5}));
    // Waits for both effects, and for the entry to exist before it is indexed below.
    ASSERT_TRUE(w->pump([&] { return w->ship->ship_state.locals.count(me) && w->ship->ship_state.thrust > 0.0; }));
    EXPECT_EQ(w->ship->ship_state.thrust, 1.0);
    EXPECT_EQ(w->ship->ship_state.locals[me].position, eng::Vec3(1.0f, 0.0f, 2.0f));
    // A crew member whose link closes is unboarded.
    crew->mp.peer().close();
    ASSERT_TRUE(w->pump([&] { return !w->ship->is_aboard(me); }));
}

TEST_F(SharedShipSession, NoSessionLogicWithoutASession) {
    w->mm->leave();
    EXPECT_FALSE(w->mm->is_aboard(1));
    // Without a session there is no passenger to wait for, so landing is not held back.
    EXPECT_TRUE(w->ship->can_land_together());
    w->ship->board(true);
    EXPECT_TRUE(w->ship->ship_state.aboard.empty());
}

}  // namespace
}  // namespace nettest
