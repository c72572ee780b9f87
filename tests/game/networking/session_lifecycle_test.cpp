// Hosting, publication and heartbeat, joining by address, list record and code, leaving.
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

// Takes a session manager through hosting, publishing, joining and leaving, and reads the outcome
// from the world's records: failures for hosting, joins for join results, chat for shown lines. A
// join result is "ok " or "non " followed by the reason. Hosting takes effect at once, but
// session_id stays 0 until the service has answered, so tests on a published session wait for it.
// Timers are driven with advance, while requests and links need pump or settle, and the heartbeat
// test alternates the two.
TEST_F(SessionTest, HostingTwiceKeepsTheFirstSession) {
    SessionWorld w;
    ASSERT_TRUE(w.host());
    EXPECT_TRUE(w.mm->active);
    EXPECT_TRUE(w.mm->is_host);
    EXPECT_EQ(w.mm->players, (std::map<int, std::string>{{1, "Joueur"}}));
    // A different, free port is used, so the refusal can only come from the session already
    // running.
    EXPECT_FALSE(w.mm->host("Autre", free_udp_port(), "public", 4));
    EXPECT_TRUE(w.failures.empty());  // refused without a word
    EXPECT_EQ(w.mm->session_name, "Test");
    EXPECT_TRUE(w.mm->transport()->peer().is_host());
}

TEST_F(SessionTest, RefusalsOfHostingAndJoining) {
    SessionWorld w;
    // A port already taken by another program.
    eng::Multiplayer other;
    // This socket holds the port for the whole test, so every later attempt to host picks another
    // one.
    ASSERT_TRUE(other.peer().create_host(w.port, 2, "127.0.0.1"));
    EXPECT_FALSE(w.mm->host("Test", w.port, "public", 4));
    EXPECT_EQ(w.failures, (std::vector<std::string>{"Port " + std::to_string(w.port) + " indisponible."}));
    // A failed bind leaves the manager idle, so the refusals below are not caused by a session
    // already running.
    EXPECT_FALSE(w.mm->active);

    EXPECT_FALSE(w.mm->join_ip("", 7777));
    // A record without "ip" ends like an empty address, with the same message.
    w.mm->join_session(eng::parse_json(R"({"name": "Sans adresse", "port": 7777})"));
    EXPECT_EQ(w.joins, (std::vector<std::string>{"non Adresse invalide ou session déjà active.",
                                                 "non Adresse invalide ou session déjà active."}));
    // Story mode refuses both ways in, and each reports through its own record: failures for
    // hosting, joins for joining.
    w.gm->story_mode = true;
    EXPECT_FALSE(w.mm->host("Test", free_udp_port(), "public", 4));
    EXPECT_FALSE(w.mm->join_ip("127.0.0.1", w.port));
    EXPECT_EQ(w.failures.back(), "Indisponible en mode histoire.");
    EXPECT_EQ(w.joins.back(), "non Indisponible en mode histoire.");
    EXPECT_FALSE(w.mm->active);
}

TEST_F(SessionTest, UnpublishedHostSendsNoHeartbeatNorDelete) {
    SessionWorld w;
    ASSERT_TRUE(w.host());
    EXPECT_EQ(w.mm->session_id, 0);
    EXPECT_EQ(w.mm->join_code, "");
    // Long enough for two heartbeats at one every 15 s, had there been a published session.
    w.advance(31.0);
    w.mm->leave();
    w.settle();
    EXPECT_FALSE(w.mm->active);
    // Only requests about sessions are ruled out, and other traffic to the service may appear.
    for (const std::string& r : service_requests()) EXPECT_EQ(r.find("sessions"), std::string::npos) << r;
}

// A probe admits anyone without sign-in: even signed in, its session stays on this machine, unlisted.
TEST_F(SessionTest, AProbeHostListensOnThisMachineOnlyAndPublishesNothing) {
    SessionWorld w({"--tv-mp-probe"});
    EXPECT_EQ(w.mm->bind_address, "127.0.0.1");
    // A signed-in host would normally publish, so the session_id of 0 below is due to the probe
    // flag alone.
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.host());
    w.advance(31.0);
    w.settle(0.3);
    EXPECT_EQ(w.mm->session_id, 0);
    w.mm->leave();
    w.settle();
    for (const std::string& r : service_requests()) EXPECT_EQ(r.find("sessions"), std::string::npos) << r;
}

