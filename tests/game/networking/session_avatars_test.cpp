// Avatars over a session: spawned by the host, replicated only to ready peers, hidden for
// oneself and aboard, smoothed toward the replicated position.
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

TEST_F(SessionTest, AvatarsReachOnlyReadyPeers) {
    SessionWorld w;
    ASSERT_TRUE(w.host_on_scene());
    ScriptedPeer* ready = w.verified_peer("lia");
    ScriptedPeer* waiting = w.verified_peer("noe");
    ASSERT_TRUE(ready && waiting);
    // The host's own avatar exists from the attachment on, hidden for the host itself.
    w.settle(0.1);
    tv::SessionAvatar* own = w.mm->avatar(1);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->visible());
    EXPECT_EQ(ready->spawned(), 0);
    ready->call("_srv_ready");
    ASSERT_TRUE(w.pump([&] { return ready->spawned() == 2; }));  // the host and itself
    w.settle(0.3);
    EXPECT_EQ(waiting->spawned(), 0);
    ASSERT_TRUE(w.mm->avatar(ready->id()));
    EXPECT_TRUE(w.mm->avatar(ready->id())->visible());
    // The replicated fields reach the ready peer's copies ten times a second.
    tv::AccessKey::_apply_state(*w.mm, ready->id(), eng::Vec3(10.0f, 2.0f, -4.0f), 1.0f, 3.0f, true);
    EXPECT_EQ(w.mm->avatar(ready->id())->sync_speed, 3.0f);
    // A peer whose link closes loses its avatar everywhere.
    ready->mp.peer().close();
    ASSERT_TRUE(w.pump([&] { return w.mm->avatar(ready->id()) == nullptr; }));
}

TEST_F(SessionTest, AvatarGlidesToTheReplicatedPosition) {
    SessionWorld w;
    ASSERT_TRUE(w.host_on_scene());
    ScriptedPeer* p = w.ready_peer("lia");
    ASSERT_TRUE(p);
    tv::SessionAvatar* a = w.mm->avatar(p->id());
    EXPECT_EQ(a->position(), eng::Vec3(0.0f));  // the origin, as spawned
    a->sync_pos = {10.0f, 0.0f, 0.0f};
    w.tree.advance(0.05);
    // k = clamp(0.05 x 14) = 0.7 of the gap.
    EXPECT_NEAR(a->position().x, 7.0f, 1e-3f);
    w.tree.advance(0.2);
    EXPECT_NEAR(a->position().x, 10.0f, 1e-3f);
    EXPECT_EQ(a->name_label()->text, "Invité-lia");
    EXPECT_TRUE(a->name_label()->no_depth_test);
    EXPECT_FLOAT_EQ(a->name_label()->position().y, 2.2f);
}

TEST_F(SessionTest, BoardingHidesTheAvatarUntilLeaving) {
    SessionWorld w;
    ASSERT_TRUE(w.host_on_scene());
    ScriptedPeer* p = w.ready_peer("lia");
    ASSERT_TRUE(p);
    tv::SessionAvatar* a = w.mm->avatar(p->id());
    w.tree.advance(0.01);
    EXPECT_TRUE(a->visible());
    p->call("_srv_board", eng::Variant::array({true}));
    ASSERT_TRUE(w.pump([&] { return w.ship->is_aboard(p->id()); }));
    w.tree.advance(0.01);
    EXPECT_FALSE(a->visible());
    p->call("_srv_board", eng::Variant::array({false}));
    ASSERT_TRUE(w.pump([&] { return !w.ship->is_aboard(p->id()); }));
    w.tree.advance(0.01);
    EXPECT_TRUE(a->visible());
}

TEST(SessionRules, SpawnDataIsCheckedBeforeAnAvatarIsMade) {
    tv::MultiplayerManager mm;
    struct Case {
        const char* json;
        bool made;
    };
    const Case cases[] = {
        {R"({"id": 2, "name": "Lia", "pos": [1, 2, 3], "look": ""})", true},
        {R"({"id": 2, "name": "Lia", "pos": [1, 2, 3]})", true},
        {R"({"id": 0, "name": "Lia", "pos": [1, 2, 3]})", false},
        {R"({"id": 2, "name": 5, "pos": [1, 2, 3]})", false},
        {R"({"id": 2, "name": "Lia", "pos": [1e9, 2, 3]})", false},
        {R"({"id": 2, "name": "Lia", "pos": [1, 2]})", false},
        {R"({"id": 2, "name": "Lia", "pos": [1, 2, 3], "look": 4})", false},
        {R"([2, "Lia"])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto made = tv::AccessKey::_make_avatar(mm, eng::parse_json(c.json));
        EXPECT_EQ(made != nullptr, c.made);
        if (auto* a = dynamic_cast<tv::SessionAvatar*>(made.get())) {
            EXPECT_EQ(a->peer_id, 2);
            EXPECT_EQ(a->sync_pos, eng::Vec3(1.0f, 2.0f, 3.0f));
        }
    }
}

}  // namespace
}  // namespace nettest

namespace nettest {
namespace {

TEST_F(SessionTest, AvatarsKeepBeingReplicatedWhileTheHostIsPaused) {
    SessionWorld w;
    ASSERT_TRUE(w.host_on_scene());
    ScriptedPeer* p = w.ready_peer("lia");
    ASSERT_TRUE(p);
    w.tree.set_paused(true);
    ASSERT_TRUE(w.pump([&] { return p->spawned() == 2; }));
    const int before = p->synced_values;
    w.settle(0.5);
    EXPECT_GE(p->synced_values - before, 2 * 5 * 3);  // two avatars, five fields, several times
    w.tree.set_paused(false);
}

}  // namespace
}  // namespace nettest
