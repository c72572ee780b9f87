// A dedicated server: its options, its session (a shared world with no player of its own), its
// own calls to the web service with the server token (heartbeat, claims, verification of
// joiners), and the program itself started with --dedicated, driven by a real client endpoint.
#include <gtest/gtest.h>

#include <climits>

#include "engine/net/wire.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/server_options.h"
#include "tests/game/building/placer_host.h"
#include "tests/game/networking/server_process.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

using tv::server_options::find;
using tv::server_options::number;

TEST(ServerOptions, ValuesAreCutAtASecondEqualsAndNumbersReadZeroWithoutDigits) {
    const std::vector<std::string> args = {"--dedicated", "--name=Mon=Monde", "--port=17796",
                                           "--public-address=a.test", "--public-address=b.test", "port=1"};
    struct Case {
        std::string name;
        bool last;
        bool found, cut;
        std::string text;
    } cases[] = {
        {"name", false, true, true, "Mon"},
        {"port", false, true, false, "17796"},
        {"public-address", false, true, false, "a.test"},
        {"public-address", true, true, false, "b.test"},
        {"token", false, false, false, ""},
        {"dedicated", false, false, false, ""},  // a switch is no valued option
    };
    for (const Case& c : cases) {
        const auto v = find(args, c.name, c.last);
        EXPECT_EQ(v.found, c.found) << c.name;
        EXPECT_EQ(v.cut, c.cut) << c.name;
        EXPECT_EQ(v.text, c.text) << c.name;
    }
    const std::pair<std::string, int> numbers[] = {{"17796", 17796}, {"abc", 0},  {"", 0},
                                                   {"12x", 12},      {"-5", -5},  {"99999999999999", INT_MAX}};
    for (const auto& [text, n] : numbers) EXPECT_EQ(number(text), n) << text;
}

class DedicatedWorld : public SessionWorld {
public:
    bool host_ded(const std::string& token = "jeton-serveur", const std::string& api = service().base(), int planet = 0,
                  int max = 12) {
        mm->server_heartbeat.connect([this](int status, int count) { beats.push_back({status, count}); });
        return mm->host_dedicated("Test", port, max, planet, token, api);
    }
    std::string player_token() {
        return eng::get_string(call_service("POST", "auth/token", {{"email", DEMO_EMAIL}, {"password", DEMO_PASSWORD}}),
                               "token");
    }
    std::vector<std::pair<int, int>> beats;
};

class DedicatedTest : public NetTest {};

TEST_F(DedicatedTest, HostingOpensASharedWorldWithoutAPlayerOfItsOwn) {
    DedicatedWorld w;
    for (int bad : {0, -1, 65536, 70000}) EXPECT_FALSE(w.mm->host_dedicated("Test", bad, 4, 0, "")) << bad;
    EXPECT_FALSE(w.mm->active);
    ASSERT_TRUE(w.host_ded("", ""));
    EXPECT_TRUE(w.mm->active && w.mm->is_host && w.mm->dedicated && w.mm->shared_world);
    EXPECT_FALSE(w.mm->shared_ship());
    EXPECT_TRUE(w.mm->players.empty());
    EXPECT_EQ(w.mm->api_base, w.nm->base_url);  // no address given: the web service client's
    EXPECT_EQ(w.mm->listen_port, w.port);
    EXPECT_FALSE(w.mm->host_dedicated("Autre", w.port + 1, 4, 0, ""));
    w.mm->attach_world(w.scene);
    EXPECT_FALSE(w.mm->is_ready(1));  // the server is no player
    w.mm->leave();
    EXPECT_FALSE(w.mm->active || w.mm->dedicated || w.mm->shared_world);
}

