// The shared world of a dedicated server: its building rules in their order, placements and
// removals announced to every client, and the client's side (solo list set aside and given back,
// duplicates, refusals refunded only for requests it sent), driven through a real hosted session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/math/variant_math.h"
#include "game/player/character_manager.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

constexpr float RADIUS = 3.0f;

// A host keeping a shared world on planet 3, with one building type ("abri", radius 3, two quartz).
class SharedWorld : public SessionWorld {
public:
    SharedWorld() {
        auto b = std::make_unique<tv::BuildingData>();
        b->id = "abri";
        b->display_name = "Abri";
        b->footprint_radius = RADIUS;
        b->cost = {{"quartz", 2}};
        inv->buildings.push_back(std::move(b));
        tv::UpwardHooks::get().claim_contains = &tv::CharacterManager::claim_contains;
    }
    bool host_shared(int max_players = 4) {
        if (!host_on_scene(max_players)) return false;
        mm->shared_world = true;
        mm->dedicated = true;
        mm->world_planet = 3;
        return true;
    }
    ScriptedPeer* player(const std::string& token) {
        ScriptedPeer* p = ready_peer(token);
        return p && pump([&] { return p->count("_cli_buildings") > 0; }) ? p : nullptr;
    }
    std::string place(const eng::Vec3& at, const std::string& who, const std::string& type = "abri") {
        return eng::get_string(mm->server_place(type, at, 0.0f, who), "reason");
    }
};

class SharedWorldTest : public SessionTest {};

TEST_F(SharedWorldTest, BuildingRulesInTheirOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A claim of chunks around (0, 0) for account 7.
    const eng::Variant claim = {{"user_id", 7}, {"name", "Refuge"}, {"chunk_x", 0}, {"chunk_z", 0}, {"size", 3}};
    const tv::CharacterManager::Rect r = tv::CharacterManager::rect_of(claim);
    struct Case {
        const char* what;
        std::function<void(SharedWorld&)> arrange;
        std::string type, who;
        eng::Vec3 at;
        float rot;
        std::string reason;
    };
    auto claims = [claim](SharedWorld& w) {
        w.mm->server_claims = eng::Variant::array({claim});
        w.mm->server_claims_loaded = true;
        w.mm->user_ids = {{"Invité-a", 7}, {"Sans-compte", 0}};
    };
    auto full = [](SharedWorld& w) {
        for (int i = 0; i < tv::MultiplayerManager::MAX_WORLD_BUILDINGS; ++i)
            w.gm->buildings.push_back({{"id", "x"}, {"type", "abri"}, {"pos", eng::Variant::array({i * 100.0, 0, 9000})}});
    };
    auto neighbour = [](SharedWorld& w) { w.place({100, 5, 100}, "Alice"); };
    const std::vector<Case> cases = {
        {"a free spot", [](auto&) {}, "abri", "Alice", {100, 5, 100}, 0, ""},
        {"unknown type before anything", full, "hangar", "Alice", {nan, 0, 0}, 0, "Pièce inconnue"},
        {"not finite", [](auto&) {}, "abri", "Alice", {inf, 0, 0}, 0, "Position invalide"},
        {"rotation not finite", [](auto&) {}, "abri", "Alice", {0, 0, 0}, nan, "Position invalide"},
        {"beyond 50000", [](auto&) {}, "abri", "Alice", {0, 0, -50000.5f}, 0, "Position invalide"},
        {"height unbounded", [](auto&) {}, "abri", "Alice", {0, 90000, 0}, 0, ""},
        {"world full before the claim rule", [&](auto& w) { claims(w); full(w); }, "abri", "x", {0, 0, 0}, 0, "Monde plein"},
        {"claims not loaded: anywhere", [](auto&) {}, "abri", "Bob", {30000, 0, 0}, 0, ""},
        {"inside one's claim", claims, "abri", "Invité-a", {r.x + 1, 0, r.z + 1}, 0, ""},
        {"on its lower edge", claims, "abri", "Invité-a", {r.x, 0, r.z}, 0, ""},
        {"on its upper edge", claims, "abri", "Invité-a", {r.x + r.side, 0, r.z + 1}, 0,
         "Construction réservée à votre zone : Refuge"},
        {"someone else's claim", claims, "abri", "Bob", {r.x + 1, 0, r.z + 1}, 0,
         "Construction réservée à votre zone : aucune base"},
        {"no account id owns nothing", [&](auto& w) {
             claims(w);
             w.mm->server_claims.push_back({{"user_id", 0}, {"name", "Zéro"}, {"chunk_x", 0}, {"chunk_z", 0}});
         }, "abri", "Sans-compte", {r.x + 1, 0, r.z + 1}, 0, "Construction réservée à votre zone : aucune base"},
        {"one radius from another", neighbour, "abri", "Bob", {100 + RADIUS, 5, 100}, 0, "Trop proche d'un autre bâtiment"},
        {"2.2 radii from another", neighbour, "abri", "Bob", {100 + 2.2f * RADIUS + 0.01f, 5, 100}, 0, ""},
        {"7 m above another", neighbour, "abri", "Bob", {100, 12, 100}, 0, ""},
        {"7 m below another", neighbour, "abri", "Bob", {100, -2, 100}, 0, ""},
    };
    for (const Case& c : cases) {
        SharedWorld w;
        c.arrange(w);
        const size_t before = w.gm->buildings.size();
        EXPECT_EQ(w.mm->validate_build(c.type, c.at, c.rot, c.who), c.reason) << c.what;
        const eng::Variant placed = w.mm->server_place(c.type, c.at, c.rot, c.who);
        EXPECT_EQ(placed.value("ok", false), c.reason.empty()) << c.what;
        EXPECT_EQ(w.gm->buildings.size(), before + (c.reason.empty() ? 1 : 0)) << c.what;
    }
}

