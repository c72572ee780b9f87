// The planet scene built as the game builds it, on a test tree with the exploration services.
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/scene/cpu_particles_3d.h"
#include "game/building/laboratory.h"
#include "game/diagnostics/access_key.h"
#include "game/universe/universe_manager.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/environment_setup.h"
#include "game/world/terrain.h"
#include "tests/game/planet_scene_fixture.h"
#include "game/core/upward_hooks.h"

namespace {

using tvtest::PlanetScene;

TEST(WorldScene, BuildsInOrderAroundTheSpawn) {
    PlanetScene scene;
    tv::World* w = scene.world;
    EXPECT_EQ(scene.gm->world.get(), w);
    EXPECT_EQ(tv::World::current(), w);
    EXPECT_FALSE(w->from_manifest);
    ASSERT_TRUE(w->day_night.get());
    EXPECT_EQ(w->day_night->clock_text(), "08:52");
    ASSERT_TRUE(w->terrain);
    EXPECT_EQ(w->terrain->biomes.size(), 3u);
    ASSERT_TRUE(w->chunks);
    // Nine is enough for the 3 by 3 block of chunks around the player; the scene may load more.
    EXPECT_GE(w->chunks->loaded_count(), 9);
    // Spawned on the ground at the origin, raised by 0.3 m; the rig snapped onto it.
    eng::Vec3 p = scene.player().global_position();
    EXPECT_NEAR(p.y, w->height_at(0.0f, 0.0f) + 0.3f, 1e-4f);
    // The links are checked from both ends: the player knows its rig, and the rig follows the
    // player and reads the player's input.
    EXPECT_EQ(scene.player().camera_rig.get(), w->camera_rig.get());
    EXPECT_EQ(scene.rig().target.get(), w->player.get());
    EXPECT_EQ(scene.rig().input.get(), scene.player().input);
    // Spores follow the player, 3 m above it.
    ASSERT_TRUE(w->spores.get());
    // Being a child of the player, the spores have a local position, so the (0, 3, 0) below moves
    // along with it.
    EXPECT_EQ(w->spores->parent(), w->player.get());
    EXPECT_EQ(w->spores->amount, 220);
    EXPECT_EQ(w->spores->position(), eng::Vec3(0.0f, 3.0f, 0.0f));
    // Children made in the fixed order.
    std::vector<std::string> names;
    for (auto* c : w->children()) names.push_back(c->name());
    // A missing name gives names.size(), since std::find then returns the end. Each name but the
    // last is caught by having to be smaller than the next one; the last would pass as the largest
    // index, so it is compared with the size separately.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Environment"), at("Ambience"));
    EXPECT_LT(at("Ambience"), at("Chunks"));
    EXPECT_LT(at("Chunks"), at("Player"));
    EXPECT_LT(at("Player"), at("CameraRig"));
    EXPECT_LT(at("CameraRig"), at("ClaimMarkers"));
    EXPECT_LT(at("ClaimMarkers"), at("BuildingPlacer"));
    EXPECT_LT(size_t(at("BuildingPlacer")), names.size());
}

TEST(WorldScene, ManifestPointsGetPlanetNodeIdsAndPointIds) {
    PlanetScene scene;
    tv::UniverseManager universe;  // out of the tree: only its planet
    // The planet number becomes the prefix of the node ids: point 7 on planet 42 is "p42:7".
    universe.planet_id = 42;
    eng::Variant manifest = eng::parse_json(R"({"points": [
        {"id": 7, "codex_code": "FLO-0001", "kind": "flora", "name": "Fougère", "x": 3, "z": 4},
        {"id": "a9", "codex_code": "XYZ-0001", "kind": "odd", "name": "Chose", "x": 1, "z": 1},
        {"id": "b2", "codex_code": "MIN-7777", "kind": "mineral", "name": "Cristal inconnu", "x": -5, "z": 2},
        {"codex_code": "FLO-0001", "x": 0, "z": 0}
    ]})");
    // Two of the four points are spawned. The second has an unknown code and an unknown kind, and
    // the last has no id. The third has no local record either, but its kind "mineral" is enough
    // to make one.
    EXPECT_EQ(scene.world->spawn_manifest_points(manifest), 2);
    std::map<std::string, tv::ScannableObject*> by_id;
    // Only objects with a point_id are gathered, so scannables that do not come from the manifest
    // leave the count of two alone.
    for (auto* s : scene.scannables())
        if (!s->point_id.empty()) by_id[s->node_id] = s;
    ASSERT_EQ(by_id.size(), 2u);
    ASSERT_TRUE(by_id.count("p42:7") && by_id.count("p42:b2"));
    // The id was a number in the JSON and has to arrive as plain text.
    EXPECT_EQ(by_id["p42:7"]->point_id, "7");
    EXPECT_EQ(by_id["p42:b2"]->point_id, "b2");
    EXPECT_EQ(by_id["p42:b2"]->parent(), scene.world);
    // A point gives only x and z; its height has to come from the ground at that place.
    EXPECT_NEAR(by_id["p42:7"]->position().y, scene.world->height_at(3.0f, 4.0f), 1e-4f);
}

