/*
 * Runs a host and clients inside one process and checks that nodes spawned on the host appear,
 * change and vanish on the clients. Both ends use a spawner with the same name and the same
 * factory, so a copy is built from the spawn data alone; later values of its properties travel
 * through the synchroniser that the factory attaches. Spawners are updated by hand with step(), or
 * by SceneTree frames in the last test. Client state lags behind the host's, so the tests wait for
 * it with pump and read the host's own state directly.
 */
#include "engine/net/replication.h"

#include "engine/core/scene_tree.h"
#include "tests/engine/net/session_fixture.h"

using namespace eng;
using nettest::SessionTest;

namespace {

using Kind = MultiplayerSynchronizer::Kind;

// A spawned avatar: spawn data carries its name; position and yaw are synchronised.
struct Avatar : Node {
    std::string who;
    Variant pos = Variant::array({0.0, 0.0, 0.0});
    double yaw = 0;
};

// Returns nullptr unless the data is an object with a string "name"; a spawner then refuses the
// spawn. The getters and setters hold a raw pointer to the avatar, which stays good when the
// unique_ptr is handed over because the object itself does not move.
std::unique_ptr<Node> make_avatar(const Variant& data) {
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) return nullptr;
    auto avatar = std::make_unique<Avatar>();
    avatar->who = data["name"];
    Avatar* raw = avatar.get();
    auto* sync = avatar->add_new_child<MultiplayerSynchronizer>();
    sync->add_property("pos", Kind::Vec3, [raw] { return raw->pos; }, [raw](const Variant& v) { raw->pos = v; });
    sync->add_property("yaw", Kind::Number, [raw] { return Variant(raw->yaw); },
                       [raw](const Variant& v) { raw->yaw = v.get<double>(); });
    return avatar;
}

// Gives nullptr for two or more nodes as well as for none, so waiting on it also catches a node
// that was copied twice.
Avatar* only(MultiplayerSpawner& s) {
    auto nodes = s.spawned_nodes();
    return nodes.size() == 1 ? dynamic_cast<Avatar*>(nodes[0]) : nullptr;
}

class ReplicationTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Four places: two for the clients joined here, the rest for tests that bring in a late
        // joiner.
        ASSERT_TRUE(start_host(4));
        host_spawner = make_spawner(host);
        // The spawner is made in the callback that join runs before connecting, so it is already
        // listening when the host's first packets arrive.
        a = join([&](Multiplayer& mp) { a_spawner = make_spawner(mp); });
        b = join([&](Multiplayer& mp) { b_spawner = make_spawner(mp); });
        ASSERT_TRUE(a && b);
    }
    std::unique_ptr<MultiplayerSpawner> make_spawner(Multiplayer& mp) {
        auto s = std::make_unique<MultiplayerSpawner>("Avatars");
        s->set_multiplayer(&mp);
        s->set_factory(make_avatar);
        return s;
    }
    // One 0.1 s step of every spawner, then the packets.
    void step() {
        for (auto* s : {host_spawner.get(), a_spawner.get(), b_spawner.get()}) s->update(0.1);
        settle(0.05);
    }
    // Owned by the fixture's `clients`, as are later joiners.
    Multiplayer* a = nullptr;
    Multiplayer* b = nullptr;
    // Members of the derived class are destroyed before those of SessionTest, so the spawners go
    // before the Multiplayer objects they point to.
    std::unique_ptr<MultiplayerSpawner> host_spawner, a_spawner, b_spawner;
};

TEST_F(ReplicationTest, SpawnedNodesFollowVisibility) {
    Node* original = host_spawner->spawn(Variant{{"name", "Aline"}});
    ASSERT_TRUE(original);
    ASSERT_TRUE(pump([&] { return only(*a_spawner) && only(*b_spawner); }));
    EXPECT_EQ(only(*a_spawner)->who, "Aline");
    int ida = a->unique_id(), idb = b->unique_id();

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool on_a, on_b;
    };
    // The rows build on one another, so their order matters. A setting for one client outranks the
    // setting for all: b, hidden by name in the first row, stays hidden when all are shown again
    // in the fourth, and needs its own call in the fifth.
    const Change changes[] = {
        {"hidden from b", [&] { host_spawner->set_visible_to(original, idb, false); }, true, false},
        {"hidden from all, b still hidden", [&] { host_spawner->set_visible_to_all(original, false); }, false, false},
        {"shown to a alone", [&] { host_spawner->set_visible_to(original, ida, true); }, true, false},
        {"shown to all again, b overridden", [&] { host_spawner->set_visible_to_all(original, true); }, true, false},
        {"b shown again", [&] { host_spawner->set_visible_to(original, idb, true); }, true, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_TRUE(pump([&] {
            return (a_spawner->spawned_nodes().size() == (c.on_a ? 1u : 0u)) &&
                   (b_spawner->spawned_nodes().size() == (c.on_b ? 1u : 0u));
        }));
        EXPECT_EQ(host_spawner->is_visible_to(original, idb), c.on_b);
    }

    host_spawner->despawn(original);
    EXPECT_TRUE(pump([&] { return a_spawner->spawned_nodes().empty() && b_spawner->spawned_nodes().empty(); }));
    EXPECT_TRUE(host_spawner->spawned_nodes().empty());
}

