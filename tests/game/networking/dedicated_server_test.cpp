// A dedicated server: its options, its session (a shared world with no player of its own), its
// own calls to the web service with the server token (heartbeat, claims, verification of
// joiners), and the program itself started with --dedicated, driven by a real client endpoint.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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
    bool host_ded(const std::string& token = SERVER_TOKEN, const std::string& api = service().base(), int planet = 0,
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
    ASSERT_TRUE(w.host_ded(SERVER_TOKEN, service().base(), 1));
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
        ASSERT_TRUE(w.host_ded(SERVER_TOKEN));
        w.settle(0.3);
    }
    EXPECT_TRUE(service_requests().empty());

    DedicatedWorld w;
    ASSERT_TRUE(w.host_ded(SERVER_TOKEN, "http://127.0.0.1:1"));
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
    ASSERT_TRUE(w.host_ded(SERVER_TOKEN, service().base(), 1));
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
    ASSERT_TRUE(w.host_ded(SERVER_TOKEN, service().base(), 0, 12));
    const std::string token = w.player_token();
    std::vector<ScriptedPeer*> joiners;
    set_fault("slow:1", "servers/verify-player", 11);
    // Each greets as it connects, as a game does: links of one address that stay silent are few.
    for (int i = 0; i < 11; ++i) {
        ScriptedPeer* p = w.connect_peer();
        ASSERT_NE(p, nullptr);
        p->hello(token);
        joiners.push_back(p);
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

// A client's readiness is answered once per link: repeats do not send the whole building list
// again. A shared world has no shared ship: boarding and levers change nothing and nobody hears
// of them.
TEST_F(DedicatedTest, ReadinessIsAnsweredOnceAndShipMessagesAreRefused) {
    DedicatedWorld w;
    w.mm->verifier = [](const std::string& token) -> eng::Variant { return {{"username", "Invité-" + token}}; };
    ASSERT_TRUE(w.host_ded(""));
    w.mm->attach_world(w.scene);
    ScriptedPeer* p = w.verified_peer("a");
    ScriptedPeer* other = w.verified_peer("b");
    ASSERT_TRUE(p && other);
    for (int i = 0; i < 20; ++i) p->call("_srv_ready");
    ASSERT_TRUE(w.pump([&] { return p->count("_cli_buildings") > 0; }));
    w.settle(0.3);
    EXPECT_EQ(p->count("_cli_buildings"), 1);

    const int heard = other->count("_cli_chat");
    const std::pair<std::string, eng::Variant> crew[] = {
        {"_srv_board", eng::Variant::array({true})},
        {"_srv_lever", eng::Variant::array({"thrust", 1.0})},
        {"_srv_cancel", eng::Variant::array()},
    };
    for (const auto& [name, args] : crew) p->call(name, args);
    w.settle(0.5);
    EXPECT_FALSE(w.mm->is_aboard(p->id()));
    EXPECT_EQ(other->count("_cli_chat"), heard);
    EXPECT_EQ(other->count("_cli_ship_state") + p->count("_cli_ship_state") + other->count("_cli_flash"), 0);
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
    // The token cut at its second "=", then one from the environment that the service refuses:
    // either way the heartbeat shows what the service answered, and the token is never shown.
    struct TokenCase {
        std::vector<std::string> args, env;
        std::string secret, heartbeat;
        int cut_warnings;
    };
    const TokenCase token_cases[] = {
        {{"--token=" + std::string(SERVER_TOKEN) + "=remplissage"}, {}, SERVER_TOKEN, "HTTP 200", 2},
        {{}, {"TV_SERVER_TOKEN=faux-jeton"}, "faux-jeton", "HTTP 401", 1},
    };
    for (const TokenCase& c : token_cases) {
        const int port = free_udp_port();
        std::vector<std::string> args = {"--port=" + std::to_string(port), "--name=Mon=Monde", "--api=" + service().base()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess server(args, c.env);
        ASSERT_TRUE(server.wait_line("[serveur] heartbeat -> " + c.heartbeat + " (0 joueur(s))", 30.0))
            << ::testing::PrintToString(server.lines) << ::testing::PrintToString(server.errors);
        EXPECT_TRUE(server.has_line("[serveur] « Mon » démarré : UDP " + std::to_string(port)));
        EXPECT_FALSE(server.has_line("SANS jeton"));
        kill(server.pid, SIGINT);
        EXPECT_EQ(server.wait_exit(10.0), 0);
        int cut_warnings = 0;
        for (const auto* lines : {&server.lines, &server.errors})
            for (const std::string& l : *lines) {
                EXPECT_EQ(l.find(c.secret), std::string::npos) << l;
                cut_warnings += l.find("coupée") != std::string::npos ? 1 : 0;
            }
        EXPECT_EQ(cut_warnings, c.cut_warnings);  // --name= and, when given, --token=
    }
}

// --max= is clamped to 1..16 and the start shows the value used; a server whose every player
// slot is taken tells a joiner so at once.
TEST_F(DedicatedTest, PlayerLimitIsClampedShownAndAFullServerSaysSo) {
    struct Case {
        std::string max;
        int used;
        std::string note;
    };
    const Case cases[] = {{"40", 16, " (--max=40 ramené à 1..16)"}, {"0", 1, " (--max=0 ramené à 1..16)"},
                          {"-3", 1, " (--max=-3 ramené à 1..16)"},  {"2", 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("--max=" + c.max);
        const int port = free_udp_port();
        ServerProcess server({"--port=" + std::to_string(port), "--max=" + c.max, "--tv-mp-probe"});
        ASSERT_TRUE(server.wait_line("[serveur] joueurs au plus : ", 30.0)) << ::testing::PrintToString(server.errors);
        EXPECT_TRUE(server.has_line("[serveur] joueurs au plus : " + std::to_string(c.used) + c.note))
            << ::testing::PrintToString(server.lines);
        if (c.used > 2) continue;
        std::vector<std::unique_ptr<ScriptedPeer>> joiners;
        auto poll = [&] {
            for (auto& j : joiners) j->mp.poll();
        };
        for (int i = 0; i <= c.used; ++i) {
            joiners.push_back(std::make_unique<ScriptedPeer>());
            ScriptedPeer* j = joiners.back().get();
            ASSERT_TRUE(j->connect(port) && server.until([&] { return j->connected(); }, 10.0, poll));
            j->hello("x");
            ASSERT_TRUE(server.until([&] { return j->count("_cli_welcome") + j->count("_cli_reject") > 0; }, 10.0, poll));
        }
        for (int i = 0; i < c.used; ++i) EXPECT_EQ(joiners[size_t(i)]->count("_cli_welcome"), 1) << i;
        EXPECT_EQ(joiners.back()->last("_cli_reject"), eng::Variant::array({"Serveur complet"}));
    }
}

// Datagrams that are no protocol at all, straight to the server's port.
void send_noise(int port, int count) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes.assign(size_t(1 + (i * 7919) % 1400), char(i * 31));
        if (i % 50 == 0) bytes.assign(60000, '\xff');
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(fd);
}

// Hostile clients against the program itself, while an honest player plays on: malformed and
// oversize messages, huge values, a client speaking for the host, forged console text, a
// stranger that never greets, noise on the port and a flood. The flooder and the sender of the
// oversize message alone are disconnected, each with one log line; the honest player stays, keeps hearing the ghost-ship broadcasts, and is the
// only one whose ship record the server keeps.
TEST_F(DedicatedTest, HostileClientsLeaveARunningServerServingAnHonestPlayer) {
    const int port = free_udp_port();
    ServerProcess server({"--port=" + std::to_string(port), "--tv-mp-probe"});
    ASSERT_TRUE(server.wait_line("démarré", 30.0)) << ::testing::PrintToString(server.errors);
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    auto play = [&, next = std::chrono::steady_clock::now()]() mutable {
        for (auto& p : peers) p->mp.poll();
        if (peers.empty() || std::chrono::steady_clock::now() < next) return;
        next += std::chrono::milliseconds(100);
        ScriptedPeer& honest = *peers.front();
        honest.call("_srv_state", eng::parse_json("[[12, 2, 5], 0.5, 3.0, false]"), 1, eng::Transfer::UnreliableOrdered);
        honest.call("_srv_ship", eng::parse_json("[[18, 1, 5], 0.5, true, false]"), 1, eng::Transfer::UnreliableOrdered);
    };
    auto join = [&](bool greet) -> ScriptedPeer* {
        peers.push_back(std::make_unique<ScriptedPeer>());
        ScriptedPeer* p = peers.back().get();
        if (!p->connect(port) || !server.until([&] { return p->connected(); }, 10.0, play)) return nullptr;
        if (!greet) return p;
        p->hello("x");
        return server.until([&] { return p->count("_cli_welcome") > 0; }, 10.0, play) ? p : nullptr;
    };
    ScriptedPeer* honest = join(true);
    ScriptedPeer* bad = join(true);
    ScriptedPeer* flooder = join(true);
    ScriptedPeer* stranger = join(false);
    ASSERT_TRUE(honest && bad && flooder && stranger);
    honest->call("_srv_ready");
    ASSERT_TRUE(server.until([&] { return honest->count("_cli_ships") > 0; }, 10.0, play));
    const int flooder_id = flooder->id();

    const std::string forged = "salut\n[serveur] joueurs : pirate\x1b[2J";
    const std::pair<ScriptedPeer*, std::string> hostile[] = {
        {bad, R"(["_srv_state", ["ici", 1, 2, true]])"},
        {bad, R"(["_srv_state", [[1, 2, 3], 1]])"},
        {bad, R"(["_srv_build", [5, "x", null]])"},
        {bad, R"(["_srv_rien", [1]])"},
        {bad, R"(["_srv_state", [[1e300, -1e300, 1e300], 1e300, 1e300, false]])"},
        {bad, R"(["_srv_ship", [[1e30, 0, 0], 0, true, true]])"},
        {bad, R"(["_srv_build", ["laboratoire", [1e300, 0, 1e300], 1e300]])"},
        {bad, R"(["_cli_chat", ["Système", "faux"]])"},
        {bad, R"(["_sync_roster", [{"1": "pirate"}]])"},
        {bad, R"(["_cli_build", [{"id": "x"}]])"},
        {bad, R"(["_srv_hello", ["encore", "1"]])"},
        {bad, eng::to_json(eng::Variant::array({"_srv_chat", eng::Variant::array({forged})}))},
        {stranger, R"(["_srv_state", [[7, 0, 7], 0, 1, false]])"},
        {stranger, R"(["_srv_ship", [[7, 0, 7], 0, true, false]])"},
        {stranger, R"(["_srv_chat", ["intrus"]])"},
        {stranger, R"(["_srv_build", ["laboratoire", [9, 0, 9], 0]])"},
        {stranger, R"(["_srv_ready", []])"},
    };
    for (const auto& [from, call] : hostile) {
        const eng::Variant c = eng::parse_json(call);
        from->call(c[0].get<std::string>(), c[1]);
    }
    send_noise(port, 400);
    // Past the clients' packet size: refused at its first fragment, and its sender's link closed
    // at once with a line naming it, instead of stalling behind it until it times out.
    ASSERT_TRUE(server.wait_line("[chat] Invité : salut", 10.0, play));
    const int bad_id = bad->id();
    bad->call("_srv_chat", eng::Variant::array({std::string(10000, 'a')}));
    ASSERT_TRUE(server.until([&] { return !bad->connected(); }, 3.0, play));
    // The flood: two thousand messages a second for over four seconds.
    const auto flood_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
    const int ships_before = honest->count("_cli_ships");
    server.until([&] {
        for (int i = 0; i < 20 && flooder->connected(); ++i)
            flooder->call("_srv_chat", eng::Variant::array({"déluge"}), 1, eng::Transfer::UnreliableOrdered);
        return std::chrono::steady_clock::now() >= flood_end;
    }, 10.0, play);
    const int ships_during_flood = honest->count("_cli_ships") - ships_before;
    honest->call("_srv_chat", eng::Variant::array({"toujours là"}));
    ASSERT_TRUE(server.wait_line("[chat] Invité : toujours là", 10.0, play));

    EXPECT_TRUE(honest->connected());
    EXPECT_FALSE(flooder->connected());
    EXPECT_GE(ships_during_flood, 4);  // a broadcast every 0.2 s: the server kept ticking
    int flood_lines = 0;
    for (const std::string& l : server.errors)
        flood_lines += l.find("peer " + std::to_string(flooder_id) + " sent far over its budget") != std::string::npos;
    EXPECT_EQ(flood_lines, 1) << ::testing::PrintToString(server.errors);
    int oversize_lines = 0;
    for (const std::string& l : server.errors)
        oversize_lines += l.find("peer " + std::to_string(bad_id) + " sent a message of") != std::string::npos;
    EXPECT_EQ(oversize_lines, 1) << ::testing::PrintToString(server.errors);
    const eng::Variant ships = honest->last("_cli_ships")[0];
    EXPECT_EQ(ships, eng::Variant({{std::to_string(honest->id()), eng::parse_json("[[18, 1, 5], 0.5, true, false]")}}));
    EXPECT_EQ(honest->count("_cli_build"), 0);
    for (const std::string& l : server.lines) {
        EXPECT_EQ(l.rfind("[serveur] joueurs : pirate", 0), std::string::npos) << l;
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
        EXPECT_EQ(l.find("intrus"), std::string::npos) << l;
        EXPECT_EQ(l.find("faux"), std::string::npos) << l;
        EXPECT_EQ(l.find("aaaaaaaa"), std::string::npos) << l;
    }
    EXPECT_TRUE(server.has_line("[chat] Invité : salut[serveur] joueurs : pirate[2J"));
    auto last_roster = [&] {
        std::string roster;
        for (const std::string& l : server.lines)
            if (l.rfind("[serveur] joueurs : ", 0) == 0) roster = l;
        return roster;
    };
    ASSERT_TRUE(server.until([&] { return last_roster() == "[serveur] joueurs : Invité"; }, 10.0, play))
        << last_roster();
    kill(server.pid, SIGTERM);
    EXPECT_EQ(server.wait_exit(10.0), 0);
}

// A game of this process: the building placer on a stand-in planet, its session service and its
// web service client, stepped in real time while a server in another process answers.
class PlacingGame : public tvtest::PlacerWorld {
public:
    explicit PlacingGame(ServerProcess& server) : _server(server) {
        rich();
        inv->consume({{"quartz", inv->count("quartz") - 30}});  // room in the bag for a refund
        auto client = std::make_unique<tv::NetworkManager>();
        client->base_url = service().base();
        nm = static_cast<tv::NetworkManager*>(tree.root()->add_child(std::move(client)));
        mm = tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start({"--tv-test"});
        scene = tree.root()->add_new_child<eng::Node>("Planet");
        mm->join_result.connect([this](bool ok, std::string) { joined = ok; });
        gm->buildings_changed.connect([this] { ++changes; });
    }
    ~PlacingGame() { mm->leave(); }
    bool pump(const std::function<bool()>& done, double seconds = 10.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            tree.advance(0.005);
            for (ScriptedPeer* p : others) p->mp.poll();
            _server.read_pipes();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool sign_in() {
        nm->login(DEMO_EMAIL, DEMO_PASSWORD);
        return pump([&] { return nm->is_logged_in(); });
    }
    // Joins, then reports the planet scene ready: the server answers with its list.
    bool join(int port) {
        if (!mm->join_ip("127.0.0.1", port) || !pump([&] { return joined; }, 15.0)) return false;
        const int before = changes;
        mm->attach_world(scene);
        return pump([&] { return changes > before; });
    }
    // Places `id` with the player standing at `at`, facing north; false when the request did
    // not leave. The answer comes later.
    bool build_at(const std::string& id, const eng::Vec3& at) {
        _asked_at = toasts.size();
        host.player = at;
        placer->start(building(id));
        tree.advance(1.0 / 60.0);
        return placer->confirm() && toasts.back().text == building(id).display_name + " : envoyé au serveur…";
    }
    // Waits for a message shown since the last placement.
    bool told(const std::string& text) {
        return pump([&] {
            return std::any_of(toasts.begin() + long(_asked_at), toasts.end(), [&](const auto& t) { return t.text == text; });
        });
    }

    tv::NetworkManager* nm = nullptr;
    tv::MultiplayerManager* mm = nullptr;
    eng::Node* scene = nullptr;
    std::vector<ScriptedPeer*> others;  // peers of this test polled along
    bool joined = false;
    int changes = 0;

private:
    ServerProcess& _server;
    size_t _asked_at = 0;
};

// A server with its token announces itself and loads the claims of its planet; a signed-in game
// builds with the placer through it: outside the player's claim the server refuses and the cost
// comes back, inside it accepts, and another player hears the same placement.
TEST_F(DedicatedTest, AServerWithItsTokenJudgesThePlacerByTheClaimsOfItsPlanet) {
    const int port = free_udp_port();
    ServerProcess server({"--port=" + std::to_string(port), "--planet=1", "--api=" + service().base()},
                         {std::string("TV_SERVER_TOKEN=") + SERVER_TOKEN});
    ASSERT_TRUE(server.wait_line("[serveur] « Monde partagé » démarré : UDP " + std::to_string(port) + ", planète 1, v",
                                 30.0))
        << ::testing::PrintToString(server.errors);
    EXPECT_FALSE(server.has_line("SANS jeton"));
    ASSERT_TRUE(server.wait_line("[serveur] heartbeat -> HTTP 200 (0 joueur(s))", 30.0))
        << ::testing::PrintToString(server.lines);
    PlacingGame game(server);
    ASSERT_TRUE(game.pump([] { return count_requests("GET servers/claims?planet=1") == 1; }));
    ASSERT_TRUE(game.sign_in());
    ASSERT_TRUE(game.join(port));
    EXPECT_TRUE(game.mm->shared_world && game.gm->shared_world);
    ASSERT_TRUE(server.wait_line("[serveur] joueurs : demo", 10.0));
    ScriptedPeer other;
    game.others.push_back(&other);
    ASSERT_TRUE(other.connect(port));
    ASSERT_TRUE(game.pump([&] { return other.connected(); }));
    other.hello(eng::get_string(call_service("POST", "auth/token", {{"email", DEMO_EMAIL}, {"password", DEMO_PASSWORD}}),
                                "token"));
    ASSERT_TRUE(game.pump([&] { return other.count("_cli_welcome") > 0; }));
    other.call("_srv_ready");
    ASSERT_TRUE(game.pump([&] { return other.count("_cli_buildings") > 0; }));

    // The stand-in's claim of this account on planet 1: chunks 1..2 by -2..-1, x 64..192, z -128..0.
    const int64_t quartz = game.inv->count("quartz");
    ASSERT_TRUE(game.build_at("laboratoire", {50, 0, 50}));

    EXPECT_EQ(game.inv->count("quartz"), quartz - 6);
    ASSERT_TRUE(game.told("Construction refusée par le serveur : Construction réservée à votre zone : Avant-poste Lumen"));
    EXPECT_EQ(game.inv->count("quartz"), quartz);
    EXPECT_TRUE(game.gm->buildings.empty());

    ASSERT_TRUE(game.build_at("laboratoire", {128, 0, -100}));
    ASSERT_TRUE(game.pump([&] { return game.gm->buildings.size() == 1 && other.count("_cli_build") == 1; }));
    const eng::Variant& entry = game.gm->buildings[0];
    EXPECT_EQ(eng::get_string(entry, "by"), "demo");
    EXPECT_EQ(eng::get_int(entry, "planet"), 1);
    EXPECT_EQ(other.last("_cli_build")[0], entry);
    EXPECT_EQ(game.inv->count("quartz"), quartz - 6);

    // The same spot again: refused by the server alone (this game no longer lists the first one).
    game.gm->buildings = eng::Variant::array();
    ASSERT_TRUE(game.build_at("laboratoire", {128, 0, -100}));
    ASSERT_TRUE(game.told("Construction refusée par le serveur : Trop proche d'un autre bâtiment"));
    EXPECT_EQ(game.inv->count("quartz"), quartz - 6);
    game.mm->leave();
    EXPECT_FALSE(game.gm->shared_world);
    kill(server.pid, SIGTERM);
    EXPECT_EQ(server.wait_exit(10.0), 0);
}

}  // namespace
}  // namespace nettest