TEST(WorldScene, PlanetOfTheManifestAtHand) {
    tvtest::ExplorationWorld services;
    auto* um = services.tree.root()->add_new_child<tv::UniverseManager>();
    um->start({"--tv-fresh"});
    // These fields have to be set before the world enters the tree, because it reads the planet,
    // the seed and the points while it is being built.
    um->planet_id = 12;
    um->manifest = eng::parse_json(R"({"seed": 99, "regions": [{"key": "r1", "name": "Verre", "terrain": "glass",
        "center": {"x": 0, "z": 0}}], "points": [{"id": "p1", "codex_code": "MIN-0001", "kind": "mineral",
        "name": "Quartz", "x": 6, "z": -3}], "ship": {"x": 4, "z": 4}})");
    um->region_key = "r1";
    auto* w = static_cast<tv::World*>(services.tree.set_current_scene(std::make_unique<tv::World>()));
    EXPECT_TRUE(w->from_manifest);
    EXPECT_EQ(um->displayed_planet, 12);
    // Building the world uses up the region key and leaves it empty.
    EXPECT_EQ(um->region_key, "");
    EXPECT_EQ(w->terrain->world_seed, 99);
    // The flag stays false both when the object is missing and when its point_id is wrong, so one
    // check covers the two.
    bool point = false;
    for (auto* n : services.tree.get_nodes_in_group("scannable"))
        if (auto* s = dynamic_cast<tv::ScannableObject*>(n); s && s->node_id == "p12:p1") point = s->point_id == "p1";
    EXPECT_TRUE(point);
    ASSERT_TRUE(tv::UpwardHooks::get().scene_player);
    EXPECT_EQ(tv::UpwardHooks::get().scene_player(), w->player.get());
    // The world is taken down here while the universe and the other services are still alive.
    services.tree.set_current_scene(nullptr);
}

TEST(WorldScene, RecordForACodeWithoutALocalOne) {
    PlanetScene scene;
    // No local record has this code, so one is made: the code and name come from the call, the
    // rarity falls back to common, and the model is borrowed from FAU-0001.
    auto fauna = scene.world->data_for("FAU-9999", "fauna", "Bête du point");
    ASSERT_TRUE(fauna);
    EXPECT_EQ(fauna->code, "FAU-9999");
    EXPECT_EQ(fauna->display_name, "Bête du point");
    EXPECT_EQ(fauna->rarity, "common");
    EXPECT_EQ(fauna->category, "fauna");
    EXPECT_EQ(fauna->asset_ref, scene.dm->local("FAU-0001")->asset_ref);
    EXPECT_TRUE(fauna->yield_item.empty());
    // The second request returns the very same object, so a made record is kept by its code and
    // the new name is ignored.
    EXPECT_EQ(scene.world->data_for("FAU-9999", "", "Autre nom").get(), fauna.get());
    EXPECT_EQ(scene.world->data_for("FLO-0001", "", "x").get(), scene.dm->local("FLO-0001"));
    // Neither the prefix nor the empty kind leads to a category, so there is no record to make and
    // the result is null.
    EXPECT_EQ(scene.world->data_for("QQQ-0001", "", "x"), nullptr);
    // The kind is empty here, so the category has to come from the MIN- prefix. The yield then
    // agrees with the table of harvest_yield: a rare mineral gives 2 sel_noir.
    auto rare = scene.world->data_for("MIN-8888", "", "Sel", "rare");
    ASSERT_TRUE(rare);
    EXPECT_EQ(rare->yield_item, "sel_noir");
    EXPECT_EQ(rare->yield_amount, 2);
}