TEST_F(SharedWorldTest, PlacementsAndRemovalsReachEveryClient) {
    SharedWorld w;
    ASSERT_TRUE(w.host_shared());
    ScriptedPeer* a = w.player("a");
    ScriptedPeer* b = w.player("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->last("_cli_world"), eng::Variant::array({3}));
    // A placement asked by a client carries its roster name; the other client hears it too.
    a->call("_srv_build", eng::Variant::array({"abri", eng::Variant::array({10, 0, 10}), 0.5}));
    ASSERT_TRUE(w.pump([&] { return b->count("_cli_build") > 0 && a->count("_cli_build") > 0; }));
    const eng::Variant entry = b->last("_cli_build")[0];
    EXPECT_EQ(eng::get_string(entry, "by"), "Invité-a");
    EXPECT_EQ(eng::get_int(entry, "planet"), 3);
    // The same spot again is refused to its sender alone, and nothing is added.
    b->call("_srv_build", eng::Variant::array({"abri", eng::Variant::array({11, 0, 10}), 0}));
    ASSERT_TRUE(w.pump([&] { return b->count("_cli_build_refused") > 0; }));
    EXPECT_EQ(b->last("_cli_build_refused"), eng::Variant::array({"abri", "Trop proche d'un autre bâtiment"}));
    EXPECT_EQ(a->count("_cli_build_refused"), 0);
    EXPECT_EQ(w.gm->buildings.size(), 1u);
    // Someone else's building stays; its placer removes it and everybody hears.
    const std::string id = eng::get_string(entry, "id");
    EXPECT_FALSE(w.mm->server_remove(id, "Invité-b"));
    EXPECT_FALSE(w.mm->server_remove("abri_0", "Invité-a"));
    b->call("_srv_remove", eng::Variant::array({id}));
    a->call("_srv_remove", eng::Variant::array({id}));
    ASSERT_TRUE(w.pump([&] { return b->count("_cli_remove") > 0; }));
    EXPECT_EQ(b->last("_cli_remove"), eng::Variant::array({id}));
    EXPECT_TRUE(w.gm->buildings.empty());
    // force removes whoever placed it; a late joiner gets the whole list on readiness.
    const std::string forced = eng::get_string(eng::get_dict(w.mm->server_place("abri", {50, 0, 50}, 0, "Bob"), "entry"), "id");
    w.place({80, 0, 80}, "Bob");
    EXPECT_TRUE(w.mm->server_remove(forced, "", true));
    ScriptedPeer* c = w.player("c");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->last("_cli_buildings")[0].size(), 1u);
    EXPECT_EQ(eng::get_string(c->last("_cli_buildings")[0][0], "by"), "Bob");
}

