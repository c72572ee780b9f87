// The universe client's planet side: queries over the universe reply, manifests, the current
// planet, the universe cache, story mode and landing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/universe/universe_fixture.h"
#include "game/core/upward_hooks.h"

using namespace unitest;
using tv::UniverseManager;

namespace {

// The tests feed replies in with answer(tag, status, body) and read outgoing requests back from
// the client's queue through paths() and requests(), so no service runs. um is the manager under
// test, nm the client it queues on, and gm the game manager that holds the player state.
class UniverseManagerTest : public UniverseFixture {};

TEST_F(UniverseManagerTest, PlanetQueriesReadTheUniverseReply) {
    answer("uni_universe", 200, sample_universe());
    Variant planets = um->all_planets();
    // The planets of every system come back as one flat list in reply order, and each entry
    // carries its system's name and map position. That is why index 2 already belongs to the
    // second system.
    ASSERT_EQ(planets.size(), 3u);
    EXPECT_EQ(planets[0]["system_name"], "Vimel");
    EXPECT_EQ(planets[0]["sx"], 30.0);
    EXPECT_EQ(planets[2]["sx"], 50.0);  // the system has no map position
    EXPECT_EQ(planets[2]["sy"], 50.0);
    EXPECT_EQ(planets[1]["id"], 2);

    EXPECT_EQ(um->planet_info(2)["name"], "Zuruzid");
    // An id without a record gives an empty object, and system_of gives 0, so callers can test the
    // result without a separate lookup.
    EXPECT_TRUE(um->planet_info(0).empty());
    EXPECT_EQ(um->system_of(3), 20);
    EXPECT_EQ(um->system_of(99), 0);

    struct NameCase {
        int id;
        const char* name;
    };
    // Ids of zero and below share the name of the local world. A positive id missing from the
    // universe reply still gets a readable name built from its number, so 42 gives "Planète 42".
    for (const NameCase& c : {NameCase{0, "Monde local"}, NameCase{-4, "Monde local"}, NameCase{1, "Vuded"},
                              NameCase{42, "Planète 42"}})
        EXPECT_EQ(um->planet_name(c.id), c.name) << c.id;

    EXPECT_EQ(um->galaxy_pos_of(1), eng::Vec3(10, 0, 0));
    EXPECT_TRUE(UniverseManager::is_none(um->galaxy_pos_of(3)));  // "far" is no position
    EXPECT_TRUE(UniverseManager::is_none(um->galaxy_pos_of(42)));
    EXPECT_TRUE(UniverseManager::is_none(um->galaxy_pos_of(0)));
    EXPECT_EQ(um->current_galaxy_key(), "vimel");
    um->set_planet(3);
    EXPECT_EQ(um->current_galaxy_key(), "");  // null key
}

TEST_F(UniverseManagerTest, SystemsOrPlanetsThatAreNoListsCountAsEmpty) {
    answer("uni_universe", 200, {{"systems", "none"}});
    EXPECT_TRUE(um->all_planets().empty());
    // The list holds a system whose "planets" is the number 5, a bare 7, and a system whose
    // planets are a bare 3 and one object. The planet with id 8 is the single entry that survives,
    // and its unnamed system yields an empty system_name rather than a missing key.
    answer("uni_universe", 200, {{"systems", Variant::array({{{"planets", 5}}, 7, {{"planets", Variant::array({3, {{"id", 8}}})}}})}});
    ASSERT_EQ(um->all_planets().size(), 1u);
    EXPECT_EQ(um->all_planets()[0]["system_name"], "");
}

// A seed counts when it is a number with a whole value in range, so 42.0 gives 42. A fraction,
// 1e300 or the text "42" falls back to 1337, as does a missing key.
TEST_F(UniverseManagerTest, WorldSeedComesFromAUsableManifest) {
    struct Case {
        const char* name;
        int planet;
        Variant seed;  // null: no "seed" key
        int expected;
    };
    const Case cases[] = {
        {"manifest_seed", 5, 42, 42},      {"whole_real", 5, 42.0, 42},    {"missing", 5, nullptr, 1337},
        {"fraction", 5, 4.5, 1337},        {"huge", 5, 1e300, 1337},       {"text", 5, "42", 1337},
        {"local_world", 0, 42, 1337},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Planet and manifest are written directly, not through set_planet, so no request, cache
        // lookup or signal takes part in the result.
        um->planet_id = c.planet;
        um->manifest = manifest_with_regions();
        // The seed is erased rather than set to null, because the "missing" case is about an
        // absent key.
        if (c.seed.is_null()) um->manifest.erase("seed");
        else um->manifest["seed"] = c.seed;
        // A manifest counts while the planet id is above zero. In "local_world" a complete
        // manifest with seed 42 is present, yet has_manifest() is false and the seed is the
        // default.
        EXPECT_EQ(um->has_manifest(), c.planet > 0);
        EXPECT_EQ(um->world_seed(), c.expected);
    }
    um->manifest = Variant::object();
    EXPECT_FALSE(um->has_manifest());
}

// Follows one manifest from request to use: set_planet queues the request, a usable reply is
// stored and announced through manifest_ready, and later calls are served from what was stored.
TEST_F(UniverseManagerTest, NewPlanetAsksForItsManifestOnce) {
    std::vector<int> ready;
    um->manifest_ready.connect([&](int id) { ready.push_back(id); });
    um->set_planet(5);
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET planets/5/manifest"}));
    // The planet id is part of the tag. A reply can therefore be filed under the right planet even
    // if the player has moved on before it arrives.
    EXPECT_EQ(eng::get_string(requests()[0], "tag"), "uni_manifest_5");
    EXPECT_FALSE(um->has_manifest());

    // Without regions the reply is dropped.
    answer("uni_manifest_5", 200, {{"seed", 3}, {"regions", Variant::array()}});
    answer("uni_manifest_5", 200, {{"seed", 3}});
    EXPECT_FALSE(um->has_manifest());
    EXPECT_TRUE(ready.empty());

    answer("uni_manifest_5", 200, manifest_with_regions(9));
    EXPECT_EQ(ready, std::vector<int>{5});
    EXPECT_TRUE(um->has_manifest());
    EXPECT_EQ(um->world_seed(), 9);

    // The current planet with a cached manifest: nothing asked, nothing emitted.
    tv::AccessKey::_queue(*nm).clear();
    // The first manifest request was still in the queue, so it was emptied to let paths() show
    // just what this call adds.
    um->set_planet(5);
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(ready.size(), 1u);
}

TEST_F(UniverseManagerTest, ManifestOfAnotherPlanetIsOnlyCached) {
    std::vector<int> ready;
    um->manifest_ready.connect([&](int id) { ready.push_back(id); });
    um->set_planet(1);
    // The reply is for planet 2 while the current planet is 1. It goes into the cache without
    // touching the current manifest, so there is no signal and has_manifest() stays false.
    answer("uni_manifest_2", 200, manifest_with_regions(2));
    EXPECT_TRUE(ready.empty());
    EXPECT_FALSE(um->has_manifest());
    // set_planet(1) left its own manifest request queued. Without this the check after the next
    // call would see that one.
    tv::AccessKey::_queue(*nm).clear();
    um->set_planet(2);  // from the cache: no request, the signal at once
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(ready, std::vector<int>{2});
    EXPECT_EQ(um->world_seed(), 2);
}

TEST_F(UniverseManagerTest, TheLocalWorldNeverAsksForAManifest) {
    // Starts from a real planet so that going to 0 is a change of planet and not a repeated call
    // that returns early.
    um->set_planet(3);
    tv::AccessKey::_queue(*nm).clear();
    um->set_planet(0);
    um->fetch_manifest(0);
    um->fetch_manifest(-2);
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(um->planet_id, 0);
}

TEST_F(UniverseManagerTest, PlanetChangeWhileAnotherIsShownIsAnnounced) {
    answer("uni_universe", 200, sample_universe());
    show_planet(1);
    toasts.clear();
    // The reply made planet 1 current and it is also the one shown, so moving to 2 leaves the
    // scene on a planet that is no longer current. That mismatch is what the toast explains.
    um->set_planet(2);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Planète Zuruzid : le monde sera généré au prochain atterrissage ou chargement.");
    EXPECT_EQ(toasts[0].kind, "info");

    // The shown planet, the same planet again, or a journey under way: no toast.
    toasts.clear();
    // The first call goes from 2 back to the shown planet 1, and the second repeats the current
    // one.
    um->set_planet(1);
    um->set_planet(1);
    // Planet 3 is not the shown one either, so the journey alone is what keeps the next change
    // quiet. The arrival lies ahead because a transit needs an arrival time to count.
    um->journey = {{"in_transit", true}, {"local_arrival", now + 60}};
    um->set_planet(3);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(UniverseManagerTest, UniverseReplyTakesPlanetAndJourney) {
    int changed = 0;
    um->universe_changed.connect([&] { ++changed; });
    um->journey = {{"in_transit", true}, {"to_planet_id", 2}, {"local_arrival", now + 100}};
    answer("uni_universe", 200, sample_universe());  // "journey": null
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(um->in_transit());
    // A null journey ends the transit but does not wipe the record, so the old destination can
    // still be read.
    EXPECT_EQ(um->journey["to_planet_id"], 2);
    EXPECT_EQ(um->planet_id, 1);
    // The reply moves the player to planet 1, whose manifest is not cached, so exactly that one
    // request follows. The same handling also writes the cache file.
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET planets/1/manifest"}));
    EXPECT_EQ(read_json("universe_cache.json")["planet_id"], 1);

    Variant with_journey = sample_universe();
    with_journey["journey"] = {{"in_transit", true}, {"remaining_seconds", 30}, {"duration_seconds", 60}};
    with_journey["current_planet_id"] = nullptr;
    answer("uni_universe", 200, with_journey);
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(um->planet_id, 1);  // null leaves the planet
}

TEST_F(UniverseManagerTest, UnusablePlanetIdsAndErrorsChangeNothing) {
    on_planet_one();
    // An id must be a whole number that fits. 1e300 and -1e20 are out of range, 3.5 has a
    // fraction, and the text "7" is not converted.
    for (const Variant& bad : {Variant(1e300), Variant("7"), Variant(3.5), Variant(-1e20), Variant(Variant::array())}) {
        Variant data = sample_universe();
        data["current_planet_id"] = bad;
        answer("uni_universe", 200, data);
        EXPECT_EQ(um->planet_id, 1) << bad.dump();
    }
    // The error replies carry well-formed bodies on purpose. If a body were read despite its
    // status, the planet would become 3, the system list would be empty and the seed would be 77.
    for (int code : {401, 404, 429, 500}) {
        answer("uni_universe", code, {{"systems", Variant::array()}, {"current_planet_id", 3}});
        answer("uni_manifest_1", code, manifest_with_regions(77));
    }
    EXPECT_EQ(um->planet_id, 1);
    EXPECT_EQ(um->all_planets().size(), 3u);
    EXPECT_EQ(um->world_seed(), 42);
}

TEST_F(UniverseManagerTest, CacheRoundTripStartsOnTheCachedPlanetOffline) {
    Variant universe = sample_universe();
    // Planet 7 differs from the sample's own current planet, so finding it after the restart shows
    // that the id came from the cache.
    universe["current_planet_id"] = 7;
    answer("uni_universe", 200, universe);
    answer("uni_manifest_7", 200, manifest_with_regions(70));
    answer("uni_anomalies_10", 200, {{"anomalies", Variant::array({{{"id", "a1"}, {"kind", "wreck"}}})}});
    // No save is requested here: the replies above have already written the file as they were
    // handled.
    Variant cache = read_json("universe_cache.json");
    for (const char* key : {"planet_id", "manifests", "universe", "journey", "anomalies"}) EXPECT_TRUE(cache.contains(key)) << key;

    nm->token.clear();  // offline: a restart can only read the cache
    tv::AccessKey::_queue(*nm).clear();
    start_universe();
    EXPECT_EQ(um->planet_id, 7);
    EXPECT_TRUE(um->has_manifest());
    // 70 differs from the fallback 1337, so the manifest itself was restored and not just the
    // planet id.
    EXPECT_EQ(um->world_seed(), 70);
    EXPECT_EQ(um->planet_name(2), "Zuruzid");
    EXPECT_EQ(um->anomalies_for(10).size(), 1u);
    EXPECT_TRUE(paths().empty());
}

TEST_F(UniverseManagerTest, DamagedCacheIsReportedIgnoredAndRebuilt) {
    // Two texts are not valid JSON, one cut off inside a key and one plain garbage. The other two
    // parse but are an array and a null, and a cache that is not an object counts as damaged too.
    const char* damaged[] = {R"({"planet_id": 7, "manifests": {"7": {"seed": 1, "regi)", "\x7f\x45LF garbage", "[7]", "null"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(eng::fs::write_text(user_file("universe_cache.json"), text));
        int warnings = 0;
        // Counts warnings alone, so other log levels do not disturb the check for exactly one
        // report per start.
        eng::set_log_sink([&](eng::LogLevel level, std::string_view) { warnings += level == eng::LogLevel::Warning; });
        start_universe();
        // The sink holds a reference to warnings, which is local to this pass of the loop, so it
        // must be removed before the pass ends.
        eng::set_log_sink(nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(um->planet_id, 0);
        EXPECT_FALSE(um->has_manifest());
        // Starting up already replaces the damaged file with a valid object, so the next start has
        // nothing to warn about.
        Variant rebuilt = read_json("universe_cache.json");
        ASSERT_TRUE(rebuilt.is_object());
        EXPECT_EQ(rebuilt["planet_id"], 0);
    }
}

TEST_F(UniverseManagerTest, CacheValuesOfTheWrongKindAreLeftOut) {
    // The file as a whole is valid here and each value is judged by itself. Planet 7's manifest
    // has no regions and planet 8's is text, but planet 9's survives beside them.
    Variant cache = {{"planet_id", 1e40},
                     {"manifests", {{"7", {{"seed", 1}}}, {"8", "text"}, {"9", manifest_with_regions(9)}}},
                     {"universe", 5},
                     {"journey", Variant::array()},
                     {"anomalies", "none"}};
    ASSERT_TRUE(eng::fs::write_text(user_file("universe_cache.json"), cache.dump()));
    start_universe();
    EXPECT_EQ(um->planet_id, 0);
    EXPECT_EQ(tv::AccessKey::_manifests(*um).size(), 1u);  // only the manifest with regions
    // Rejected values become empty objects rather than keeping their wrong type, so later key
    // lookups still work on an object.
    EXPECT_TRUE(um->universe.is_object() && um->universe.empty());
    EXPECT_TRUE(um->journey.is_object() && um->journey.empty());
    EXPECT_TRUE(um->anomalies.is_object());
    um->set_planet(9);
    EXPECT_TRUE(um->has_manifest());
}

// Runs the client with the fresh-start flag, under which it uses separate test cache files and
// deletes them before loading.
class FreshModeTest : public UniverseFixture {
protected:
    void SetUp() override {
        // The flags are set before the base set-up runs, because they must be in place when it
        // starts the client.
        args = {"--tv-no-net", "--tv-fresh"};
        UniverseFixture::SetUp();
    }
};

TEST_F(FreshModeTest, PlayerCachesAreNeitherReadNorWritten) {
    const std::string player_cache = R"({"planet_id": 7, "manifests": {}})";
    const std::string player_galaxy = R"({"systems": {"x": {"key": "x", "x": 1}}})";
    ASSERT_TRUE(eng::fs::write_text(user_file("universe_cache.json"), player_cache));
    ASSERT_TRUE(eng::fs::write_text(user_file("galaxy_cache.json"), player_galaxy));
    // The same contents go into the test files too. If the client loaded them instead of deleting
    // them first, planet 7 and system "x" would show up below.
    ASSERT_TRUE(eng::fs::write_text(user_file("test_universe_cache.json"), player_cache));
    ASSERT_TRUE(eng::fs::write_text(user_file("test_galaxy_cache.json"), player_galaxy));
    start_universe();
    EXPECT_EQ(um->cache_path, "test_universe_cache.json");
    EXPECT_EQ(um->galaxy.path, "test_galaxy_cache.json");
    EXPECT_EQ(um->planet_id, 0);  // the test files were deleted before loading
    EXPECT_TRUE(um->galaxy.systems.empty());
    EXPECT_FALSE(eng::fs::exists(user_file("test_universe_cache.json")));

    // Gives the client something to save in both caches. The writes must land in the test files
    // while the player's files keep their exact text.
    on_planet_one();
    answer("uni_galaxy", 200, {{"sectors", Variant::array({{{"systems", Variant::array({{{"key", "k"}, {"x", 3}}})}}})}});
    EXPECT_EQ(read_json("test_universe_cache.json")["planet_id"], 1);
    EXPECT_TRUE(read_json("test_galaxy_cache.json")["systems"].contains("k"));
    std::string text;
    eng::fs::read_text(user_file("universe_cache.json"), text);
    EXPECT_EQ(text, player_cache);
    eng::fs::read_text(user_file("galaxy_cache.json"), text);
    EXPECT_EQ(text, player_galaxy);
}

TEST_F(UniverseManagerTest, StoryModeForgetsRefusesAndRestores) {
    on_planet_one();
    answer("uni_journey", 201, {{"in_transit", true}, {"remaining_seconds", 50}, {"duration_seconds", 100}});
    answer("uni_galaxy", 200, {{"sectors", Variant::array({{{"systems", Variant::array({{{"key", "k"}, {"x", 3}}})}}})}});
    um->displayed_planet = 1;
    um->region_key = "r0";
    // Taken after the replies have been cached, so any write during story mode shows up as a
    // difference.
    const std::string before = read_json("universe_cache.json").dump();

    // The network client is switched first, so whatever the manager asks for from here on is
    // already refused.
    nm->set_story_mode(true);
    um->set_story_mode(true);
    EXPECT_EQ(um->planet_id, 0);
    EXPECT_FALSE(um->has_manifest());
    EXPECT_TRUE(um->universe.empty());
    EXPECT_TRUE(um->journey.empty());
    EXPECT_TRUE(tv::AccessKey::_manifests(*um).empty());
    EXPECT_TRUE(um->anomalies.empty());
    // -1 stands for no planet shown. 0 would not do, since that is the local world.
    EXPECT_EQ(um->displayed_planet, -1);
    EXPECT_EQ(um->region_key, "");
    EXPECT_TRUE(um->galaxy.systems.empty());
    EXPECT_EQ(um->galaxy.path, "galaxy_cache.json");

    // Nothing asked (the client refuses and counts), nothing written.
    int blocked = nm->blocked_calls;
    um->refresh();
    um->start_journey(2);
    um->set_planet(4);
    // One refused call each for the universe, the journey and the manifest of planet 4.
    EXPECT_EQ(nm->blocked_calls, blocked + 3);
    answer("uni_manifest_4", 200, manifest_with_regions());
    EXPECT_EQ(read_json("universe_cache.json").dump(), before);

    um->set_story_mode(true);  // already on: nothing
    nm->set_story_mode(false);
    um->set_story_mode(false);
    // The planet chosen during story mode is discarded: the player is back on 1, not 4, with
    // manifest, journey and galaxy as they were before.
    EXPECT_EQ(um->planet_id, 1);
    EXPECT_TRUE(um->has_manifest());
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(um->all_planets().size(), 3u);
    EXPECT_TRUE(um->galaxy.systems.contains("k"));
}

TEST_F(UniverseManagerTest, GameManagerSwitchesStoryModeThroughItsNeighbour) {
    on_planet_one();
    ASSERT_TRUE(tv::UpwardHooks::get().universe_story_mode);
    // The hooks read the manager's state at the time of the call, so the planet id is 1 here and 0
    // once story mode is on.
    EXPECT_EQ(tv::UpwardHooks::get().planet_id(), 1);
    EXPECT_TRUE(tv::UpwardHooks::get().has_manifest());
    tv::UpwardHooks::get().universe_story_mode(true);
    EXPECT_TRUE(um->story_mode);
    EXPECT_EQ(tv::UpwardHooks::get().planet_id(), 0);
}

TEST_F(UniverseManagerTest, LandSavesAndRebuildsThePlanetScene) {
    show_planet(1);
    gm->local_player_state->restored = true;
    int rebuilds = 0;
    bool saved_before_rebuild = false;
    // Stands in for the scene rebuild and notes whether the save file exists at that moment.
    // Checking after land() could not tell whether the save came before or after the rebuild.
    tv::UpwardHooks::get().reload_planet_scene = [&] {
        ++rebuilds;
        saved_before_rebuild = eng::fs::exists(user_file(save->save_path));
    };
    um->land();
    EXPECT_FALSE(gm->local_player_state->restored);
    EXPECT_TRUE(gm->board_on_arrival);  // the ship's default
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(saved_before_rebuild);

    // Reset because the first landing switched it on. With the hook now answering false, landing
    // must leave the player outside the ship.
    gm->board_on_arrival = false;
    tv::UpwardHooks::get().ship_third_default = [] { return false; };
    um->land();
    EXPECT_FALSE(gm->board_on_arrival);
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(UniverseManagerTest, SignedOutRequestsAreDropped) {
    nm->token.clear();
    um->refresh();
    // Without a token the manifest request of a planet change is dropped like the three direct
    // requests around it.
    um->set_planet(5);
    um->start_journey(2);
    um->check_journey();
    EXPECT_TRUE(paths().empty());
}

}  // namespace