TEST(WorldScene, HarvestYieldByCategoryAndRarity) {
    // An empty item with amount 0 means that there is nothing to harvest, as for fauna and
    // anomalies. Epic and legendary minerals share one yield.
    struct Case {
        const char *category, *rarity, *item;
        int64_t amount;
    } cases[] = {
        {"minerals", "legendary", "noyau_echo", 1}, {"minerals", "epic", "noyau_echo", 1},
        {"minerals", "rare", "sel_noir", 2},        {"minerals", "common", "quartz", 1},
        {"flora", "epic", "resine", 1},             {"flora", "uncommon", "corail", 1},
        {"flora", "common", "fougere", 1},          {"fauna", "rare", "", 0},
        {"anomalies", "common", "", 0},
    };
    for (const auto& c : cases) {
        auto [item, amount] = tv::harvest_yield(c.category, c.rarity);
        // The category and rarity go into the message because a failure in any row reports the
        // same line.
        EXPECT_EQ(item, c.item) << c.category << " " << c.rarity;
        EXPECT_EQ(amount, c.amount) << c.category << " " << c.rarity;
    }
}

TEST(WorldScene, SpawnIdsAndDepletion) {
    PlanetScene scene;
    // The entry has to be there before the spawn that uses this id; its value is the time that
    // ends up in regrow_at.
    scene.gm->depleted["k0:1:2:r5"] = 1.9e9;
    // The scene may already have spawned objects, so the test counts on from the current index
    // instead of assuming zero.
    int first = tv::AccessKey::_spawn_index(*scene.world);
    auto data = scene.dm->local_data.at("MIN-0001");
    auto* plain = scene.world->spawn(data, {1, 0, 1});
    EXPECT_EQ(plain->node_id, eng::format("n%03d", first));
    auto* depleted = scene.world->spawn(data, {2, 0, 2}, "k0:1:2:r5");
    EXPECT_EQ(depleted->charges, 0);
    EXPECT_DOUBLE_EQ(depleted->regrow_at, 1.9e9);
    // The index moves on for each spawn, even for one that brings its own id. If first is 12, the
    // ids are n012, then the given one, then n014, and the number 13 is left out.
    EXPECT_EQ(tv::AccessKey::_spawn_index(*scene.world), first + 2);
    auto* next = scene.world->spawn(data, {3, 0, 3});
    EXPECT_EQ(next->node_id, eng::format("n%03d", first + 2));
    EXPECT_EQ(next->charges, tv::ScannableObject::MAX_CHARGES);
}

TEST(WorldScene, BuildingsTaggedWithThePlanetAndSpawnedOncePerChunkLoad) {
    // A plain Node3D takes the place of the packaged laboratory, so the test needs no scene file.
    // It also means that the Laboratory group checked below is added by the spawning, not by the
    // node's class.
    tv::register_packaged_scene("scenes/buildings/laboratory", [] { return std::make_unique<eng::Node3D>("Lab"); });
    PlanetScene scene;
    auto& list = scene.gm->buildings;
    list.push_back(eng::parse_json(R"({"id": "laboratoire_1", "type": "laboratoire", "pos": [4, 0, 5], "rot": 1.5})"));
    list.push_back(eng::parse_json(R"({"id": "x_2", "type": "inconnu", "pos": [1, 0, 1], "rot": 0})"));
    tv::AccessKey::_tag_buildings_with_planet(*scene.world);
    // The default of -1 would show a missing tag, which 0 could not do because 0 is the planet
    // expected here.
    EXPECT_EQ(eng::get_int(list[0], "planet", -1), 0);
    auto* lab = dynamic_cast<eng::Node3D*>(scene.world->spawn_building(list[0]));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->get_meta("entry_id"), "laboratoire_1");
    EXPECT_EQ(lab->position(), eng::Vec3(4, 0, 5));
    EXPECT_NEAR(lab->rotation().y, 1.5f, 1e-5f);
    EXPECT_TRUE(lab->is_in_group(tv::Laboratory::GROUP));
    // The laboratory already stands, so a second spawn of the same entry gives null. The other
    // entry gives null because its type has no scene.
    EXPECT_EQ(scene.world->spawn_building(list[0]), nullptr);
    EXPECT_EQ(scene.world->spawn_building(list[1]), nullptr);
}

