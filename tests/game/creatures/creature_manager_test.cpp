/*
 * Exercises the creature manager at two levels. The health tests step a lone manager by hand
 * through process(), so time passes only as the loops say, and they read results both from its
 * fields and from its signals. The tests on a planet scene spawn creatures 300 m from the player
 * and check the cap, the repelling and the full knock-out with its effects on player, bag and
 * buildings.
 */
#include "game/creatures/creature_manager.h"

#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "game/inventory/inventory_manager.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using tv::Creature;
using tv::CreatureManager;
using tvtest::species;

// The manager alone on a test tree with the exploration services: no planet scene.
class Health : public ::testing::Test {
protected:
    // Has to stay above cm: members are initialised in declaration order, and cm is added to this
    // world's tree.
    tvtest::ExplorationWorld w;
    CreatureManager* cm = w.tree.root()->add_new_child<CreatureManager>();
};

TEST_F(Health, HitsHoldRegenerationBackThenItClimbsToFull) {
    std::vector<double> seen;
    cm->health_changed.connect(cm, [&](double h) { seen.push_back(h); });
    cm->hurt(8.0);
    cm->hurt(8.0);
    EXPECT_DOUBLE_EQ(cm->health, 84.0);
    EXPECT_EQ(seen, (std::vector<double>{92.0, 84.0}));
    // 5.9 s after the last hit nothing has come back yet. The next 21 ticks bring the total to 8
    // s, of which 19 ticks at 1.5 per second are expected to count: 84 + 2.85 = 86.85. The
    // tolerance of 0.16 is just over one tick's gain of 0.15, so rounding may move the start by a
    // tick.
    for (int i = 0; i < 59; ++i) cm->process(0.1);
    EXPECT_DOUBLE_EQ(cm->health, 84.0);
    for (int i = 0; i < 21; ++i) cm->process(0.1);
    EXPECT_NEAR(cm->health, 84.0 + 1.5 * 1.9, 0.16);
    // 20 s at 1.5 per second would give 30, more than the 13 or so still lacking, so this also
    // checks that health is clamped at the maximum.
    for (int i = 0; i < 200; ++i) cm->process(0.1);
    EXPECT_DOUBLE_EQ(cm->health, CreatureManager::MAX_HEALTH);
    const size_t emitted = seen.size();
    cm->process(0.1);
    EXPECT_EQ(seen.size(), emitted);  // nothing more once full
}

TEST_F(Health, AKnockOutTakesAShareOfTheRawResourcesOnly) {
    // The losses fit a share between 34/99 and 35/99, rounded down: 99 loses 34, 10 loses 3, 3
    // loses 1, while 2 and 1 lose nothing. The ten "lingot" stay whole because they are not a raw
    // resource.
    struct Case { std::string id; int64_t count, left; };
    const Case cases[] = {{"corail", 1, 1}, {"fougere", 2, 2}, {"quartz", 3, 2}, {"sel_noir", 10, 7},
                          {"fibre", 99, 65}, {"lingot", 10, 10}};
    for (const Case& c : cases) w.inv->items[c.id] = c.count;
    // Three stacks shrink, yet listeners must hear of it once, not once per resource.
    int changed = 0;
    w.inv->inventory_changed.connect(cm, [&] { ++changed; });
    std::map<std::string, int64_t> signalled;
    cm->knocked_out.connect(cm, [&](std::map<std::string, int64_t> lost) { signalled = lost; });
    auto lost = cm->knock_out();
    for (const Case& c : cases) EXPECT_EQ(w.inv->count(c.id), c.left) << c.id;
    EXPECT_EQ(lost, (std::map<std::string, int64_t>{{"quartz", 1}, {"sel_noir", 3}, {"fibre", 34}}));
    EXPECT_EQ(signalled, lost);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(cm->health, CreatureManager::WAKE_HEALTH);
    EXPECT_EQ(w.toast_count(CreatureManager::KNOCK_OUT_TEXT), 1);
}

TEST_F(Health, NoSceneMeansNoNight) { EXPECT_FALSE(cm->is_night()); }

TEST(CreatureCap, MobilePlatformsKeepFewerCreatures) {
    EXPECT_EQ(CreatureManager::max_active_for(false), 12);
    EXPECT_EQ(CreatureManager::max_active_for(true), 6);
}

class Manager : public ::testing::Test, public tvtest::CreatureScene {
protected:
    // Far from the player: no streamed fauna around, and creatures there stay frozen.
    static constexpr float FAR = 300.0f;
};