// What a client removes follows who built it: its account when it has one, else its link. A
// shared name ("Invité" for every guest, "?" for a player without one) gives nobody the right to
// another's buildings, and a player without an account builds like any other.
TEST_F(SharedWorldTest, BuildingsBelongToAccountsOrLinksNotToNames) {
    SharedWorld w;
    ASSERT_TRUE(w.host_shared(5));
    ScriptedPeer* guest = w.player("invite#0");
    ScriptedPeer* other_guest = w.player("invite#0");
    ScriptedPeer* first = w.player("jumeau#21");
    ScriptedPeer* twin = w.player("jumeau#23");
    ASSERT_TRUE(guest && other_guest && first && twin);
    ASSERT_EQ(w.mm->players[guest->id()], w.mm->players[other_guest->id()]);
    ASSERT_EQ(w.mm->players[first->id()], w.mm->players[twin->id()]);
    // Each builds: the guests with no account, the twins under one name.
    std::map<ScriptedPeer*, std::string> built;
    float x = 0;
    for (ScriptedPeer* p : {guest, other_guest, first, twin}) {
        const int before = p->count("_cli_build");
        p->call("_srv_build", eng::Variant::array({"abri", eng::Variant::array({x += 20, 0, 0}), 0}));
        ASSERT_TRUE(w.pump([&] { return p->count("_cli_build") > before || p->count("_cli_build_refused") > 0; }));
        ASSERT_EQ(p->count("_cli_build_refused"), 0) << ::testing::PrintToString(p->last("_cli_build_refused"));
        built[p] = eng::get_string(p->last("_cli_build")[0], "id");
    }
    // Nobody removes the building of another of the same name.
    const std::pair<ScriptedPeer*, ScriptedPeer*> strangers[] = {
        {other_guest, guest}, {guest, other_guest}, {twin, first}, {first, twin}};
    for (const auto& [who, whose] : strangers) who->call("_srv_remove", eng::Variant::array({built[whose]}));
    w.settle(0.3);
    EXPECT_EQ(w.gm->buildings.size(), 4u);
    // Each removes its own.
    for (const auto& [who, id] : built) who->call("_srv_remove", eng::Variant::array({id}));
    ASSERT_TRUE(w.pump([&] { return w.gm->buildings.empty(); }));
}

TEST_F(SharedWorldTest, MalformedAndOutOfPlaceRequestsChangeNothing) {
    SharedWorld w;
    ASSERT_TRUE(w.host_shared());
    ScriptedPeer* a = w.player("a");
    ScriptedPeer* stranger = w.connect_peer();
    ASSERT_TRUE(a && stranger);
    WarningLog log;
    stranger->call("_srv_build", eng::Variant::array({"abri", eng::Variant::array({0, 0, 0}), 0}));
    for (const eng::Variant& bad : {eng::Variant::array({"abri", eng::Variant::array({0, 0}), 0}),
                                    eng::Variant::array({"abri", "0,0,0", 0}), eng::Variant::array({7, eng::Variant::array({0, 0, 0}), 0}),
                                    eng::Variant::array({"abri", eng::Variant::array({0, 0, 0})})})
        a->call("_srv_build", bad);
    a->call("_cli_build", eng::Variant::array({{{"id", "x"}}}));  // a client's forged announcement
    a->call("_srv_build", eng::Variant::array({"hangar", eng::Variant::array({0, 0, 0}), 0}));
    ASSERT_TRUE(w.pump([&] { return a->count("_cli_build_refused") > 0; }));
    EXPECT_EQ(a->last("_cli_build_refused"), eng::Variant::array({"hangar", "Pièce inconnue"}));
    EXPECT_TRUE(w.gm->buildings.empty());
    EXPECT_EQ(stranger->count("_cli_build_refused"), 0);
    EXPECT_GE(log.count("dropped a message"), 2);
}