TEST_F(ReplicationTest, LateJoinerGetsWhatIsVisibleAndPropertiesAreSynchronised) {
    auto* original = dynamic_cast<Avatar*>(host_spawner->spawn(Variant{{"name", "Aline"}}));
    ASSERT_TRUE(original);
    // Neither value is in the spawn data, so the copy can only get them from the synchroniser.
    // They have exact binary forms, which lets the checks compare with == instead of a tolerance.
    original->pos = Variant::array({1.5, 2.0, -3.25});
    original->yaw = 0.75;
    step();
    // Only yaw is waited for; pos is compared straight after, so the two must arrive together.
    ASSERT_TRUE(pump([&] { return only(*a_spawner) && only(*a_spawner)->yaw == 0.75; }));
    EXPECT_EQ(only(*a_spawner)->pos, original->pos);

    std::unique_ptr<MultiplayerSpawner> late_spawner;
    ASSERT_TRUE(join([&](Multiplayer& mp) { late_spawner = make_spawner(mp); }));
    // pump polls the connections but updates no spawner, so the newcomer must receive the node
    // without a further step().
    EXPECT_TRUE(pump([&] { return only(*late_spawner) != nullptr; }));

    // A client never replicates: moving its copy changes nothing elsewhere.
    only(*a_spawner)->yaw = 9;
    // Updates the client's spawner too, giving it the chance to send the changed yaw if it were
    // going to.
    step();
    EXPECT_EQ(original->yaw, 0.75);
}

TEST_F(ReplicationTest, SynchroniserRefusesWrongKindsAndUnknownNames) {
    // No network is involved: the factory's node stands alone and apply is called on its
    // synchroniser directly.
    auto made = make_avatar(Variant{{"name", "x"}});
    auto* avatar = static_cast<Avatar*>(made.get());
    auto* sync = avatar->find_child_of_type<MultiplayerSynchronizer>();
    struct Case {
        Variant values;
        bool accepted;
    };
    const Case cases[] = {
        {Variant{{"pos", {1, 2, 3}}, {"yaw", 0.5}}, true},
        {Variant{{"pos", "far away"}}, false},
        {Variant{{"pos", {1, 2}}}, false},
        {Variant{{"yaw", true}}, false},
        {Variant{{"hp", 100}}, false},
        {Variant::array({1, 2}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.dump());
        EXPECT_EQ(sync->apply(c.values), c.accepted);
    }
    // Still the values of the first, accepted case, so the refused ones left the properties alone.
    EXPECT_EQ(avatar->pos, Variant::array({1, 2, 3}));
    EXPECT_EQ(avatar->yaw, 0.5);
}

TEST_F(ReplicationTest, ServerLossRemovesTheCopies) {
    ASSERT_TRUE(host_spawner->spawn(Variant{{"name", "Aline"}}));
    ASSERT_FALSE(host_spawner->spawn(Variant{{"nom", "refused by the factory"}}));
    ASSERT_TRUE(pump([&] { return only(*a_spawner) != nullptr; }));
    // The host sends no despawn here; the client has to drop its copies because the connection
    // ended.
    host.peer().close();
    EXPECT_TRUE(pump([&] { return a_spawner->spawned_nodes().empty(); }));
}

TEST_F(SessionTest, SpawnersInTreesAreDrivenByTheFrames) {
    ASSERT_TRUE(start_host(2));
    SceneTree host_tree, client_tree;
    auto attach = [](SceneTree& tree, Multiplayer& mp) {
        auto* s = tree.root()->add_new_child<MultiplayerSpawner>("Avatars");
        s->set_multiplayer(&mp);
        s->set_factory(make_avatar);
        return s;
    };
    MultiplayerSpawner* on_host = attach(host_tree, host);
    MultiplayerSpawner* on_client = nullptr;
    ASSERT_TRUE(join([&](Multiplayer& mp) { on_client = attach(client_tree, mp); }));
    // pump polls connections only, so the trees are advanced from inside its condition, by 1/60 s
    // a check however little real time has passed.
    auto frame = [&] {
        host_tree.advance(1.0 / 60.0);
        client_tree.advance(1.0 / 60.0);
    };

    auto* avatar = dynamic_cast<Avatar*>(on_host->spawn(Variant{{"name", "Aline"}}));
    ASSERT_TRUE(avatar);
    avatar->yaw = 1.25;
    ASSERT_TRUE(pump([&] {
        frame();
        return only(*on_client) && only(*on_client)->yaw == 1.25;
    }));
    // A Ref turns false once its node is freed, where a raw pointer would dangle and could not be
    // tested.
    Ref<Node> copy = only(*on_client);
    EXPECT_TRUE(copy->is_inside_tree());

    avatar->queue_free();  // freed by other means than despawn: the copies go too
    EXPECT_TRUE(pump([&] {
        frame();
        return !copy;
    }));
    EXPECT_TRUE(on_client->spawned_nodes().empty());
}

}  // namespace
