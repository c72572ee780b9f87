// Ship records and ghost ships of a shared world: the server keeps one checked record per
// verified client and broadcasts them all; a client turns the broadcast into ghosts (never its
// own ship), glides them toward their targets and drops those no longer listed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/variant_math.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

using tv::AccessKey;

eng::Variant record(float x, float yaw, bool visible = true, bool flame = false) {
    return eng::Variant::array({eng::Variant::array({x, 0.0, 0.0}), yaw, visible, flame});
}

class GhostShipsTest : public NetTest {};

TEST_F(GhostShipsTest, ServerKeepsCheckedRecordsOfVerifiedClientsAndBroadcastsThemAll) {
    SessionWorld w;
    w.mm->verifier = [](const std::string& token) -> eng::Variant { return {{"username", "Invité-" + token}}; };
    ASSERT_TRUE(w.mm->host_dedicated("Test", w.port, 8, 0, ""));
    w.mm->attach_world(w.scene);
    ScriptedPeer* stranger = w.connect_peer();
    ScriptedPeer* a = w.verified_peer("a");
    ASSERT_TRUE(stranger && a);
    stranger->call("_srv_ship", record(5.0f, 0.0f));  // not verified: never kept
    a->call("_srv_ship", record(1e9f, 0.0f));         // outside the world: dropped
    w.settle(0.1);
    EXPECT_TRUE(w.mm->ships.empty());
    EXPECT_EQ(a->count("_cli_ships"), 0);  // no record, no broadcast

    a->call("_srv_ship", record(12.0f, 7.0f, false, true), 1, eng::Transfer::UnreliableOrdered);
    ASSERT_TRUE(w.pump([&] { return a->count("_cli_ships") > 0; }));
    const eng::Variant sent = a->last("_cli_ships")[0];
    ASSERT_EQ(sent.size(), 1u);
    const eng::Variant& mine = sent[std::to_string(a->id())];
    EXPECT_EQ(mine[0], eng::Variant::array({12.0, 0.0, 0.0}));
    EXPECT_NEAR(mine[1].get<double>(), 7.0 - 2 * M_PI, 1e-5);  // yaw kept within a turn
    EXPECT_EQ(mine[2], false);
    EXPECT_EQ(mine[3], true);

    // Five broadcasts a second while a record is held.
    const int before = a->count("_cli_ships");
    for (int i = 0; i < 200; ++i) {  // one second of the server's frames
        w.tree.advance(0.005);
        a->mp.poll();
    }
    for (int i = 0; i < 50; ++i) {
        a->mp.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NEAR(a->count("_cli_ships") - before, 5, 1);

    w.peers.erase(w.peers.begin() + 1);  // a's link closes
    ASSERT_TRUE(w.pump([&] { return w.mm->ships.empty(); }));
}

class GhostClient : public ::testing::Test {
protected:
    void SetUp() override {
        mm->attach_world(scene);
        mm->shared_world = true;
    }
    eng::Node3D* ghost(const std::string& name) {
        return dynamic_cast<eng::Node3D*>(scene->get_node("MPRoot/ShipGhosts/" + name));
    }
    int ghost_count() { return scene->get_node("MPRoot/ShipGhosts")->child_count(); }

    eng::SceneTree tree;
    tv::MultiplayerManager* mm = tree.root()->add_new_child<tv::MultiplayerManager>();
    eng::Node* scene = tree.root()->add_new_child<eng::Node>("Planet");
};

TEST_F(GhostClient, BroadcastsBecomeGhostsThatGlideTheShortWayAndLeaveWhenUnlisted) {
    // Outside a running session this program counts as peer 1: its own record is never a ghost.
    AccessKey::_cli_ships(*mm, eng::Variant{{"1", record(0, 0)}, {"2", record(10, 3.0f)}, {"3", record(-4, 0, false, true)}});
    ASSERT_EQ(ghost_count(), 2);
    ASSERT_TRUE(ghost("2") && ghost("3"));
    EXPECT_EQ(ghost("2")->position(), eng::Vec3(10, 0, 0));
    EXPECT_FALSE(ghost("3")->visible());

    AccessKey::_cli_ships(*mm, eng::Variant{{"2", record(20, -3.0f)}, {"3", record(-4, 0)}});
    AccessKey::_step_ghosts(*mm, 0.05);  // k = 0.4
    EXPECT_NEAR(ghost("2")->position().x, 14.0f, 1e-4);
    // From 3.0 to -3.0 the short way crosses half a turn: 0.283 rad, not 6 rad back.
    const float short_way = std::remainder(-3.0f - 3.0f, eng::TAU);
    EXPECT_NEAR(std::remainder(ghost("2")->rotation().y - (3.0f + 0.4f * short_way), eng::TAU), 0.0f, 1e-4);
    EXPECT_TRUE(ghost("3")->visible());
    AccessKey::_step_ghosts(*mm, 1.0);  // k is clamped to 1: the ghost is there
    EXPECT_NEAR(ghost("2")->position().x, 20.0f, 1e-4);

    AccessKey::_cli_ships(*mm, eng::Variant{{"2", record(20, 0)}});
    EXPECT_EQ(ghost_count(), 1);
    EXPECT_EQ(ghost("3"), nullptr);
}

TEST_F(GhostClient, MalformedOrOversizedBroadcastsChangeNothing) {
    AccessKey::_cli_ships(*mm, eng::Variant{{"2", record(10, 0)}});
    eng::Variant crowd = eng::Variant::object();
    for (int i = 2; i < 2 + tv::MultiplayerManager::MAX_GHOSTS + 1; ++i) crowd[std::to_string(i)] = record(0, 0);
    const eng::Variant bad[] = {
        eng::Variant{{"abc", record(1, 0)}},
        eng::Variant{{"0", record(1, 0)}},
        eng::Variant{{"2", eng::Variant::array({eng::Variant::array({1.0, 0.0}), 0.0, true, false})}},
        eng::Variant{{"2", record(1, 0)}, {"4", eng::Variant::array({eng::Variant::array({1e7, 0.0, 0.0}), 0.0, true, false})}},
        eng::Variant{{"2", eng::Variant::array({eng::Variant::array({1.0, 0.0, 0.0}), "nord", true, false})}},
        crowd,
    };
    for (const eng::Variant& d : bad) {
        AccessKey::_cli_ships(*mm, d);
        EXPECT_EQ(ghost_count(), 1) << d.dump();
        EXPECT_EQ(ghost("2")->position(), eng::Vec3(10, 0, 0)) << d.dump();
    }
    mm->shared_world = false;  // outside a shared world nothing is applied
    AccessKey::_cli_ships(*mm, eng::Variant{{"5", record(1, 0)}});
    EXPECT_EQ(ghost("5"), nullptr);
}

}  // namespace
}  // namespace nettest