TEST_F(Manager, TheCapLeavesFurtherFaunaToItsIdleWander) {
    for (int cap : {12, 6}) {
        manager().max_active = cap;
        auto glider = species("FAU-0902", "proc://glider");
        // On the second pass at least 12 creatures are active already, so this loop adds none: the
        // cap of 6 is then below the count and must still refuse.
        for (int i = 0; manager().active_count() < cap; ++i)
            ASSERT_NE(spawn(glider, FAR, float(i), eng::format("cap%d:%d", cap, i)), nullptr);
        EXPECT_EQ(spawn(glider, FAR, -5.0f, eng::format("over%d", cap)), nullptr);
        // A refused object still exists and keeps its own model on show; only the creature is
        // missing.
        EXPECT_FALSE(last_object->creature);
        EXPECT_EQ(last_object->find_child("Creature", false), nullptr);
        EXPECT_TRUE(last_object->model->visible());
    }
}

TEST_F(Manager, RepelDrivesOffOnlyHostileCreaturesInRange) {
    struct Case { std::string code, asset; float dx; bool repelled; };
    const Case cases[] = {{"FAU-0901", "proc://jellyfish", 0.0f, false},
                          {"FAU-0902", "proc://glider", 3.0f, false},
                          {"FAU-0903", "proc://watcher", 6.0f, true},
                          {"FAU-0903", "proc://watcher", 30.0f, false}};
    std::vector<Creature*> made;
    for (const Case& c : cases) {
        made.push_back(spawn(species(c.code, c.asset), FAR + c.dx, 0.0f, "repel" + std::to_string(made.size())));
        ASSERT_NE(made.back(), nullptr) << c.asset;
    }
    // The first creature marks the centre, so dx is the distance to it: the watcher at 6 m is
    // inside the 18 m radius, the one at 30 m is not.
    const eng::Vec3 origin = made[0]->obj->global_position();
    EXPECT_EQ(manager().repel(origin, 18.0f, 4.0), 1);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->repel_t, cases[i].repelled ? 4.0 : 0.0) << cases[i].asset << " " << cases[i].dx;
        EXPECT_EQ(made[i]->calm_t, cases[i].repelled ? 8.0 : 0.0) << cases[i].asset;
    }
}

TEST_F(Manager, AKnockOutKeepsDiscoveriesAndWakesAtTheShipWhenThereIsOne) {
    for (bool with_ship : {true, false}) {
        SCOPED_TRACE(with_ship ? "with a ship" : "without a ship");
        inv->items["quartz"] = 10;
        dm->register_code("FAU-0001");
        place_building("lab");
        // Taken after placing the lab, since each pass adds one more building.
        const size_t buildings = gm->buildings.size();
        Creature* c = spawn(species("FAU-0903", "proc://watcher"), FAR, 0.0f, with_ship ? "ko1" : "ko2");
        ASSERT_NE(c, nullptr);
        const eng::Vec3 fell = player_at();
        eng::Node3D* ship = nullptr;
        if (with_ship) {
            ship = world->add_new_child<eng::Node3D>("Ship");
            ship->set_global_position(world->ground(fell.x + 40.0f, fell.z + 25.0f));
            world->ship = ship;
        }
        // One blow far above the health left runs the whole knock-out within this call; no frame
        // passes before the checks.
        manager().hurt(1000.0);
        EXPECT_DOUBLE_EQ(manager().health, 50.0);
        EXPECT_EQ(inv->count("quartz"), 7);
        EXPECT_TRUE(dm->is_discovered("FAU-0001"));
        EXPECT_EQ(gm->buildings.size(), buildings);
        // The creature stands 300 m away, so the calm is not limited to those near the player.
        EXPECT_DOUBLE_EQ(c->calm_t, CreatureManager::KNOCK_OUT_CALM);
        if (ship) {
            EXPECT_LT(glm::length(player_at() - ship->global_position()), 8.0f);
            EXPECT_EQ(player().velocity, eng::Vec3(0.0f));
        } else {
            EXPECT_EQ(player_at(), fell);
        }
        if (ship) {
            // The world's pointer is cleared before the ship is queued for deletion, and the
            // player is put back so that the second pass starts from the same spot.
            world->ship = nullptr;
            ship->queue_free();
            player().set_global_position(fell);
        }
        advance(0.1);
    }
}

}  // namespace