// The far-chunk quest completes as the player walks out and the chunks around it load.
TEST(WorldScene, QuestsCountTheChunksLoadedAroundThePlayer) {
    PlanetScene scene;
    tv::QuestManager& quests = *scene.qm;
    // The quests ahead of the first far_chunk one are marked done, so it is the next in line. This
    // relies on the order of the starters list.
    for (const tv::QuestData* q : quests.starters) {
        if (q->kind == "far_chunk") break;
        quests.done[q->id] = true;
    }
    ASSERT_FALSE(quests.is_done("grand_depart"));
    // Half a second at the spawn shows that the chunks loaded around the start are not enough to
    // complete the quest.
    scene.advance(0.5);
    EXPECT_FALSE(quests.is_done("grand_depart"));
    // Chunks are 64 m wide, so x = 340 lies 20 m inside chunk 5, which runs from 320 to 384.
    const float x = 64.0f * 5.0f + 20.0f, z = 20.0f;
    scene.player().set_global_position({x, scene.world->height_at(x, z) + 0.5f, z});
    scene.advance(3.0);
    EXPECT_TRUE(quests.is_done("grand_depart"));
}

// The planet's surfaces reflect its sky, and distant fog takes the sky's colour behind it.
TEST(WorldScene, EnvironmentReflectsTheSkyWithAerialPerspective) {
    PlanetScene scene;
    auto* setup = scene.world->find_child_of_type<tv::EnvironmentSetup>();
    ASSERT_TRUE(setup && setup->environment);
    EXPECT_EQ(setup->environment->background, eng::Background::Sky);
    EXPECT_TRUE(setup->environment->sky_reflections);
    EXPECT_FLOAT_EQ(setup->environment->fog_aerial_perspective, 0.4f);
}

TEST(WorldScene, FreshRunNeitherReadsNorWritesTheRealSave) {
    std::string real = eng::fs::user_path(tv::SaveManager::NORMAL_SAVE);
    {
        // A normal run first writes a save holding one building, so there is something that the
        // fresh run could read or overwrite. Each block ends its scene before the next one starts.
        PlanetScene before;
        before.gm->buildings.push_back(eng::parse_json(R"({"id": "lampe_1", "type": "lampe", "pos": [0, 0, 0]})"));
        ASSERT_TRUE(before.sm->save_game());
    }
    std::string kept;
    ASSERT_TRUE(eng::fs::read_text(real, kept));
    {
        PlanetScene scene({"--tv-fresh"});
        EXPECT_EQ(scene.sm->save_path, tv::SaveManager::TEST_SAVE);
        EXPECT_TRUE(scene.gm->buildings.empty());
        // This save is made on purpose: it has to land in the test file, and the real one is then
        // compared byte for byte with the copy read before.
        scene.sm->save_game();
    }
    std::string after;
    ASSERT_TRUE(eng::fs::read_text(real, after));
    EXPECT_EQ(after, kept);
    {
        // A normal run still finds the building, which proves that the empty list above came from
        // the option and not from a failed save.
        PlanetScene normal;
        EXPECT_EQ(normal.gm->buildings.size(), 1u);
    }
    // The file is removed so that the lamp does not turn up in later tests.
    eng::fs::remove_file(real);
}

TEST(WorldScene, FirstRunModeOptionWins) {
    auto& modes = tv::World::run_modes();
    // Stub nodes named after their option replace the real modes. The option is captured by value
    // because the factory is kept and runs later, when a scene is built.
    for (const auto& option : tv::World::RUN_MODE_OPTIONS)
        modes[option] = [option] { return std::make_unique<eng::Node>("Mode" + option); };
    // In the first row the winner is the last argument, in the second it is the first, so the
    // place on the command line does not decide; the modes have a fixed order of precedence.
    struct Case {
        std::vector<std::string> args;
        std::string last;  // "" : no run mode
    } cases[] = {
        {{"--tv-shot", "--tv-test"}, "Mode--tv-test"},
        {{"--tv-mp-probe", "--tv-shot"}, "Mode--tv-mp-probe"},
        {{"--tv-shot"}, "Mode--tv-shot"},
        {{"--tv-fresh"}, ""},
    };
    for (const auto& c : cases) {
        PlanetScene scene(c.args);
        int modes_added = 0;
        for (auto* child : scene.world->children()) modes_added += child->name().rfind("Mode", 0) == 0;
        if (c.last.empty()) {
            EXPECT_EQ(modes_added, 0);
        } else {
            EXPECT_EQ(modes_added, 1);
            // The mode has to be the last child, added after the world's own nodes.
            EXPECT_EQ(scene.world->child(scene.world->child_count() - 1)->name(), c.last);
        }
    }
    // The registry is shared by the whole process, so stubs left in it would show up in the scenes
    // of later tests.
    modes.clear();
}

}  // namespace
