/*
 * Covers how a species turns into a creature and how that creature behaves. The first tests call
 * the static rules for mode, family and colours without a scene. The others spawn on a planet
 * scene and drive time in one of two ways: advance() runs the scene with its own player and clock,
 * while clearing auto_ and calling think() passes the step, the player's position and the night
 * flag by hand. Private state is read or preset through AccessKey to reach a situation without
 * waiting for it.
 */
#include "game/creatures/creature.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/format.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/creatures/creature_body.h"
#include "game/diagnostics/access_key.h"
#include "game/world/terrain.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using tv::Creature;
using tvtest::species;

TEST(CreatureKinds, ModeAndFamilyFollowTheSpecies) {
    struct Case { std::string asset, rarity; Creature::Mode mode; std::string family; };
    const Case cases[] = {
        {"proc://jellyfish", "legendary", Creature::Mode::PEACEFUL, "floater"},
        {"proc://glider", "common", Creature::Mode::SKITTISH, "crawler"},
        {"proc://watcher", "common", Creature::Mode::HOSTILE, "stalker"},
        {"proc://other", "common", Creature::Mode::PEACEFUL, ""},
        {"", "uncommon", Creature::Mode::SKITTISH, ""},
        {"", "rare", Creature::Mode::HOSTILE, ""},
        {"", "legendary", Creature::Mode::HOSTILE, ""},
    };
    // The order matters: the hash of the code modulo 4 is used as an index into this list, so a
    // reordered list gives existing species another body.
    const std::vector<std::string> families = {"grazer", "crawler", "stalker", "floater"};
    for (const Case& c : cases) {
        auto s = species("FAU-0777", c.asset, c.rarity);
        EXPECT_EQ(Creature::mode_of(*s), c.mode) << c.asset << " " << c.rarity;
        std::string expected = c.family.empty() ? families[size_t(tv::CreatureBody::hash_of("FAU-0777") % 4)] : c.family;
        EXPECT_EQ(Creature::family_of(*s), expected) << c.asset;
    }
}

TEST(CreatureKinds, SkinHueStaysInTheCyanToVioletRange) {
    for (const char* code : {"FAU-0001", "FAU-0002", "FAU-0003", "FAU-1234", "X"}) {
        for (bool hostile : {false, true}) {
            eng::Color skin = tv::CreatureBody::skin_of(code, hostile);
            EXPECT_GE(skin.h(), 0.5f - 1e-3f) << code;
            EXPECT_LE(skin.h(), 0.797f + 1e-3f) << code;
            EXPECT_NEAR(skin.v(), hostile ? 0.32f : 0.5f, 1e-3f);
            EXPECT_NEAR(skin.s(), 0.35f, 1e-3f);
        }
    }
    // With the same first argument, the second one picks the colour: 0.2 falls on the red side and
    // 0.7 on the orange side.
    EXPECT_EQ(tv::CreatureBody::eye_of(2, 0.2f), (eng::Color{1.0f, 0.18f, 0.1f}));
    EXPECT_EQ(tv::CreatureBody::eye_of(2, 0.7f), (eng::Color{1.0f, 0.5f, 0.08f}));
}

class Creatures : public ::testing::Test, public tvtest::CreatureScene {};

TEST_F(Creatures, AJellyfishFloatsWandersAndStaysScannable) {
    Creature* c = spawn(species("FAU-0901", "proc://jellyfish"), 20.0f, 0.0f, "jelly");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mode, Creature::Mode::PEACEFUL);
    EXPECT_EQ(c->family, "floater");
    EXPECT_TRUE(last_object->creature);
    EXPECT_FALSE(last_object->model->visible());
    // From here only the think() calls below move it, 6 s in all.
    c->auto_ = false;
    const eng::Vec3 start = c->obj->global_position();
    for (int i = 0; i < 60; ++i) c->think(0.1, player_at(), false);
    const eng::Vec3 end = c->obj->global_position();
    EXPECT_GT(flat_distance(start, end), 0.3f);
    // Over a lake the height is measured from the water's surface, not from the bed.
    const float ground = std::max(world->height_at(end.x, end.z), tv::Terrain::LAKE_LEVEL);
    EXPECT_NEAR(end.y - ground, Creature::FLOAT_HEIGHT, Creature::FLOAT_BOB + 0.01f);
    EXPECT_TRUE(last_object->is_in_group("scannable"));
    EXPECT_EQ(last_object->data->code, "FAU-0901");
}

TEST_F(Creatures, AGliderFleesANearPlayer) {
    Creature* c = spawn(species("FAU-0902", "proc://glider"), 4.0f, 0.0f, "glider");
    ASSERT_NE(c, nullptr);
    const float before = distance_to_player(*c);
    // It starts 4 m away, so it has to gain at least 2 m per second on average to pass.
    advance(1.5);
    EXPECT_TRUE(c->fleeing);
    EXPECT_GT(distance_to_player(*c), before + 3.0f);
}

