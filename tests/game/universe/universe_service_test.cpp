// The universe client against the local stand-in of the web service: sign-in brings the universe
// and the manifest, journeys are timed and ended by the service, presence, anomalies and galaxy.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/text.h"

#include "game/services.h"
#include "game/universe/universe_manager.h"
#include "tests/game/networking/net_world.h"
#include "game/core/upward_hooks.h"

using namespace nettest;
using eng::Variant;
using tv::UniverseManager;

namespace {

// Looks for an exact "METHOD path" line in the service's request log. The log is fetched anew on
// each call, so the answer covers requests made up to now.
bool logged(const std::string& line) {
    auto all = service_requests();
    return std::find(all.begin(), all.end(), line) != all.end();
}

class UniverseServiceTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        um = w.tree.root()->add_new_child<UniverseManager>();
        // The hook looks up player when it is called, so it gives null until show_planet has made
        // one and finds the new one afterwards.
        tv::UpwardHooks::get().scene_player = [this]() -> eng::Node3D* { return player.get(); };
        um->start(w.gm->user_args);
        // The signals are connected before any test signs in, so the vectors hold everything from
        // the first reply on.
        um->manifest_ready.connect([this](int id) { ready.push_back(id); });
        um->journey_updated.connect([this](Variant j) { journeys.push_back(j); });
        um->journey_refused.connect([this](std::string m) { refusals.push_back(m); });
    }
    // Signed in, on the service's planet 1 with its manifest.
    void arrive() {
        ASSERT_TRUE(w.sign_in());
        ASSERT_TRUE(w.run_until([this] { return um->has_manifest(); }));
        ASSERT_TRUE(w.settle());
    }
    // Builds a scene with a player at the given spot and marks the current planet as shown.
    // Clearing the region key makes the next region count as the first one, which is entered
    // without a "Région" toast.
    void show_planet(float x, float z) {
        // The tree takes ownership of the new scene and hands back a plain pointer to it.
        eng::Node* world = w.tree.set_current_scene(std::make_unique<eng::Node>("World"));
        w.gm->world = world;
        player = world->add_new_child<eng::Node3D>("Player");
        player->set_position({x, 0, z});
        um->displayed_planet = um->planet_id;
        um->region_key = "";
    }

    NetWorld w;
    UniverseManager* um = nullptr;
    eng::Ref<eng::Node3D> player;
    std::vector<int> ready;
    std::vector<Variant> journeys;
    std::vector<std::string> refusals;
};

TEST_F(UniverseServiceTest, SignInBringsTheUniverseAndTheCurrentManifest) {
    arrive();
    EXPECT_EQ(um->planet_id, 1);
    EXPECT_EQ(ready, std::vector<int>{1});
    EXPECT_EQ(um->planet_name(), "Vuded");
    EXPECT_EQ(um->all_planets().size(), 5u);
    EXPECT_EQ(um->current_galaxy_key(), "vimel");
    EXPECT_EQ(um->current_galaxy_pos(), eng::Vec3(12, 4, -30));
    EXPECT_FALSE(um->region_at(0, 0).empty());
    EXPECT_TRUE(logged("GET universe"));
    EXPECT_TRUE(logged("GET planets/1/manifest"));
    // The client starts on the local world, id 0, which has no manifest on the service.
    EXPECT_FALSE(logged("GET planets/0/manifest"));
    Variant cache = eng::parse_json(read_user_file("universe_cache.json"));
    EXPECT_EQ(cache["planet_id"], 1);
    EXPECT_TRUE(cache["manifests"].contains("1"));
}

TEST_F(UniverseServiceTest, JourneyRunsUntilTheServiceEndsItThenLands) {
    arrive();
    um->start_journey(2);
    // Waits for the signal because start_journey just queues the request; the record changes when
    // the reply comes in.
    ASSERT_TRUE(w.run_until([this] { return !journeys.empty(); }));
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(um->journey["to_planet_id"], 2);
    EXPECT_NEAR(um->remaining_seconds(), 80, 2);  // same system, orbits 1 and 2
    EXPECT_NEAR(um->progress(), 0, 0.05);

    // Asked again while still under way: the planet stays.
    um->check_journey();
    // The reply must have been handled before the planet is checked, otherwise the check would
    // pass without proving anything.
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(um->planet_id, 1);

    // Ends the journey on the service's side. The client does not learn of it until check_journey
    // asks again, and the planet then comes from that reply.
    call_service("POST", "_test/finish-journey", Variant::object());
    um->check_journey();
    ASSERT_TRUE(w.run_until([this] { return um->planet_id == 2 && um->has_manifest(); }));
    EXPECT_FALSE(um->in_transit());
    EXPECT_EQ(ready.back(), 2);

    show_planet(0, 0);
    // show_planet marked planet 2 as shown. Setting it back to 1 gives the usual state before
    // landing, with the old planet still on screen.
    um->displayed_planet = 1;
    int rebuilds = 0;
    tv::UpwardHooks::get().reload_planet_scene = [&] { ++rebuilds; };
    um->land();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(w.gm->board_on_arrival);
}

