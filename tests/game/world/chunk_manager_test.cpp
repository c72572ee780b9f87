/*
 * Checks how world chunks are streamed in and out around a centre. Each Streaming test starts a
 * fresh world, then either calls load_around, after which the wanted chunks are complete, or calls
 * update_center and takes single steps through AccessKey to look at a half-built chunk. A chunk
 * climbs through numbered stages; stage 4 places its objects, from local content or from a service
 * reply, and buildings are taken from the list in gm. Tests that count nodes after an unload run a
 * frame first, because nodes may still be queued for deletion.
 */
#include "game/diagnostics/access_key.h"
#include "game/world/chunk_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/format.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "tests/game/world/world_fixture.h"

namespace {

using tv::ChunkManager;

struct Streaming : ::testing::Test {
    tvtest::StreamingWorld w;
    void SetUp() override { w.start(); }

    // Sorts objects by where they stand, not by which chunk node holds them. The set makes two
    // loads comparable whatever their order, but it also hides a repeated id, so duplicates need a
    // check of their own.
    std::set<std::string> ids_in(int cx, int cz) {
        std::set<std::string> out;
        for (auto* o : w.objects())
            if (tv::Terrain::chunk_of(o->position().x, o->position().z) == tv::Terrain::ChunkKey{cx, cz})
                out.insert(o->node_id);
        return out;
    }
    // The height comes from the terrain, so the entry lies on the ground. Without a planet
    // argument the key is left out altogether, which is a different case from naming another
    // planet.
    eng::Variant building(const std::string& id, float x, float z, eng::Variant planet = eng::Variant()) {
        eng::Variant e = {{"id", id}, {"type", "lab"}, {"pos", {x, w.world->terrain.height_at(x, z), z}}, {"rot", 0.5}};
        if (!planet.is_null()) e["planet"] = planet;
        return e;
    }
    int buildings_named(const std::string& id) {
        int n = 0;
        w.chunks->walk([&](eng::Node* node) {
            // An unloaded chunk's node can stay in the tree until its deletion runs; buildings
            // under such a node no longer count.
            if (node->get_meta("entry_id") == id && !node->parent()->is_queued_for_deletion()) ++n;
        });
        return n;
    }
};

TEST_F(Streaming, DiscSizesFollowTheRadius) {
    struct Case { int radius; size_t chunks; };
    // The counts fit a disc of radius + 0.5. For radius 2 the squared limit is 6.25: offset (2, 1)
    // gives 5 and is in, (2, 2) gives 8 and is out, which leaves 21 chunks.
    for (Case c : {Case{0, 1}, Case{1, 9}, Case{2, 21}, Case{3, 37}}) {
        w.chunks->update_center({100, 100}, c.radius);
        EXPECT_EQ(w.chunks->chunks.size(), c.chunks) << c.radius;
    }
}

TEST_F(Streaming, UpdateCenterWithoutRadiusIgnoresAnUnchangedCentre) {
    w.chunks->update_center({0, 0});
    ASSERT_EQ(w.chunks->chunks.size(), 37u);
    // The hole made by hand shows whether the next call did any work: 36 chunks means it returned
    // early, 37 means it filled the disc again.
    w.chunks->unload(*w.chunks->find_chunk(0, 0));
    w.chunks->update_center({0, 0});
    EXPECT_EQ(w.chunks->chunks.size(), 36u);
    // Giving a radius forces the pass even though neither centre nor radius has changed.
    w.chunks->update_center({0, 0}, 3);
    EXPECT_EQ(w.chunks->chunks.size(), 37u);
    // Moving one chunk along x: chunks beyond 4.5 go, the new edge comes.
    w.chunks->update_center({1, 0});
    // Chunks may be kept farther out than new ones are made: (-3, 0) is now 4 away and may stay,
    // while (4, 0) is 3 away and has to be there.
    for (const auto& c : w.chunks->chunks) EXPECT_LE(std::hypot(c->cx - 1, c->cz), 4.5);
    EXPECT_TRUE(w.chunks->find_chunk(4, 0));
}

TEST_F(Streaming, LoadAroundBuildsTheSpawnAndTravelFarAndBack) {
    eng::Variant home = building("lab_1", 10, 12);
    // The entry must be on the list before the load, which takes its buildings from there.
    w.services.gm->buildings.push_back(home);
    w.chunks->load_around({0, 0, 0}, 1);
    EXPECT_EQ(w.chunks->loaded_count(), 9);
    ASSERT_EQ(buildings_named("lab_1"), 1);
    std::set<std::string> home_ids = ids_in(0, 0), corner_ids = ids_in(-1, -1);
    EXPECT_FALSE(home_ids.empty());
    EXPECT_FALSE(corner_ids.empty());

    w.chunks->load_around({2000, 0, -2000}, 1);
    // Gives the nodes of the chunks left behind a frame to be deleted.
    w.frames(1);
    EXPECT_EQ(w.chunks->loaded_count(), 9);
    EXPECT_FALSE(w.world->terrain.has_chunk(0, 0));
    EXPECT_EQ(buildings_named("lab_1"), 0);
    EXPECT_GT(w.objects().size(), 20u);

    w.chunks->load_around({0, 0, 0}, 1);
    w.frames(1);
    ASSERT_EQ(buildings_named("lab_1"), 1);
    w.chunks->walk([&](eng::Node* n) {
        if (n->get_meta("entry_id") == "lab_1") {
            EXPECT_LT(glm::length(static_cast<eng::Node3D*>(n)->position() - eng::Vec3(10, home["pos"][1], 12)), 0.01f);
        }
    });
    // Equal ids after the round trip mean a chunk's content depends on the chunk itself, not on
    // the path taken to it.
    EXPECT_EQ(ids_in(0, 0), home_ids);
    EXPECT_EQ(ids_in(-1, -1), corner_ids);
}

TEST_F(Streaming, TheWholeDiscHoldsManyDistinctObjects) {
    w.chunks->load_around({0, 0, 0}, 3);
    EXPECT_EQ(w.chunks->loaded_count(), 37);
    auto objs = w.objects();
    EXPECT_GE(objs.size(), 100u);
    std::set<std::string> ids;
    for (auto* o : objs) {
        ids.insert(o->node_id);
        // rfind with position 0 is a prefix test. The number after the k follows the planet, as
        // the k5 ids of the service test show.
        EXPECT_EQ(o->node_id.rfind("k0:", 0), 0u) << o->node_id;
        EXPECT_TRUE(o->point_id.empty());
        EXPECT_GE(o->position().y, tv::Terrain::LAKE_LEVEL);
    }
    // The set drops repeats, so equal sizes mean no two objects share an id.
    EXPECT_EQ(ids.size(), objs.size());
}

TEST_F(Streaming, ChunkNodesHoldGroundCollisionAndWater) {
    w.chunks->load_around({0, 0, 0}, 1);
    // Chunk (-1, 0) holds the local world's lake (centre (-62, 8)).
    for (auto [cx, cz] : {std::pair{0, 0}, std::pair{-1, 0}}) {
        auto* c = w.chunks->find_chunk(cx, cz);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->node->name(), eng::format("Chunk_%d_%d", cx, cz));
        // The ground is drawn fine up to FAR_GROUND_RANGE and coarse beyond.
        auto* near = dynamic_cast<eng::MeshInstance3D*>(c->node->get_node("TerrainMesh"));
        auto* far = dynamic_cast<eng::MeshInstance3D*>(c->node->get_node("TerrainFarMesh"));
        ASSERT_TRUE(near && far);
        // Both meshes use the same distance, one as its end and the other as its start, so there
        // is neither a gap nor an overlap between them.
        EXPECT_EQ(near->visibility_range, tv::Terrain::FAR_GROUND_RANGE);
        EXPECT_EQ(near->visibility_range_begin, 0.0f);
        EXPECT_EQ(far->visibility_range_begin, tv::Terrain::FAR_GROUND_RANGE);
        EXPECT_EQ(far->visibility_range, 0.0f);
        // The 0.1 margin also gives water to a chunk whose lowest ground lies just above the lake
        // level.
        bool wet = w.world->terrain.chunk_min_height(cx, cz) < tv::Terrain::LAKE_LEVEL + 0.1f;
        EXPECT_EQ(c->node->get_node("Brine") != nullptr, wet) << cx << "," << cz;
    }
    // The comparison above would also hold if both chunks were dry; this makes sure the wet case
    // was really seen.
    EXPECT_TRUE(w.chunks->find_chunk(-1, 0)->node->get_node("Brine"));
    // Rays land on the collision ground where the terrain says the ground is.
    std::vector<const eng::CollisionObject3D*> objects;
    w.chunks->walk([&](eng::Node* n) {
        // All static bodies but the ground are left out of the ray test, or an object standing at
        // a sampled point could be hit first.
        if (auto* b = dynamic_cast<eng::StaticBody3D*>(n); b && b->name() != "Ground") objects.push_back(b);
    });
    // The samples include spots close to chunk borders: (-1, 1) lies beside the corner where four
    // chunks meet, so a seam in the collision ground would show.
    for (auto [x, z] : {std::pair{3.3f, 5.1f}, std::pair{-40.7f, 20.2f}, std::pair{63.0f, -60.5f}, std::pair{-1.0f, 1.0f}}) {
        auto hit = eng::intersect_ray(w.world, {x, 100, z}, {x, -100, z}, 0xffffffffu, objects);
        ASSERT_TRUE(hit) << x << "," << z;
        EXPECT_EQ(hit->collider->name(), "Ground");
        EXPECT_NEAR(hit->position.y, w.world->terrain.height_at(x, z), 0.01f) << x << "," << z;
    }
}