TEST_F(DedicatedTest, HeartbeatAndClaimsGoOutAtTheFirstFrameThenEvery30Seconds) {
    DedicatedWorld w;
    ASSERT_TRUE(w.host_ded("jeton-serveur", service().base(), 1));
    ASSERT_TRUE(w.pump([&] { return !w.beats.empty() && w.mm->server_claims_loaded; }));
    EXPECT_EQ(w.beats.front(), std::make_pair(200, 0));
    EXPECT_EQ(count_requests("POST servers/heartbeat"), 1);
    EXPECT_EQ(count_requests("GET servers/claims?planet=1"), 1);
    EXPECT_EQ(w.mm->server_claims.size(), 2u);  // the stand-in's two claims of planet 1
    // The service lists the server with what the heartbeat announced.
    const eng::Variant servers = call_service("GET", "servers");
    ASSERT_EQ(eng::get_list(servers, "data").size(), 1u);
    const eng::Variant& listed = eng::get_list(servers, "data")[0];
    EXPECT_EQ(eng::get_int(listed, "port"), w.port);
    EXPECT_EQ(eng::get_int(listed, "max_players"), 12);

    w.advance(29.0);
    w.settle(0.2);
    EXPECT_EQ(count_requests("POST servers/heartbeat"), 1);
    w.advance(1.0);
    ASSERT_TRUE(w.pump([&] { return w.beats.size() == 2; }));
    EXPECT_EQ(count_requests("GET servers/claims?planet=1"), 2);
}

TEST_F(DedicatedTest, NoTokenOrAProbeServerCallsNothingAndAnUnreachableServiceKeepsTheClaims) {
    {
        DedicatedWorld w;
        ASSERT_TRUE(w.host_ded(""));
        w.settle(0.3);
        w.mm->leave();
    }
    {
        DedicatedWorld w;
        w.mm->announce = false;
        ASSERT_TRUE(w.host_ded("jeton-serveur"));
        w.settle(0.3);
    }
    EXPECT_TRUE(service_requests().empty());

    DedicatedWorld w;
    ASSERT_TRUE(w.host_ded("jeton-serveur", "http://127.0.0.1:1"));
    const eng::Variant claims = eng::Variant::array({{{"user_id", 7}, {"name", "Base B"}}});
    w.mm->server_claims = claims;
    w.mm->server_claims_loaded = true;
    ASSERT_TRUE(w.pump([&] { return !w.beats.empty(); }, 10.0));
    EXPECT_EQ(w.beats.front().first, 0);
    w.settle(0.3);
    EXPECT_EQ(w.mm->server_claims, claims);
}

TEST_F(DedicatedTest, JoinersAreVerifiedByTheServiceWithTheServerToken) {
    DedicatedWorld w;
    ASSERT_TRUE(w.host_ded("jeton-serveur", service().base(), 1));
    w.mm->attach_world(w.scene);
    ScriptedPeer* good = w.connect_peer();
    ScriptedPeer* bad = w.connect_peer();
    ASSERT_TRUE(good && bad);
    good->hello(w.player_token());
    bad->hello("inconnu");
    ASSERT_TRUE(w.pump([&] { return good->count("_cli_welcome") && bad->count("_cli_reject"); }, 10.0));
    EXPECT_EQ(bad->last("_cli_reject")[0], "Jeton invalide : connexion refusée.");
    EXPECT_EQ(w.mm->players.size(), 1u);
    EXPECT_EQ(w.mm->players.begin()->second, "demo");
    EXPECT_GT(w.mm->user_ids["demo"], 0);
    // The world message comes before the welcome.
    int world_at = -1, welcome_at = -1;
    for (int i = 0; i < int(good->got.size()); ++i) {
        if (good->got[i].first == "_cli_world" && world_at < 0) world_at = i;
        if (good->got[i].first == "_cli_welcome" && welcome_at < 0) welcome_at = i;
    }
    EXPECT_TRUE(world_at >= 0 && world_at < welcome_at);
    EXPECT_EQ(good->last("_cli_world"), eng::Variant::array({1}));
}

TEST_F(DedicatedTest, NoMoreThanEightVerificationCallsRunAtOnce) {
    DedicatedWorld w;
    ASSERT_TRUE(w.host_ded("jeton-serveur", service().base(), 0, 12));
    const std::string token = w.player_token();
    std::vector<ScriptedPeer*> joiners;
    for (int i = 0; i < 11; ++i) joiners.push_back(w.connect_peer());
    set_fault("slow:1", "servers/verify-player", 11);
    for (ScriptedPeer* p : joiners) {
        ASSERT_NE(p, nullptr);
        p->hello(token);
    }
    int most = 0;
    ASSERT_TRUE(w.pump([&] {
        most = std::max(most, tv::AccessKey::_verify_calls(*w.mm));
        return w.mm->players.size() == joiners.size();
    }, 20.0));
    EXPECT_EQ(most, tv::MultiplayerManager::MAX_VERIFY_CALLS);
}