TEST_F(SessionTest, PublishedHostBeatsEveryFifteenSecondsAndDeletesOnLeave) {
    SessionWorld w;
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.mm->host("Test", w.port, "public", 4));
    // The heartbeat's path contains the id, so it can be built only once the service has given
    // one.
    ASSERT_TRUE(w.pump([&] { return w.mm->session_id > 0; }));
    EXPECT_EQ(w.mm->join_code.size(), 6u);
    const std::string beat = "POST sessions/" + std::to_string(w.mm->session_id) + "/heartbeat";
    // 14 s falls short of the interval and 14 + 1.1 = 15.1 s passes it, which pins the first beat
    // from both sides.
    w.advance(14.0);
    w.settle(0.2);
    EXPECT_EQ(count_requests(beat), 0);
    w.advance(1.1);
    ASSERT_TRUE(w.pump([&] { return count_requests(beat) == 1; }));
    // The host counts itself.
    eng::Variant listed;
    w.mm->list_received.connect([&](eng::Variant list) { listed = list; });
    w.mm->request_list(0, false);
    // listed stays null until the answer arrives. An empty list would also end the wait and then
    // fail the size check.
    ASSERT_TRUE(w.pump([&] { return !listed.is_null(); }));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(eng::get_int(listed[0], "players_count"), 1);
    // Copied first because leave() sets session_id back to 0, and the DELETE must name the old id.
    const int id = w.mm->session_id;
    w.mm->leave();
    ASSERT_TRUE(w.pump([&] { return count_requests("DELETE sessions/" + std::to_string(id)) == 1; }));
    EXPECT_EQ(w.mm->session_id, 0);
    EXPECT_EQ(w.mm->join_code, "");
}

TEST_F(SessionTest, RefusedPublicationLeavesAnOpenSessionWithoutDelete) {
    SessionWorld w;
    ASSERT_TRUE(w.sign_in());
    // The fault is set after signing in and before hosting, so it hits the publication. Hosting
    // still succeeds, and the refusal comes later as a failure line.
    set_fault("refus", "sessions");
    ASSERT_TRUE(w.host());
    ASSERT_TRUE(w.pump([&] { return !w.failures.empty(); }));
    EXPECT_EQ(w.failures[0], "Session non publiée (code 400) : joignable par IP seulement.");
    EXPECT_TRUE(w.mm->active);
    EXPECT_EQ(w.mm->session_id, 0);
    w.mm->leave();
    w.settle(0.3);
    // The refused POST is itself in the log, so only lines beginning with DELETE are ruled out.
    for (const std::string& r : service_requests()) EXPECT_NE(r.rfind("DELETE sessions", 0), 0u) << r;
}

TEST_F(SessionTest, CodeIsSentTrimmedInUpperCaseAndJoinsTheSession) {
    SessionWorld w;
    ASSERT_TRUE(w.sign_in());
    w.mm->join_by_code("  abc234 ");
    // The request is still queued right after the call, so its body can be inspected before it is
    // sent.
    ASSERT_FALSE(tv::AccessKey::_queue(*w.nm).empty());
    EXPECT_EQ(eng::get_string(tv::AccessKey::_queue(*w.nm).front().item["body"], "join_code"), "ABC234");
    ASSERT_TRUE(w.pump([&] { return !w.joins.empty(); }));
    // No session bears this code, so the service's answer ends the join with a reason.
    EXPECT_EQ(w.joins[0], "non Code d'invitation inconnu.");
}