TEST_F(Streaming, BuildingsOfOtherPlanetsStayAway) {
    w.universe.online(4);
    auto& list = w.services.gm->buildings;
    list.push_back(building("here", 5, 5, 4));
    list.push_back(building("no_planet", 20, 20));
    list.push_back(building("elsewhere", 8, 8, 9));
    // A position with a text coordinate cannot be placed; the entry has to be skipped without
    // upsetting the load.
    list.push_back({{"id", "broken"}, {"type", "lab"}, {"pos", {1, "x", 1}}});
    w.chunks->load_around({0, 0, 0}, 1);
    EXPECT_EQ(buildings_named("here"), 1);
    EXPECT_EQ(buildings_named("no_planet"), 1);
    EXPECT_EQ(buildings_named("elsewhere"), 0);
    EXPECT_EQ(buildings_named("broken"), 0);
}

TEST_F(Streaming, SpawnBuildingAtOncePerLoadAndOnlyInLoadedChunks) {
    w.chunks->load_around({0, 0, 0}, 1);
    auto make = [] { return std::make_unique<eng::Node3D>("B"); };
    EXPECT_EQ(w.chunks->spawn_building_at(building("far", 900, 900), make), nullptr);
    // The first call notes the id for this chunk, so the same entry is refused the second time
    // even though the maker would give a node.
    EXPECT_NE(w.chunks->spawn_building_at(building("twice", 30, 30), make), nullptr);
    EXPECT_EQ(w.chunks->spawn_building_at(building("twice", 30, 30), make), nullptr);
    // A maker that gives nothing notes nothing: the entry can come later.
    EXPECT_EQ(w.chunks->spawn_building_at(building("later", 31, 31), [] { return nullptr; }), nullptr);
    EXPECT_NE(w.chunks->spawn_building_at(building("later", 31, 31), make), nullptr);
}