// The client: a game joined to a scripted host that speaks the server's side.
class SharedClient : public SharedWorld {
public:
    ScriptedPeer* server = nullptr;
    bool join() {
        peers.push_back(std::make_unique<ScriptedPeer>());
        server = peers.back().get();
        server->mp.register_call("_srv_hello", eng::CallAccess::AnyPeer, [this](const eng::Variant&) {
            const int pid = server->mp.remote_sender_id();
            server->call("_cli_world", eng::Variant::array({0}), pid);
            server->call("_cli_welcome", eng::Variant::array({"Monde", eng::Variant{{"1", "Serveur"}, {std::to_string(pid), "Joueur"}}}), pid);
        });
        server->mp.register_call("_srv_build", eng::CallAccess::AnyPeer, [this](const eng::Variant& a) { asked.push_back(a); });
        if (!server->mp.peer().create_host(port, 4, "127.0.0.1")) return false;
        mm->join_ip("127.0.0.1", port);
        return pump([&] { return mm->shared_world && !joins.empty(); });
    }
    int client_id() const { return mm->my_id(); }
    void tell(const std::string& name, const eng::Variant& args) { server->call(name, args, client_id()); }
    eng::Variant entry(const std::string& id, const std::string& by = "Serveur") const {
        return {{"id", id}, {"type", "abri"}, {"pos", eng::Variant::array({1, 2, 3})}, {"rot", 0}, {"planet", 0}, {"by", by}};
    }
    std::vector<eng::Variant> asked;
};

TEST_F(SharedWorldTest, ClientSetsItsSoloWorldAsideAndGetsItBack) {
    SharedClient w;
    w.gm->add_building("abri", {5, 0, 5}, 0);
    ASSERT_TRUE(w.join());
    EXPECT_TRUE(w.gm->shared_world);
    EXPECT_TRUE(w.gm->buildings.empty());
    EXPECT_EQ(eng::get_list(w.gm->to_dict(), "buildings").size(), 1u);  // the save keeps the solo list
    w.tell("_cli_buildings", eng::Variant::array({eng::Variant::array({w.entry("abri_1"), w.entry("abri_2")})}));
    w.tell("_cli_build", eng::Variant::array({w.entry("abri_3")}));
    w.tell("_cli_build", eng::Variant::array({w.entry("abri_3")}));  // twice: listed once
    w.tell("_cli_remove", eng::Variant::array({"abri_1"}));
    ASSERT_TRUE(w.pump([&] { return w.gm->buildings.size() == 2 && eng::get_string(w.gm->buildings[0], "id") == "abri_2"; }));
    w.settle(0.1);
    EXPECT_EQ(w.gm->buildings.size(), 2u);
    // A malformed list changes nothing.
    w.tell("_cli_buildings", eng::Variant::array({eng::Variant::array({w.entry("abri_9"), {{"id", "abri_8"}}})}));
    w.settle(0.2);
    EXPECT_EQ(w.gm->buildings.size(), 2u);
    w.mm->leave();
    EXPECT_FALSE(w.gm->shared_world);
    ASSERT_EQ(w.gm->buildings.size(), 1u);
    EXPECT_EQ(eng::get_string(w.gm->buildings[0], "type"), "abri");
}

TEST_F(SharedWorldTest, ClientIsRefundedOnlyForItsOwnUnansweredRequests) {
    SharedClient w;
    ASSERT_TRUE(w.join());
    w.inv->add("quartz", 2);
    // The placer pays, then the session sends the request.
    ASSERT_TRUE(w.inv->consume({{"quartz", 2}}));
    ASSERT_TRUE(w.mm->request_build("abri", {1, 2, 3}, 0.25f));
    ASSERT_TRUE(w.pump([&] { return !w.asked.empty(); }));
    EXPECT_EQ(w.asked[0][0], "abri");
    w.tell("_cli_build_refused", eng::Variant::array({"abri", "Monde plein"}));
    ASSERT_TRUE(w.pump([&] { return w.inv->count("quartz") == 2; }));
    EXPECT_EQ(w.toasts.back().text, "Construction refusée par le serveur : Monde plein");
    EXPECT_EQ(w.toasts.back().kind, "warning");
    // A second refusal, or one for a type never asked, hands out nothing.
    w.tell("_cli_build_refused", eng::Variant::array({"abri", "Monde plein"}));
    w.tell("_cli_build_refused", eng::Variant::array({"laboratoire", "x"}));
    w.settle(0.2);
    EXPECT_EQ(w.inv->count("quartz"), 2);
    // An accepted request is answered by its announcement: a later refusal refunds nothing.
    ASSERT_TRUE(w.mm->request_build("abri", {1, 2, 3}, 0.0f));
    w.tell("_cli_build", eng::Variant::array({w.entry("abri_7", w.mm->my_name())}));
    w.tell("_cli_build_refused", eng::Variant::array({"abri", "Monde plein"}));
    w.settle(0.2);
    EXPECT_EQ(w.inv->count("quartz"), 2);
}

}  // namespace
}  // namespace nettest