TEST_F(DedicatedTest, AFullWorldOf5000BuildingsReachesALateJoinerWhole) {
    DedicatedWorld w;
    w.mm->verifier = [](const std::string& token) -> eng::Variant { return {{"username", "Invité-" + token}}; };
    ASSERT_TRUE(w.host_ded(""));
    w.mm->attach_world(w.scene);
    eng::Variant list = eng::Variant::array();
    for (int i = 0; i < tv::MultiplayerManager::MAX_WORLD_BUILDINGS; ++i)
        list.push_back({{"id", "laboratoire_" + std::to_string(1000000 + i)}, {"type", "laboratoire"},
                        {"pos", eng::Variant::array({-40000.0 + 16.0 * i, 12.5, 30000.5})}, {"rot", 1.5},
                        {"planet", 0}, {"by", "Constructeur-" + std::to_string(i % 16)}});
    ASSERT_GT(eng::wire::encode(eng::Variant::array({list})).size(), eng::wire::MAX_MESSAGE_BYTES);
    w.gm->buildings = list;
    ScriptedPeer* p = w.connect_peer();
    ASSERT_TRUE(p);
    // What a game's client endpoint accepts (MultiplayerManager::make_peer).
    p->mp.peer().large_packet_bytes = tv::MultiplayerManager::BUILDING_LIST_BYTES;
    p->mp.allow_large_call("_cli_buildings");
    p->hello("a");
    ASSERT_TRUE(w.pump([&] { return p->count("_cli_welcome") > 0; }));
    p->call("_srv_ready");
    ASSERT_TRUE(w.pump([&] { return p->count("_cli_buildings") > 0; }, 10.0));
    EXPECT_EQ(p->last("_cli_buildings")[0], list);
}

// --- the program itself ---

TEST_F(DedicatedTest, ProbeServerAdmitsGuestsPlacesItsTestBuildingAndEndsCleanlyOnSigterm) {
    const int port = free_udp_port();
    ServerProcess server({"--port=" + std::to_string(port), "--tv-mp-probe", "--tv-ded-build"});
    ASSERT_TRUE(server.wait_line("[serveur] « Monde partagé » démarré : UDP " + std::to_string(port) + ", planète 0, v",
                                 30.0))
        << ::testing::PrintToString(server.errors);
    EXPECT_TRUE(server.has_line(" (SANS jeton : non publié sur Laravel)"));
    ScriptedPeer peer;
    ASSERT_TRUE(peer.connect(port));
    auto poll = [&] { peer.mp.poll(); };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!peer.connected() && std::chrono::steady_clock::now() < end) poll();
    ASSERT_TRUE(peer.connected());
    peer.hello("n'importe");
    ASSERT_TRUE(server.wait_line("[serveur] joueurs : Invité", 10.0, poll));
    EXPECT_TRUE(server.has_line("[chat] Système : Invité a rejoint la session."));
    ASSERT_TRUE(server.wait_line("[serveur] test : true", 10.0, poll));
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!peer.count("_cli_build") && std::chrono::steady_clock::now() < end) poll();
    ASSERT_EQ(peer.count("_cli_build"), 1);
    const eng::Variant entry = peer.last("_cli_build")[0];
    EXPECT_EQ(eng::get_string(entry, "by"), "Serveur");
    EXPECT_EQ(entry["pos"], eng::Variant::array({50.0, 0.0, 50.0}));
    EXPECT_FALSE(server.has_line("heartbeat"));
    // Chat reaches the console on one line of its own: no client writes a server line.
    peer.call("_srv_chat", eng::Variant::array({"salut\n[serveur] joueurs : pirate\x1b[2J"}));
    ASSERT_TRUE(server.wait_line("[chat] Invité : salut", 10.0, poll));
    for (const std::string& l : server.lines) {
        EXPECT_NE(l.rfind("[serveur] joueurs : pirate", 0), 0u) << l;
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
    }

    kill(server.pid, SIGTERM);
    EXPECT_EQ(server.wait_exit(10.0), 0);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peer.connected() && std::chrono::steady_clock::now() < end) poll();
    EXPECT_FALSE(peer.connected());  // the link was closed, not left to time out
}