TEST_F(Streaming, ABuildingPlacedWhileItsChunkBuildsAppearsWhenItCompletes) {
    w.chunks->update_center({0, 0}, 0);
    auto* c = w.chunks->find_chunk(0, 0);
    // True means a stage was finished, so four steps lead from stage 0 to stage 4.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tv::AccessKey::_step(*w.chunks, *c, false));
    ASSERT_EQ(c->stage, 4);
    eng::Variant e = building("late", 20, 20);
    // The list entry is what brings the building in later: the direct spawn below is refused, and
    // the chunk finds the entry when it completes.
    w.services.gm->buildings.push_back(e);
    EXPECT_EQ(w.world->spawn_building(e), nullptr);  // the chunk is still placing its objects
    while (!c->done()) tv::AccessKey::_step(*w.chunks, *c, false);
    EXPECT_EQ(buildings_named("late"), 1);
}

TEST_F(Streaming, ObjectsArePlacedFiveAStep) {
    w.chunks->update_center({0, 0}, 0);
    auto* c = w.chunks->find_chunk(0, 0);
    for (int i = 0; i < 4; ++i) tv::AccessKey::_step(*w.chunks, *c, false);
    size_t items = w.chunks->content->local(0, 0)["items"].size();
    int steps = 0;
    // False means the stage has more to place. With 12 items, two steps return false with obj_i at
    // 5 and 10, and the third places the last two and returns true.
    while (!tv::AccessKey::_step(*w.chunks, *c, false)) {
        ++steps;
        EXPECT_EQ(c->obj_i, steps * ChunkManager::OBJECTS_PER_STEP_DESKTOP);
    }
    // Rounds up: 12 items give 16 / 5 = 3 steps. With 10 items it is 2, so an exact multiple of
    // five needs no empty step at the end.
    EXPECT_EQ(steps + 1, int((items + 4) / 5));
    EXPECT_TRUE(c->done());
    EXPECT_TRUE(c->obj_data.is_null());
}