TEST_F(SessionTest, ListRecordWithLocalAddressTriesItOnceMore) {
    struct Case {
        const char* name;
        const char* lan;  // JSON value of "lan_ip"
        const char* outcome;
    };
    // Nothing answers on 127.0.0.2: the host listens on the loopback address 127.0.0.1 only.
    const Case cases[] = {
        {"second address answers", R"("127.0.0.1")", "ok "},
        {"no second address", "null", "non Hôte injoignable (port ouvert ? voir docs/MULTIPLAYER.md)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionWorld w;
        eng::Multiplayer host;
        ASSERT_TRUE(host.peer().create_host(w.port, 3, "127.0.0.1"));
        // This bare host sends its welcome as soon as the link opens, without waiting for a
        // greeting. The join succeeds on that welcome, not on the connection alone.
        host.peer().peer_connected.connect([&](int pid) {
            host.call(pid, "_cli_welcome", eng::Variant::array({"Hôte", eng::parse_json(R"({"1": "Hôte"})")}));
        });
        w.mm->join_session(eng::parse_json(std::string(R"({"ip": "127.0.0.2", "port": )") +
                                           std::to_string(w.port) + R"(, "lan_ip": )" + c.lan + "}"));
        // The world does not know this host, so the predicate has to poll it. The limit is
        // generous because the first address must be given up before the second is tried.
        ASSERT_TRUE(w.pump([&] {
            host.poll();
            return !w.joins.empty();
        }, 15.0, 0.02));
        // Gives a second result time to appear. Comparing the whole vector then shows that two
        // attempts still report one outcome.
        w.settle(0.2);
        EXPECT_EQ(w.joins, (std::vector<std::string>{c.outcome}));
    }
}

// A host that is there but has no room left for the link is full, not unreachable: the joiner
// is told so (a host refusing a greeting for want of a player slot says the same).
TEST_F(SessionTest, AFullHostSaysSoInsteadOfLookingUnreachable) {
    SessionWorld w;
    eng::Multiplayer host, first;
    // Room for a single link, which first takes.
    ASSERT_TRUE(host.peer().create_host(w.port, 1, "127.0.0.1"));
    ASSERT_TRUE(first.peer().create_client("127.0.0.1", w.port));
    auto poll = [&] {
        host.poll();
        first.poll();
    };
    // The slot must be seen as taken before the manager tries, or it could win the place itself.
    ASSERT_TRUE(w.pump([&] {
        poll();
        return host.peer().peer_ids().size() == 1;
    }));
    // True means only that the attempt began, and the refusal arrives later through joins.
    ASSERT_TRUE(w.mm->join_ip("127.0.0.1", w.port));
    ASSERT_TRUE(w.pump([&] {
        poll();
        return !w.joins.empty();
    }, 15.0));
    EXPECT_EQ(w.joins, (std::vector<std::string>{"non Serveur complet"}));
}

TEST_F(SessionTest, LeavingWithAndWithoutReason) {
    SessionWorld w;
    // During a join: the join ends with the reason, or "Session quittée.".
    ASSERT_TRUE(w.mm->join_ip("127.0.0.2", w.port));
    // Nothing answers at that address, so the join is still pending when it is abandoned.
    w.mm->leave();
    EXPECT_EQ(w.joins, (std::vector<std::string>{"non Session quittée."}));
    EXPECT_TRUE(w.chat.empty());
    ASSERT_TRUE(w.mm->join_ip("127.0.0.2", w.port));
    w.mm->leave("Trop tard.");
    EXPECT_EQ(w.joins.back(), "non Trop tard.");
    EXPECT_EQ(w.chat, (std::vector<std::string>{"Système: Trop tard."}));
    // Outside a join: no join result, and nothing at all without a session.
    ASSERT_TRUE(w.host());
    w.mm->leave();
    // The session is already gone, so this reason shows up neither as a join result nor in the
    // chat, and both counts stay put.
    w.mm->leave("Rien");
    EXPECT_EQ(w.joins.size(), 2u);
    EXPECT_EQ(w.chat.size(), 1u);
}

TEST_F(SessionTest, AttachingAgainReplacesTheSessionNodesAndAnnouncesReadiness) {
    SessionWorld w;
    ASSERT_TRUE(w.host());
    ScriptedPeer* p = w.verified_peer("lia");
    ASSERT_TRUE(p);
    w.mm->attach_world(w.scene);
    eng::Node* first = w.scene->get_node("MPRoot");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->get_node("Avatars") && first->get_node("Spawner") && first->get_node("ShipGhosts"));
    EXPECT_EQ(first->child(0)->name(), "Avatars");
    // first is not used after this call, since the root it points to leaves the scene.
    w.mm->attach_world(w.scene);
    EXPECT_EQ(w.scene->child_count(), 1);  // the old root went at once
    EXPECT_NE(w.scene->get_node("MPRoot"), nullptr);
    // Id 1 is the host, which is ready by attaching and needs no _srv_ready call.
    EXPECT_TRUE(w.mm->is_ready(1));
}

TEST(SessionRules, LocalNetworkAddressIsTheFirstOfTwoPrivateRanges) {
    using tv::MultiplayerManager;
    EXPECT_EQ(MultiplayerManager::lan_address({"127.0.0.1", "172.16.0.4", "10.1.2.3", "192.168.1.9"}), "10.1.2.3");
    EXPECT_EQ(MultiplayerManager::lan_address({"::1", "192.168.0.2"}), "192.168.0.2");
    // An empty text means that no address qualified.
    EXPECT_EQ(MultiplayerManager::lan_address({"172.16.0.4", "fe80::1"}), "");
}

TEST_F(SessionTest, PingAndOwnIdOutsideAndInsideASession) {
    SessionWorld w;
    EXPECT_EQ(w.mm->my_id(), 1);
    // -1 stands for no measurement: no session, oneself or an unknown id. A real ping may round to
    // 0 on loopback, so 0 counts as valid.
    EXPECT_EQ(w.mm->ping_ms(1), -1);
    ASSERT_TRUE(w.host());
    ScriptedPeer* p = w.verified_peer("lia");
    ASSERT_TRUE(p);
    EXPECT_EQ(w.mm->ping_ms(1), -1);  // oneself
    EXPECT_GE(w.mm->ping_ms(p->id()), 0);
    EXPECT_EQ(w.mm->ping_ms(99), -1);
}

}  // namespace
}  // namespace nettest