TEST_F(DedicatedTest, ProgramOptionsRefuseBadPortsCutValuesAndNeverShowTheToken) {
    for (const std::string& port : {"0", "abc", "70000"}) {
        ServerProcess server({"--port=" + port});
        EXPECT_EQ(server.wait_exit(30.0), 1) << port;
        const std::string shown = port == "70000" ? port : "0";
        bool said = false;
        for (const std::string& l : server.errors) said = said || l == "[serveur] port " + shown + " indisponible";
        EXPECT_TRUE(said) << port << ::testing::PrintToString(server.errors);
    }
    const int port = free_udp_port();
    ServerProcess server({"--port=" + std::to_string(port), "--name=Mon=Monde", "--token=jeton-secret=remplissage",
                          "--api=" + service().base()});
    ASSERT_TRUE(server.wait_line("[serveur] heartbeat -> HTTP 200 (0 joueur(s))", 30.0))
        << ::testing::PrintToString(server.lines) << ::testing::PrintToString(server.errors);
    EXPECT_TRUE(server.has_line("[serveur] « Mon » démarré : UDP " + std::to_string(port)));
    EXPECT_FALSE(server.has_line("SANS jeton"));
    kill(server.pid, SIGINT);
    EXPECT_EQ(server.wait_exit(10.0), 0);
    int cut_warnings = 0;
    for (const auto* lines : {&server.lines, &server.errors})
        for (const std::string& l : *lines) {
            EXPECT_EQ(l.find("jeton-secret"), std::string::npos) << l;
            cut_warnings += l.find("coupée") != std::string::npos ? 1 : 0;
        }
    EXPECT_EQ(cut_warnings, 2);  // --name= and --token=
}

// A game joins a real dedicated server and builds with the placer: the placement goes to the
// server, comes back as the server's own, and a refusal gives the cost back.
TEST_F(DedicatedTest, ThePlacerBuildsThroughARealServer) {
    const int port = free_udp_port();
    ServerProcess server({"--port=" + std::to_string(port), "--tv-mp-probe"});
    ASSERT_TRUE(server.wait_line("démarré", 30.0)) << ::testing::PrintToString(server.errors);
    tvtest::PlacerWorld w;
    w.rich();
    auto* mm = w.tree.root()->add_new_child<tv::MultiplayerManager>();
    mm->start({"--tv-test"});
    auto* scene = w.tree.root()->add_new_child<eng::Node>("Planet");
    auto pump = [&](const std::function<bool()>& done, double seconds = 10.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            w.tree.advance(0.005);
            server.read_pipes();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    bool joined = false;
    mm->join_result.connect([&](bool ok, std::string) { joined = ok; });
    ASSERT_TRUE(mm->join_ip("127.0.0.1", port));
    ASSERT_TRUE(pump([&] { return joined; }));
    EXPECT_TRUE(mm->shared_world && w.gm->shared_world);
    mm->attach_world(scene);  // ready: the server answers with its (empty) list

    const int64_t quartz = w.inv->count("quartz");
    w.placer->start(w.building("laboratoire"));
    w.tree.advance(1.0 / 60.0);
    ASSERT_TRUE(w.placer->confirm());
    EXPECT_EQ(w.toasts.back().text, "Laboratoire : envoyé au serveur…");
    ASSERT_TRUE(pump([&] { return eng::as_list(w.gm->buildings).size() == 1; }));
    EXPECT_EQ(eng::get_string(eng::as_list(w.gm->buildings)[0], "by"), "Invité");
    EXPECT_EQ(w.inv->count("quartz"), quartz - 6);

    // The same spot again: the server refuses, the cost comes back.
    w.placer->start(w.building("laboratoire"));
    w.tree.advance(1.0 / 60.0);
    w.gm->buildings = eng::Variant::array();  // this client no longer sees the first one: only the server judges
    w.tree.advance(1.0 / 60.0);
    ASSERT_TRUE(w.placer->confirm());
    ASSERT_TRUE(pump([&] { return w.toasts.back().kind == "warning"; }));
    EXPECT_EQ(w.toasts.back().text, "Construction refusée par le serveur : Trop proche d'un autre bâtiment");
    EXPECT_EQ(w.inv->count("quartz"), quartz - 6);
    mm->leave();
    EXPECT_FALSE(w.gm->shared_world);
}

}  // namespace
}  // namespace nettest