TEST_F(Streaming, FramesBuildNearestFirstAndAtLeastOneStep) {
    w.world->player = {5, 0, 5};
    w.world->has_player = true;
    std::vector<std::pair<int, int>> order;
    // Connected before the first frame so that no finished chunk is missed.
    w.chunks->chunk_loaded.connect([&](int cx, int cz) { order.push_back({cx, cz}); });
    int frames = 0;
    w.frames(1);
    EXPECT_GT(w.chunks->find_chunk(0, 0)->stage, 0);
    // The frame limit turns a stalled build into a failed check instead of an endless loop.
    while (w.chunks->loaded_count() < 37 && frames < 2000) {
        w.frames(1);
        ++frames;
    }
    ASSERT_EQ(w.chunks->loaded_count(), 37);
    ASSERT_EQ(order.size(), 37u);
    // The outer ring finishes last (a chunk waiting for its objects'
    // next batch lets a farther one go ahead within a frame).
    auto d = [](std::pair<int, int> p) { return p.first * p.first + p.second * p.second; };
    EXPECT_GE(d(order.back()), 5);
    // d is a squared distance. The 3 x 3 core has values up to 2; allowing 5 leaves room for
    // chunks of the next ring that slip ahead.
    for (size_t i = 0; i < 9; ++i) EXPECT_LE(d(order[i]), 5) << i;
    // With no player nothing is built.
    w.world->has_player = false;
    // The chunk is created at once, but it stays at stage 0 because only frames with a player
    // build.
    w.chunks->update_center({50, 50}, 0);
    w.frames(3);
    EXPECT_EQ(w.chunks->find_chunk(50, 50)->stage, 0);
}

TEST_F(Streaming, ServiceContentWaitsForTheReplyThenFallsBackToLocal) {
    w.universe.online(5);
    w.chunks->update_center({0, 0}, 0);
    auto* c = w.chunks->find_chunk(0, 0);
    for (int i = 0; i < 4; ++i) tv::AccessKey::_step(*w.chunks, *c, false);
    // This step sends the request and returns false: the stage cannot go on before a reply or the
    // end of the wait.
    EXPECT_FALSE(tv::AccessKey::_step(*w.chunks, *c, false));
    EXPECT_TRUE(c->requested);
    ASSERT_EQ(w.universe.calls().size(), 1u);
    // Six seconds pass without a reply: local content.
    for (int i = 0; i < 61; ++i) {
        // No frames run here, so the chunk's wait and the content's own clock are both moved by
        // hand; 61 x 0.1 = 6.1 goes just past the six seconds.
        c->wait -= 0.1;
        w.chunks->content->process(0.1);
    }
    while (!tv::AccessKey::_step(*w.chunks, *c, false)) {}
    ASSERT_FALSE(w.objects().empty());
    for (auto* o : w.objects()) EXPECT_TRUE(o->point_id.empty()) << o->node_id;
    // The late reply is cached and used at the next load, with point ids.
    eng::Variant items = {{{"id", "s1"}, {"kind", "resource"}, {"codex_code", "FLO-0001"}, {"x", 10.5}, {"z", 20.25},
                           {"respawn_seconds", 42}},
                          {{"id", "s2"}, {"kind", "resource"}, {"codex_code", "FLO-0001"}, {"x", "NaN"}, {"z", 3}},
                          {{"id", "s3"}, {"kind", "resource"}, {"codex_code", "FLO-0001"}, {"x", 300.0}, {"z", 3}},
                          {{"id", "s4"}, {"kind", "resource"}, {"codex_code", "XXX-0000"}, {"x", 12.0}, {"z", 3}},
                          {{"id", 17}, {"kind", "resource"}, {"codex_code", "MIN-0001"}, {"x", 30.0}, {"z", 30.0},
                           {"respawn_seconds", -5}}};
    // Two of the five items survive. s2 has a text coordinate, s3 lies at x = 300, outside chunk
    // (0, 0), and s4 has an unknown code. The numeric id 17 is accepted and becomes text in the
    // node id.
    w.universe.universe_response.emit("uni_chunk_5:0:0", 200, eng::Variant{{"data", {{"items", items}}}});
    w.chunks->unload(*c);
    w.frames(1);
    w.chunks->load_around({1, 0, 1}, 0);
    auto objs = w.objects();
    ASSERT_EQ(objs.size(), 2u);
    std::map<std::string, tv::ScannableObject*> by_id;
    for (auto* o : objs) by_id[o->node_id] = o;
    // Checked before the lookup, because operator[] would insert a null pointer for a missing id
    // and the next line would follow it.
    ASSERT_TRUE(by_id.count("k5:0:0:s1"));
    // The node id carries the planet number, the point id does not.
    EXPECT_EQ(by_id["k5:0:0:s1"]->point_id, "k:0:0:s1");
    EXPECT_EQ(by_id["k5:0:0:s1"]->regrow_seconds, 42.0);
    ASSERT_TRUE(by_id.count("k5:0:0:17"));
    // A negative respawn time is replaced by the default, while the 42 of s1 is kept.
    EXPECT_EQ(by_id["k5:0:0:17"]->regrow_seconds, tv::ScannableObject::REGROW_SECONDS);
}