TEST_F(UniverseServiceTest, JourneyFromAnotherPlanetIsRefused) {
    arrive();
    std::vector<int> codes;
    // Listens to the raw replies as well, because journey_refused passes on the message but not
    // the status code.
    w.nm->universe_response.connect([&](const std::string& tag, int code, const Variant&) {
        if (tag == "uni_journey") codes.push_back(code);
    });
    // Changes the planet on the client's side alone. The service still has the player on planet 1,
    // so a departure from 3 is refused with 422.
    um->planet_id = 3;
    um->start_journey(2);
    ASSERT_TRUE(w.run_until([this] { return !refusals.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{422});
    EXPECT_EQ(refusals[0], "Le départ doit être la planète où vous vous trouvez.");
    EXPECT_FALSE(um->in_transit());
}

TEST_F(UniverseServiceTest, RedirectByGalaxyKeyReplacesTheJourney) {
    arrive();
    um->start_journey(2);
    // The first journey has to be confirmed before the redirect, which needs one under way and
    // would otherwise overtake it in the queue.
    ASSERT_TRUE(w.run_until([this] { return journeys.size() == 1; }));
    um->redirect_journey(0, "orsane:1");
    ASSERT_TRUE(w.run_until([this] { return journeys.size() == 2; }));
    EXPECT_EQ(um->journey["to_galaxy_key"], "orsane:1");
    // The request named just the galaxy key; the service filled in the planet id that belongs to
    // it.
    EXPECT_EQ(um->journey["to_planet_id"], 3);
    EXPECT_TRUE(um->in_transit());
}

TEST_F(UniverseServiceTest, WalkingIntoRegionsReportsPresence) {
    arrive();
    show_planet(5, 5);
    ASSERT_TRUE(w.run_until([this] {
        return std::any_of(w.toasts.begin(), w.toasts.end(),
                           [](const Toast& t) { return eng::text::starts_with(t.text, "Nouvelle région"); });
    }));
    EXPECT_EQ(um->region_key, "vuded-zuruzid-demo");
    EXPECT_EQ(w.toasts.back().text, "Nouvelle région explorée : Vallée centrale");
    ASSERT_TRUE(w.settle());

    w.toasts.clear();
    player->set_position({390, 0, -310});
    // Two toasts are due in a fixed order. The change of region is noticed locally at once, while
    // the "explored" toast waits for the service's answer to the presence report.
    ASSERT_TRUE(w.run_until([this] { return w.toasts.size() >= 2; }));
    EXPECT_EQ(w.toasts[0].text, "Région : Crêtes du nord");
    EXPECT_EQ(w.toasts[1].text, "Nouvelle région explorée : Crêtes du nord");
    EXPECT_TRUE(logged("POST me/presence"));
}

TEST_F(UniverseServiceTest, AnomaliesAndGalaxySectorsAreCached) {
    arrive();
    std::vector<int> anomaly_systems;
    um->anomalies_ready.connect([&](int id) { anomaly_systems.push_back(id); });
    int galaxy_changes = 0;
    um->galaxy_changed.connect([&] { ++galaxy_changes; });
    um->fetch_anomalies(um->system_of(1));
    um->fetch_galaxy_around(um->current_galaxy_pos());
    ASSERT_TRUE(w.run_until([&] { return !anomaly_systems.empty() && galaxy_changes > 0; }));
    EXPECT_EQ(anomaly_systems, std::vector<int>{1});
    // The sector index rounds down, so z = -30 lies in sector -1 and not 0, while 12 and 4 lie in
    // sector 0.
    EXPECT_TRUE(logged("GET galaxy/sectors/0/0/-1?radius=1"));
    EXPECT_TRUE(um->galaxy.has_sector(0, 0, -1));
    // Radius 1 reaches one sector each way, so z covers -2 to 0 and this is a corner of the block.
    EXPECT_TRUE(um->galaxy.has_sector(-1, -1, -2));  // radius 1 around it
    EXPECT_TRUE(um->galaxy.systems.contains("vimel"));
    EXPECT_FALSE(um->galaxy.nearby(um->current_galaxy_pos(), 300, "vimel").empty());
    EXPECT_TRUE(eng::parse_json(read_user_file("galaxy_cache.json"))["systems"].contains("vimel"));
    EXPECT_TRUE(eng::parse_json(read_user_file("universe_cache.json"))["anomalies"].contains("1"));
}

TEST(UniverseStartUp, StartsAfterTheWebServiceClientWithTestFiles) {
    eng::SceneTree tree;
    // argv needs writable char pointers, which string literals cannot provide, hence the arrays.
    char prog[] = "tessaroven", test[] = "--tv-test", no_net[] = "--tv-no-net";
    char* argv[] = {prog, test, no_net};
    tv::start_services(tree, tv::user_args_from(3, argv));
    ASSERT_TRUE(UniverseManager::get());
    ASSERT_TRUE(tv::NetworkManager::get());
    // A higher index means the manager was added after the network client it depends on.
    EXPECT_GT(UniverseManager::get()->index_in_parent(), tv::NetworkManager::get()->index_in_parent());
    EXPECT_EQ(UniverseManager::get()->cache_path, "test_universe_cache.json");
    EXPECT_EQ(UniverseManager::get()->galaxy.path, "test_galaxy_cache.json");
    EXPECT_EQ(tv::UpwardHooks::get().displayed_planet(), -1);
}

}  // namespace