TEST_F(Creatures, AWatcherHuntsOnlyAtNight) {
    Creature* c = spawn(species("FAU-0903", "proc://watcher"), 10.0f, 0.0f, "watcher");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(tv::AccessKey::_pivot(*c)->find_child("Glow", false) != nullptr, true);
    set_night(false);
    advance(8.0);
    EXPECT_FALSE(c->chasing);
    EXPECT_DOUBLE_EQ(manager().health, tv::CreatureManager::MAX_HEALTH);
    EXPECT_TRUE(manager().threats().empty());

    // It may have wandered during the 8 s of daylight, so it goes back to 10 m to give the night
    // the same starting distance.
    c->obj->set_global_position(world->ground(player_at().x + 10.0f, player_at().z));
    set_night(true);
    advance(8.0);
    EXPECT_LT(distance_to_player(*c), 3.0f);
    EXPECT_LT(manager().health, tv::CreatureManager::MAX_HEALTH);
    auto threats = manager().threats();
    EXPECT_NE(std::find(threats.begin(), threats.end(), c), threats.end());
}

TEST_F(Creatures, APulseDrivesAHunterOffAndKeepsItCalm) {
    Creature* c = spawn(species("FAU-0903", "proc://watcher"), 6.0f, 0.0f, "watcher");
    ASSERT_NE(c, nullptr);
    c->auto_ = false;
    const eng::Vec3 player = player_at();
    // Half a second of night at 6 m is enough to start a chase; without one the pulse would have
    // no hunter to drive off.
    for (int i = 0; i < 5; ++i) c->think(0.1, player, true);
    ASSERT_TRUE(c->chasing);
    const float before = distance_to_player(*c);
    ASSERT_TRUE(scanner().pulse());
    EXPECT_DOUBLE_EQ(c->repel_t, 4.0);
    EXPECT_DOUBLE_EQ(c->calm_t, 8.0);
    double t = 0.0;
    // Adding 0.1 repeatedly drifts by tiny amounts, and the 1e-9 keeps the count at exactly 20
    // steps. The same t carries on in the next loop, so it measures the time since the pulse.
    for (; t < 2.0 - 1e-9; t += 0.1) c->think(0.1, player, true);
    EXPECT_GT(distance_to_player(*c), before + 3.0f);
    // Bring it back within sight: it stays calm until 4 s after the drive-off ends.
    c->obj->set_global_position(world->ground(player.x + 6.0f, player.z));
    bool chased = false;
    // Stopping half a step early makes the last step start at about 7.9 s, so exactly 8 s of
    // thinking have passed since the pulse, as much as calm_t was given.
    for (; t < 8.0 - 0.05; t += 0.1) {
        c->think(0.1, player, true);
        chased = chased || c->chasing;
    }
    EXPECT_FALSE(chased);
    // The calm has just run out; three steps leave room for rounding and for the hunter to notice
    // the player again.
    for (int i = 0; i < 3; ++i) c->think(0.1, player, true);
    EXPECT_TRUE(c->chasing);
}

TEST_F(Creatures, AWalkerStopsAtTheShoreAndTurnsHome) {
    // A dry spot with a lake 10 m away along +x, within the wander box.
    const auto* t = world->terrain.get();
    eng::Vec3 dry(0.0f), wet(0.0f);
    bool found = false;
    for (float x = -600.0f; x <= 600.0f && !found; x += 4.0f)
        for (float z = -600.0f; z <= 600.0f && !found; z += 4.0f) {
            // The far end must lie at least 0.3 below the lake's surface, so that walking there
            // surely means entering water.
            if (t->height_at(x, z) < 0.0f || t->height_at(x + 10.0f, z) > tv::Terrain::LAKE_LEVEL - 0.3f) continue;
            dry = {x, t->height_at(x, z), z};
            wet = {x + 10.0f, 0.0f, z};
            found = true;
        }
    if (!found) GTEST_SKIP() << "no lake shore on this planet";
    // A rare species without an asset would be hostile with a family taken from its hash. Mode and
    // family are overwritten below so that a peaceful walker is tested whatever the code gives.
    auto obj = world->spawn(species("FAU-0904", "", "rare"), dry, "shore");
    Creature* c = manager().try_attach(*obj);
    ASSERT_NE(c, nullptr);
    c->auto_ = false;
    c->mode = Creature::Mode::PEACEFUL;
    c->family = "grazer";
    // Aiming straight into the water with no pause left makes it set off at once instead of
    // choosing a target of its own.
    tv::AccessKey::_target(*c) = wet;
    tv::AccessKey::_pause(*c) = 0.0;
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
        // The player is passed as 500 m away, so that nothing but the shore turns the walker
        // round.
        c->think(0.1, dry + eng::Vec3(500.0f, 0.0f, 0.0f), false);
        const eng::Vec3 p = obj->global_position();
        EXPECT_GE(t->height_at(p.x, p.z), tv::Terrain::LAKE_LEVEL + Creature::SHORE_MARGIN);
        // Giving up shows as the target being replaced by the object's home. The height check
        // above holds on each step, including the one where it turns.
        refused = tv::AccessKey::_target(*c) == obj->home;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(c->moving);
    const float left = flat_distance(obj->global_position(), dry);
    // One more step must bring it closer to the dry spot, which shows that it really walks to the
    // new target and does not just stay stopped.
    c->think(0.1, dry + eng::Vec3(500.0f, 0.0f, 0.0f), false);
    EXPECT_LT(flat_distance(obj->global_position(), dry), left);
}