TEST_F(Streaming, FaunaIsOfferedToTheCreaturesAtEveryLoad) {
    w.world->creatures_on = true;
    w.chunks->load_around({0, 0, 0}, 1);
    std::vector<std::string> first = w.world->attached;
    ASSERT_FALSE(first.empty());
    for (auto* o : w.objects()) EXPECT_EQ(o->creature, o->is_fauna()) << o->node_id;
    w.world->attached.clear();
    w.chunks->load_around({3000, 0, 3000}, 1);
    w.frames(1);
    // Drops what the far chunks offered, so the list holds only the second load of the home area.
    w.world->attached.clear();
    w.chunks->load_around({0, 0, 0}, 1);
    // Comparing vectors checks the order of the offers as well as their names.
    EXPECT_EQ(w.world->attached, first);
}

TEST_F(Streaming, ChunkGeneratorsDependOnSeedChunkAndSalt) {
    ChunkManager::Chunk a, b;
    a.cx = 2, a.cz = 3, b.cx = 2, b.cz = 4;
    // Each call makes a new generator, so equal first draws mean equal seeding. Below, first the
    // salt alone and then cz alone is changed.
    EXPECT_EQ(tv::AccessKey::_rng(*w.chunks, a, 1).randi(), tv::AccessKey::_rng(*w.chunks, a, 1).randi());
    EXPECT_NE(tv::AccessKey::_rng(*w.chunks, a, 1).randi(), tv::AccessKey::_rng(*w.chunks, a, 2).randi());
    EXPECT_NE(tv::AccessKey::_rng(*w.chunks, a, 1).randi(), tv::AccessKey::_rng(*w.chunks, b, 1).randi());
}

}  // namespace

namespace {

TEST(StreamingTiming, TimingOptionPrintsEveryStep) {
    tvtest::StreamingWorld w;
    // The option has to be set before start(), which is why this test does not use the Streaming
    // fixture: its SetUp starts the world first.
    w.services.gm->user_args = {"--tv-timing"};
    w.start();
    ASSERT_TRUE(w.chunks->timing);
    testing::internal::CaptureStdout();
    // Radius 0 loads a single chunk, enough to pass through every stage once.
    w.chunks->load_around({0, 0, 0}, 0);
    std::string out = testing::internal::GetCapturedStdout();
    for (int stage = 0; stage < ChunkManager::STEPS; ++stage)
        EXPECT_NE(out.find(eng::format("CHUNKSTEP stage %d : ", stage)), std::string::npos) << out;
    EXPECT_NE(out.find(" ms\n"), std::string::npos);
}

}  // namespace
