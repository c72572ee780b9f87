// The peer protocol against scripted peers: every greeting path, the roster, the chat, and
// hostile traffic that must change nothing and reach nobody.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/text.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

// Exercises both ends of the peer protocol: scripted peers speak to the real host, and a bare
// Multiplayer plays the host for the real client. Tests check what the manager changed, such as
// roster, avatars and chat, and what each peer received, through its count, last and got. Nothing
// crosses a link without polling, so each expected message is awaited with pump, and an expected
// silence is given time with settle. Where a test proves that nothing happened, earlier traffic is
// drained and the records are cleared first.
const char* const BAD_TOKEN = "Jeton invalide : connexion refusée.";

// Gives an empty text when no reason came or it is not a string, so a comparison with the expected
// reason fails cleanly.
std::string reason_of(const ScriptedPeer& p) {
    const eng::Variant r = p.last("_cli_reject");
    return r.is_array() && !r.empty() && r[0].is_string() ? r[0].get<std::string>() : "";
}

TEST_F(SessionTest, GreetingPaths) {
    // Who judges the token: a local verifier, the service that knows the published session, or
    // nobody.
    enum class Setup { Verifier, Published, Unpublished };
    struct Case {
        const char* name;
        Setup setup;
        bool good_token;  // the demo account's real token, else a made-up one
        const char* reject;  // "" when welcomed
    };
    const Case cases[] = {
        {"verifier accepts", Setup::Verifier, true, ""},
        {"verifier refuses", Setup::Verifier, false, BAD_TOKEN},
        {"service knows the token", Setup::Published, true, ""},
        {"service refuses the token", Setup::Published, false, BAD_TOKEN},
        {"unpublished session", Setup::Unpublished, true, "Session non vérifiable (hôte hors ligne)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh service and a new world, so no session or account carries
        // over from the one before.
        reset_service();
        SessionWorld w;
        std::string token = "mauvais";
        if (c.setup == Setup::Published) {
            ASSERT_TRUE(w.sign_in());
            if (c.good_token) token = w.nm->token;
            ASSERT_TRUE(w.host(false));
            // The greeting must wait for publication, since a session without an id cannot have
            // its players verified, as the last case shows.
            ASSERT_TRUE(w.pump([&] { return w.mm->session_id > 0; }));
        } else {
            ASSERT_TRUE(w.host(c.setup == Setup::Verifier));
            if (c.good_token) token = "lia";
        }
        ScriptedPeer* p = w.connect_peer();
        ASSERT_TRUE(p);
        p->hello(token);
        // Either answer ends the wait, so a wrong one fails in the checks below and not by running
        // out of time.
        ASSERT_TRUE(w.pump([&] { return p->count("_cli_welcome") + p->count("_cli_reject") > 0; }));
        if (std::string(c.reject).empty()) {
            EXPECT_TRUE(w.mm->players.count(p->id()));
            // The welcome carries the session name, then the roster as an object whose keys are
            // ids written as text, "1" being the host.
            const eng::Variant welcome = p->last("_cli_welcome");
            EXPECT_EQ(welcome[0], "Test");
            EXPECT_TRUE(welcome[1].contains("1"));
            ASSERT_TRUE(w.pump([&] { return p->count("_cli_chat") > 0; }));
            EXPECT_EQ(p->last("_cli_chat")[0], "Système");
            // The lookup by [] would add a missing entry, but the roster check above has already
            // looked for the player.
            EXPECT_EQ(w.chat.back(), "Système: " + w.mm->players[p->id()] + " a rejoint la session.");
        } else {
            EXPECT_EQ(reason_of(*p), c.reject);
            EXPECT_FALSE(w.mm->players.count(p->id()));
            // The link closes 0.3 s after the reason.
            EXPECT_TRUE(w.pump([&] { return !p->connected(); }));
        }
    }
}

TEST_F(SessionTest, UnverifiedPeersAreRejectedAtTheDeadline) {
    struct Case {
        const char* name;
        bool full;  // sixteen players already: the greeting is ignored
        bool greets;
    };
    const Case cases[] = {{"silent peer", false, false}, {"seventeenth player", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionWorld w;
        ASSERT_TRUE(w.host());
        // Fills the roster directly with made-up ids: the host is there already, so 100 to 114
        // bring it to 16. When full is false the loop ends before its first pass.
        for (int pid = 100; c.full && w.mm->players.size() < 16; ++pid) w.mm->players[pid] = "P" + std::to_string(pid);
        ScriptedPeer* p = w.connect_peer();
        ASSERT_TRUE(p);
        if (c.greets) p->hello("lia");
        // Silence at 9 s and a rejection once 10.1 s have been advanced bracket the deadline. The
        // full session shows that an ignored greeting does not stop the clock.
        w.advance(9.0);
        w.settle(0.1);
        EXPECT_EQ(p->count("_cli_welcome") + p->count("_cli_reject"), 0);
        w.advance(1.1);
        ASSERT_TRUE(w.pump([&] { return p->count("_cli_reject") > 0; }));
        EXPECT_EQ(reason_of(*p), "Vérification trop longue.");
    }
}

TEST_F(SessionTest, SecondGreetingAndLateReplyChangeNothing) {
    SessionWorld w;
    ASSERT_TRUE(w.sign_in());
    const std::string token = w.nm->token;
    ASSERT_TRUE(w.host(false));
    ASSERT_TRUE(w.pump([&] { return w.mm->session_id > 0; }));
    const std::string verify = "POST sessions/" + std::to_string(w.mm->session_id) + "/verify-player";
    // The service takes its time; the joiner greets twice, then goes away before the answer.
    set_fault("slow:1", "sessions/");
    // The delay was set after publication, so it holds back the verification and not the creation
    // of the session.
    ScriptedPeer* p = w.connect_peer();
    ASSERT_TRUE(p);
    // Kept because the roster is checked for this id after the link has closed.
    const int pid = p->id();
    p->hello(token);
    p->hello(token);
    // Lets both greetings leave before the link closes, otherwise the host might never see them.
    w.settle(0.2);
    p->mp.peer().close();
    // Waits until the slow answer has come back and been handled. Checking sooner would miss a
    // reply that adds the absent player.
    ASSERT_TRUE(w.pump([&] { return count_requests(verify) == 1 && !tv::AccessKey::_busy(*w.nm); }, 5.0));
    w.settle(0.2);
    // Still one request after two greetings: the second does not start another verification.
    EXPECT_EQ(count_requests(verify), 1);
    EXPECT_FALSE(w.mm->players.count(pid));
    // Finishing for a peer that is not connected changes nothing and sends nothing.
    tv::AccessKey::_finish_verify(*w.mm, 99, eng::Variant::object());
    // The call before this one has no username and stands for a refusal. This one looks like a
    // success, yet an absent peer must not enter the roster.
    tv::AccessKey::_finish_verify(*w.mm, 99, eng::Variant{{"username", "Intrus"}});
    EXPECT_FALSE(w.mm->players.count(99));
}

TEST_F(SessionTest, TokenNeverReachesTheLogsNorTheStoredQueue) {
    SessionWorld w;
    // Created before signing in, so it also catches lines logged while the account and the session
    // are set up.
    WarningLog log;
    ASSERT_TRUE(w.sign_in());
    const std::string token = w.nm->token;
    ASSERT_TRUE(w.host(false));
    ASSERT_TRUE(w.pump([&] { return w.mm->session_id > 0; }));
    ScriptedPeer* p = w.connect_peer();
    ASSERT_TRUE(p);
    p->hello(token);
    p->hello(token);  // a second greeting: dropped and logged
    ASSERT_TRUE(w.pump([&] { return p->count("_cli_welcome") > 0; }));
    for (const std::string& line : log.lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
    // The verification request contains the token, so it must not be among the requests stored on
    // disk.
    EXPECT_EQ(read_user_file(tv::NetworkManager::QUEUE_FILE).find(token), std::string::npos);
}

TEST_F(SessionTest, ChatLinesShowOnceAndAreCut) {
    SessionWorld w;
    ASSERT_TRUE(w.host());
    ScriptedPeer* a = w.verified_peer("lia");
    ScriptedPeer* b = w.verified_peer("noe");
    ASSERT_TRUE(a && b);
    // The first peer is told of both arrivals, its own and the second's. Both lines have to be in
    // before the records are cleared, or a late one would be counted below.
    ASSERT_TRUE(w.pump([&] { return a->count("_cli_chat") >= 2; }));
    w.chat.clear();
    a->got.clear();
    b->got.clear();
    // The host's own line: once, locally, and to every client.
    w.mm->send_chat("  bonjour  ");
    // Checked without pumping: the host shows its own line during the call, already trimmed.
    EXPECT_EQ(w.chat, (std::vector<std::string>{"Joueur: bonjour"}));
    // A client's line of 400 characters comes back as its first 300, to everyone once.
    a->call("_srv_chat", eng::Variant::array({std::string(400, 'x')}));
    // Nothing is left of this line after trimming, so it is dropped and must not raise the counts.
    a->call("_srv_chat", eng::Variant::array({"    "}));
    // Two lines each: the host's and the cut one. The sender gets its own line back from the host.
    ASSERT_TRUE(w.pump([&] { return a->count("_cli_chat") == 2 && b->count("_cli_chat") == 2; }));
    w.settle(0.2);
    // Counted again after a pause, in case a duplicate or the blank line arrives late.
    EXPECT_EQ(a->count("_cli_chat"), 2);
    EXPECT_EQ(a->last("_cli_chat"), eng::Variant::array({"Invité-lia", std::string(300, 'x')}));
    EXPECT_EQ(w.chat.size(), 2u);
    EXPECT_EQ(w.chat[1], "Invité-lia: " + std::string(300, 'x'));
}

TEST_F(SessionTest, HostileTrafficChangesNothingAndReachesNobody) {
    SessionWorld w;
    WarningLog log;
    ASSERT_TRUE(w.host());
    w.mm->attach_world(w.scene);
    ScriptedPeer* bad = w.verified_peer("malin");
    ScriptedPeer* other = w.verified_peer("noe");
    ScriptedPeer* stranger = w.connect_peer();  // connected, never greeted
    ASSERT_TRUE(bad && other && stranger);
    // Readiness creates the avatar, and a state needs an avatar to land on, hence the wait before
    // sending one.
    bad->call("_srv_ready");
    ASSERT_TRUE(w.pump([&] { return w.mm->avatar(bad->id()) != nullptr; }));
    bad->call("_srv_state", eng::Variant::array({eng::Variant::array({3.0, 1.0, 4.0}), 0.5, 2.0, false}),
              1, eng::Transfer::UnreliableOrdered);
    // This accepted state is the baseline: position (3, 1, 4) and speed 2 must still stand after
    // all the hostile messages.
    ASSERT_TRUE(w.pump([&] { return w.mm->avatar(bad->id())->sync_pos == eng::Vec3(3.0f, 1.0f, 4.0f); }));
    w.settle(0.2);
    w.chat.clear();
    other->got.clear();
    // A copy, compared whole at the end, so an added, removed or renamed player would show.
    const auto roster = w.mm->players;

    // target is the peer a message is addressed to: 1 for the host, 0 for everyone, otherwise a
    // single client.
    struct Hostile {
        const char* name;
        ScriptedPeer* from;
        const char* call;
        eng::Variant args;
        int target;
    };
    // State arguments are position, yaw, speed and a flag. The sprint case has an ordinary
    // position and only its speed of 5000 is out of range, so it tests that check alone.
    const Hostile cases[] = {
        {"state with wrong types", bad, "_srv_state", eng::parse_json(R"(["ici", 1, 2, true])"), 1},
        {"state with a missing argument", bad, "_srv_state", eng::parse_json(R"([[1, 2, 3], 1, 2])"), 1},
        {"state far outside the world", bad, "_srv_state", eng::parse_json(R"([[1e9, 0, 0], 0, 1, false])"), 1},
        {"state at a sprint no walker has", bad, "_srv_state", eng::parse_json(R"([[5, 0, 5], 0, 5000, false])"), 1},
        {"chat addressed to everyone", bad, "_srv_chat", eng::Variant::array({"relais ?"}), 0},
        {"chat addressed to another peer", bad, "_srv_chat", eng::Variant::array({"psst"}), other->id()},
        {"client-sent host chat", bad, "_cli_chat", eng::Variant::array({"Système", "faux"}), 0},
        {"client-sent roster", bad, "_sync_roster", eng::Variant::array({eng::parse_json(R"({"1": "x"})")}), 0},
        {"second greeting", bad, "_srv_hello", eng::Variant::array({"x", "1"}), 1},
        {"unverified state", stranger, "_srv_state", eng::parse_json(R"([[7, 0, 7], 0, 1, false])"), 1},
        {"unverified chat", stranger, "_srv_chat", eng::Variant::array({"coucou"}), 1},
        {"unverified readiness", stranger, "_srv_ready", eng::Variant::array(), 1},
        {"unverified boarding", stranger, "_srv_board", eng::Variant::array({true}), 1},
    };
    for (const Hostile& h : cases) h.from->call(h.call, h.args, h.target);
    w.settle(0.5);
    EXPECT_TRUE(w.chat.empty());
    // got holds everything the other client received since it was cleared, so a single relayed
    // message of another kind fails here.
    for (const auto& [call, args] : other->got)
        EXPECT_EQ(call, "_cli_ship_state");  // the ship's state goes to every player ten times a second
    EXPECT_EQ(w.mm->players, roster);
    EXPECT_EQ(w.mm->avatar(bad->id())->sync_pos, eng::Vec3(3.0f, 1.0f, 4.0f));
    EXPECT_EQ(w.mm->avatar(bad->id())->sync_speed, 2.0f);
    // A connected peer that never greeted gets no avatar even after sending _srv_ready.
    EXPECT_EQ(w.mm->avatar(stranger->id()), nullptr);
    EXPECT_FALSE(w.ship->ship_state.is_aboard(stranger->id()));
    // Logged once per peer, not once per message.
    EXPECT_LE(log.count("session: dropped a message of peer " + std::to_string(bad->id())), 1);

    // A message past the clients' size is refused at once: its sender's link closes with one line
    // naming it, and the others play on.
    const int bad_id = bad->id();
    bad->call("_srv_chat", eng::Variant::array({std::string(5000, 'a')}));
    // The 300-character cut does not rescue this line: the size check applies to the message as
    // sent, before any chat handling.
    ASSERT_TRUE(w.pump([&] { return !w.mm->players.count(bad_id); }, 3.0));
    EXPECT_EQ(log.count("net: peer " + std::to_string(bad_id) + " sent a message of"), 1);
    EXPECT_TRUE(w.mm->players.count(other->id()));
    ASSERT_FALSE(w.chat.empty());
    EXPECT_EQ(w.chat.back(), "Système: Invité-malin a quitté la session.");
}

TEST(SessionRules, InProcessNumbersAndTextsAreChecked) {
    using tv::peer_args::Arg;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is built in memory because JSON has no way to write it. One bad component is enough to
    // refuse the whole position.
    EXPECT_FALSE(tv::peer_args::match(eng::Variant::array({eng::Variant::array({nan, 0.0, 0.0}), 0.0, 1.0, false}),
                                      {Arg::Vec3, Arg::Real, Arg::Real, Arg::Bool}));
    EXPECT_FALSE(tv::peer_args::match(eng::Variant::array({nan}), {Arg::Real}));
    // One past the limit, since 4096 characters are still accepted. The next check also shows that
    // an integer passes as a real.
    EXPECT_FALSE(tv::peer_args::match(eng::Variant::array({std::string(4097, 't')}), {Arg::Text}));
    EXPECT_TRUE(tv::peer_args::match(eng::Variant::array({std::string(4096, 't'), 3}), {Arg::Text, Arg::Real}));
    tv::SessionAvatar a;
    // A setter answers false and leaves its field as it was, so sync_pos is still the origin
    // below.
    EXPECT_FALSE(a.set_sync_pos({float(nan), 0.0f, 0.0f}));
    EXPECT_FALSE(a.set_sync_speed(float(nan)));
    EXPECT_FALSE(a.set_sync_yaw(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(a.sync_pos, eng::Vec3(0.0f));
    // Names: trimmed, control characters gone, capped; "?" when nothing is left.
    EXPECT_EQ(tv::peer_args::player_name("  Li\x1b[31ma\n "), "Li[31ma");
    // A tab and a control character leave nothing behind, which gives the fallback name.
    EXPECT_EQ(tv::peer_args::player_name("\t\x07"), "?");
    EXPECT_EQ(eng::text::char_count(tv::peer_args::player_name(std::string(100, 'e'))), 32u);
    // Trimming comes before the cut. The other way round, the 150 spaces would use up half of the
    // 300 characters and only 150 letters would remain.
    EXPECT_EQ(tv::peer_args::chat_text(std::string(150, ' ') + std::string(400, 'x')), std::string(300, 'x'));
    // A roster with a bad key or value is refused whole.
    EXPECT_FALSE(tv::peer_args::roster(eng::parse_json(R"({"1": "a", "x": "b"})"), 17));
    // Ids must be positive, so "-2" spoils the roster although it is a number.
    EXPECT_FALSE(tv::peer_args::roster(eng::parse_json(R"({"1": "a", "-2": "b"})"), 17));
    EXPECT_FALSE(tv::peer_args::roster(eng::parse_json(R"({"1": 5})"), 17));
    // Keys become integers and names are cleaned like any other, so " b " is stored as "b".
    EXPECT_EQ(tv::peer_args::roster(eng::parse_json(R"({"1": "a", "3": " b "})"), 17)->at(3), "b");
}

TEST_F(SessionTest, ClientFollowsWelcomeRosterAndRejection) {
    SessionWorld w;
    eng::Multiplayer host;
    ASSERT_TRUE(host.peer().create_host(w.port, 3, "127.0.0.1"));
    eng::Variant greeting;
    // The bare host only records the greeting. What the client gets next is sent by hand below.
    host.register_call("_srv_hello", eng::CallAccess::AnyPeer, [&](const eng::Variant& a) { greeting = a; });
    // Stays 0 until the client's link is up, then holds the id that host.call needs.
    int pid = 0;
    host.peer().peer_connected.connect([&](int id) { pid = id; });
    ASSERT_TRUE(w.mm->join_ip("127.0.0.1", w.port));
    // Polls the bare host on every pass, since the world only drives its own manager.
    auto pump = [&](const std::function<bool()>& done) {
        return w.pump([&] {
            host.poll();
            return done();
        });
    };
    ASSERT_TRUE(pump([&] { return !greeting.is_null(); }));
    EXPECT_EQ(greeting[0], "");  // not signed in: no token
    // A malformed roster is ignored; a good welcome ends the join.
    host.call(pid, "_cli_welcome", eng::Variant::array({"Salon", eng::parse_json(R"({"1": "Hôte", "abc": "?"})")}));
    // Sent on the same link right after the malformed one, whose key "abc" is not an id. The join
    // must end once, on this welcome.
    host.call(pid, "_cli_welcome", eng::Variant::array({"Salon", eng::parse_json(R"({"1": "Hôte", "2": "Moi"})")}));
    ASSERT_TRUE(pump([&] { return !w.joins.empty(); }));
    EXPECT_EQ(w.joins, (std::vector<std::string>{"ok "}));
    EXPECT_EQ(w.mm->session_name, "Salon");
    EXPECT_EQ(w.mm->players.size(), 2u);
    // The client takes the id given by the host's transport, not one read from the roster.
    EXPECT_EQ(w.mm->my_id(), pid);
    // After the welcome a rejection ends a running session, so its reason appears in the chat and
    // not as a join result.
    host.call(pid, "_cli_reject", eng::Variant::array({"Partie pleine."}));
    ASSERT_TRUE(pump([&] { return !w.mm->active; }));
    EXPECT_EQ(w.chat.back(), "Système: Partie pleine.");
}

TEST_F(SessionTest, HostGoneEndsTheSessionWithAReason) {
    SessionWorld w;
    auto host = std::make_unique<eng::Multiplayer>();
    ASSERT_TRUE(host->peer().create_host(w.port, 3, "127.0.0.1"));
    int pid = 0;
    host->peer().peer_connected.connect([&](int id) { pid = id; });
    ASSERT_TRUE(w.mm->join_ip("127.0.0.1", w.port));
    // Both ends must agree on the link: the host has seen the peer, and the client has learnt its
    // own id.
    ASSERT_TRUE(w.pump([&] {
        host->poll();
        return pid != 0 && w.mm->my_id() == pid;
    }));
    // Welcoming the client first matters, because a link lost during a join would be reported as a
    // join result.
    host->call(pid, "_cli_welcome", eng::Variant::array({"Salon", eng::parse_json(R"({"1": "Hôte"})")}));
    ASSERT_TRUE(w.pump([&] {
        host->poll();
        return !w.joins.empty();
    }));
    host->peer().close();
    // The host is no longer polled, so the client has to notice the loss by itself, within 8 s.
    ASSERT_TRUE(w.pump([&] { return !w.mm->active; }, 8.0));
    EXPECT_EQ(w.chat.back(), "Système: L'hôte a fermé la session.");
}

}  // namespace
}  // namespace nettest