TEST_F(Creatures, AGrazerLowersItsHeadWhileItPausesAndSwingsItsLegsWhileWalking) {
    std::string code;
    // Without an asset the family comes from the hash, so codes are tried from FAU-0100 upwards
    // until one gives a grazer. The loop has no other end.
    for (int i = 0; code.empty(); ++i) {
        std::string c = eng::format("FAU-%04d", 100 + i);
        if (Creature::family_of(*species(c, "")) == "grazer") code = c;
    }
    Creature* c = spawn(species(code, ""), 40.0f, 0.0f, "grazer");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(tv::AccessKey::_legs(*c).size(), 4u);
    c->auto_ = false;
    // Standing on its own target with 5 s of pause, it remains at rest during the 2 s that follow,
    // long enough for the body to ease down to the grazing pitch.
    tv::AccessKey::_target(*c) = c->obj->global_position();
    tv::AccessKey::_pause(*c) = 5.0;
    for (int i = 0; i < 20; ++i) c->think(0.1, player_at(), false);
    EXPECT_FALSE(c->moving);
    EXPECT_NEAR(tv::AccessKey::_body(*c)->rotation().x, Creature::GRAZE_PITCH, 0.01f);
    for (auto* leg : tv::AccessKey::_legs(*c)) EXPECT_FLOAT_EQ(leg->rotation().x, 0.0f);
    // Whatever is left of the pause must not hold it back once the target is elsewhere.
    tv::AccessKey::_target(*c) = c->obj->global_position() + eng::Vec3(0.0f, 0.0f, 10.0f);
    bool opposed = false;
    for (int i = 0; i < 20; ++i) {
        c->think(0.05, player_at(), false);
        const auto& legs = tv::AccessKey::_legs(*c);
        // A negative product means the two legs point opposite ways. Each step is sampled because
        // the swing passes through zero, where a single reading would prove nothing.
        opposed = opposed || legs[0]->rotation().x * legs[1]->rotation().x < -0.01f;
    }
    EXPECT_TRUE(c->moving);
    EXPECT_TRUE(opposed);  // a pair swings in opposition
    EXPECT_LT(tv::AccessKey::_body(*c)->rotation().x, Creature::GRAZE_PITCH * 0.5f);
}

TEST_F(Creatures, FarCreaturesFreezeHiddenButStayScannable) {
    Creature* c = spawn(species("FAU-0901", "proc://jellyfish"), 95.0f, 0.0f, "far");
    ASSERT_NE(c, nullptr);
    const eng::Vec3 start = c->obj->global_position();
    advance(2.0);
    EXPECT_EQ(c->obj->global_position(), start);
    EXPECT_FALSE(tv::AccessKey::_pivot(*c)->visible());
    EXPECT_TRUE(last_object->is_in_group("scannable"));
    // The scan marker must still work on an object whose creature is frozen and hidden.
    last_object->ping();
    EXPECT_GT(tv::AccessKey::_marker_left(*last_object), 0.0);
}

TEST_F(Creatures, OnePlaceAlwaysHoldsTheSameIndividualAndSpeciesShareMeshes) {
    auto watcher = species("FAU-0903", "proc://watcher");
    Creature* a = spawn(watcher, 30.0f, 0.0f, "same");
    // Same species, place and id as the first: individual traits must come from these and not from
    // a shared random sequence, which would have moved on between the two spawns.
    Creature* b = spawn(watcher, 30.0f, 0.0f, "same");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(tv::AccessKey::_eye(*a), tv::AccessKey::_eye(*b));
    auto mesh_of = [](Creature* c) {
        return static_cast<eng::MeshInstance3D*>(tv::AccessKey::_body(*c)->find_child("Mesh", false))->mesh;
    };
    EXPECT_EQ(mesh_of(a), mesh_of(b));
    EXPECT_EQ(tv::AccessKey::_legs(*a).size(), 4u);
    // Leg 0 of one is compared with leg 3 of the other, so a single leg mesh has to serve both
    // positions and both creatures.
    EXPECT_EQ(static_cast<eng::MeshInstance3D*>(tv::AccessKey::_legs(*a)[0]->find_child("Mesh", false))->mesh,
              static_cast<eng::MeshInstance3D*>(tv::AccessKey::_legs(*b)[3]->find_child("Mesh", false))->mesh);
    // Stepped in turn with equal input, both must choose the same wander targets, hence the exact
    // comparison at the end.
    for (int i = 0; i < 20; ++i) {
        a->think(0.1, player_at(), false);
        b->think(0.1, player_at(), false);
    }
    EXPECT_EQ(a->obj->global_position(), b->obj->global_position());
}

}  // namespace
