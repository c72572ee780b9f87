// The universe client's travel side: journey timing, journey requests and refusals, regions and
// presence, anomalies and galaxy sectors.
#include <gtest/gtest.h>

#include <cmath>

#include "game/diagnostics/access_key.h"
#include "tests/game/universe/universe_fixture.h"
#include "game/core/upward_hooks.h"

using namespace unitest;
using tv::UniverseManager;

namespace {

// Journey, region, anomaly and galaxy tests that need no walking player; those that do use the
// presence fixture further down.
class UniverseTravelTest : public UniverseFixture {};

// The service sends seconds left, and the client turns them into an absolute arrival time on its
// own clock. Since that time is what gets cached, a journey keeps counting while the game is
// closed.
TEST_F(UniverseTravelTest, JourneyTimingSurvivesARestart) {
    std::vector<Variant> updates;
    um->journey_updated.connect([&](Variant j) { updates.push_back(j); });
    answer("uni_journey", 200, {{"in_transit", true}, {"remaining_seconds", 120}, {"duration_seconds", 300},
                                {"from_planet_id", 1}, {"to_planet_id", 2}});
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_DOUBLE_EQ(updates[0]["local_arrival"].get<double>(), now + 120);
    EXPECT_TRUE(um->in_transit());
    EXPECT_NEAR(um->remaining_seconds(), 120, 1e-6);
    // 120 of 300 seconds are left, so progress is 1 - 120 / 300 = 0.6.
    EXPECT_NEAR(um->progress(), 0.6, 1e-9);

    // Fifty seconds pass before the restart, so 70 of 300 seconds remain. Had the cache kept the
    // seconds left, the client would still report 120.
    now += 50;
    start_universe();
    EXPECT_TRUE(um->in_transit());
    EXPECT_NEAR(um->remaining_seconds(), 70, 1e-6);
    EXPECT_NEAR(um->progress(), 1 - 70.0 / 300, 1e-9);
    // Well past the arrival, the remaining time stops at 0 and progress at 1 instead of running
    // beyond them.
    now += 500;
    EXPECT_EQ(um->remaining_seconds(), 0);
    EXPECT_EQ(um->progress(), 1);
}

TEST_F(UniverseTravelTest, ProgressEdgeCases) {
    struct Case {
        const char* name;
        Variant journey;
        // Expects true when the flag is set and local_arrival is a number. The flag alone is not
        // enough, so a missing or textual arrival time means no transit.
        bool in_transit;
        double remaining, progress;
    };
    // Must equal the fixture's clock, since the arrival times below are offsets from it.
    const double t = 1'800'000'000.0;
    // Progress is 1 - remaining / duration, held between 0 and 1, and a duration that is missing
    // or zero counts as one second. So 0.25 s left without a duration gives 0.75, and 30 s left of
    // 10 gives 0 rather than -2.
    const Case cases[] = {
        {"half", {{"in_transit", true}, {"duration_seconds", 120}, {"local_arrival", t + 60}}, true, 60, 0.5},
        {"no_duration", {{"in_transit", true}, {"local_arrival", t + 0.25}}, true, 0.25, 0.75},
        {"zero_duration", {{"in_transit", true}, {"duration_seconds", 0}, {"local_arrival", t + 0.5}}, true, 0.5, 0.5},
        {"more_left_than_duration", {{"in_transit", true}, {"duration_seconds", 10}, {"local_arrival", t + 30}}, true, 30, 0},
        {"arrived", {{"in_transit", true}, {"duration_seconds", 10}, {"local_arrival", t - 5}}, true, 0, 1},
        {"no_arrival_time", {{"in_transit", true}, {"duration_seconds", 10}}, false, 0, 1},
        {"arrival_not_a_number", {{"in_transit", true}, {"local_arrival", "soon"}}, false, 0, 1},
        {"not_in_transit", {{"in_transit", false}, {"local_arrival", t + 9}}, false, 9, 0},
        {"empty", Variant::object(), false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is assigned directly, so each case tests the reading of it and not the
        // clean-up that a reply goes through.
        um->journey = c.journey;
        EXPECT_EQ(um->in_transit(), c.in_transit);
        EXPECT_NEAR(um->remaining_seconds(), c.remaining, 1e-6);
        EXPECT_NEAR(um->progress(), c.progress, 1e-9);
    }
}

TEST_F(UniverseTravelTest, RecordNotInTransitHasNoArrivalTime) {
    // The reply carries an arrival time, but a record that is not in transit has it removed, so no
    // stale countdown is left behind.
    answer("uni_journey", 200, {{"in_transit", false}, {"to_planet_id", 2}, {"local_arrival", now + 99}});
    EXPECT_FALSE(um->journey.contains("local_arrival"));
    EXPECT_FALSE(um->in_transit());
    // An empty record changes nothing and announces nothing.
    int updates = 0;
    // Connected after the first reply, so the count covers the empty record alone.
    um->journey_updated.connect([&](Variant) { ++updates; });
    answer("uni_journey", 200, Variant::object());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(um->journey["to_planet_id"], 2);
}

TEST_F(UniverseTravelTest, MeJourneyWithEmptyRecordStillMovesThePlayer) {
    on_planet_one();
    um->journey = {{"in_transit", false}, {"to_planet_id", 9}};
    // A full copy, so the later comparison catches any key that was added, dropped or changed.
    Variant before = um->journey;
    // The journey record and the planet are handled separately: the empty record leaves the old
    // journey as it was, while current_planet_id still moves the player because in_transit is
    // false.
    answer("uni_me_journey", 200, {{"journey", Variant::object()}, {"in_transit", false}, {"current_planet_id", 9}});
    EXPECT_EQ(um->journey, before);
    EXPECT_EQ(um->planet_id, 9);
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET planets/9/manifest"}));
    EXPECT_EQ(read_json("universe_cache.json")["planet_id"], 9);

    // Still under way, or no planet named: the planet stays.
    answer("uni_me_journey", 200, {{"journey", {{"in_transit", true}, {"remaining_seconds", 5}}}, {"in_transit", true},
                                   {"current_planet_id", 3}});
    // A null journey here leaves the stored record alone, so the transit from the reply before is
    // still on at the end. The universe reply differs: there a null journey ends the transit.
    answer("uni_me_journey", 200, {{"journey", nullptr}, {"in_transit", false}, {"current_planet_id", nullptr}});
    answer("uni_me_journey", 404, {{"in_transit", false}, {"current_planet_id", 4}});
    EXPECT_EQ(um->planet_id, 9);
    EXPECT_TRUE(um->in_transit());
}

// The message comes from the first field in "errors" with a usable text, then from "message", then
// from a fixed sentence. Empty lists, wrong types and an empty message are passed over, so the
// player is not shown a blank refusal.
TEST_F(UniverseTravelTest, RefusalMessagePrecedence) {
    struct Case {
        const char* name;
        Variant reply;
        const char* message;
    };
    // In the second case "journey" comes first but its list is empty, so the text of the next
    // field, from_planet_id, is taken. Fields are tried in reply order, not sorted by name.
    const Case cases[] = {
        {"first_text_of_the_field",
         {{"errors", {{"to_planet_id", Variant::array({"Planète inconnue.", "Deuxième."})}}}, {"message", "Le message."}},
         "Planète inconnue."},
        {"first_field_with_texts_in_reply_order",
         {{"errors", {{"journey", Variant::array()}, {"from_planet_id", Variant::array({"Mauvais départ."})}, {"to_planet_id", Variant::array({"Non."})}}}},
         "Mauvais départ."},
        {"errors_without_texts_give_the_message", {{"errors", {{"to_planet_id", Variant::array()}}}, {"message", "Le message."}},
         "Le message."},
        {"errors_not_lists", {{"errors", {{"a", "texte"}, {"b", 3}}}, {"message", "Le message."}}, "Le message."},
        {"errors_not_a_dict", {{"errors", "oops"}, {"message", "Le message."}}, "Le message."},
        {"nothing", Variant::object(), "Refusé par l'Vevazudevaru."},
        {"empty_message", {{"message", ""}}, "Refusé par l'Vevazudevaru."},
        {"not_an_object", Variant::array({1}), "Refusé par l'Vevazudevaru."},
    };
    for (const Case& c : cases) EXPECT_EQ(UniverseManager::refusal_message(c.reply), c.message) << c.name;
}

TEST_F(UniverseTravelTest, RefusedJourneyKeepsTheRecordAndSaysWhy) {
    // A journey is already under way, so a refused change must leave the player on course.
    um->journey = {{"in_transit", true}, {"to_planet_id", 2}, {"local_arrival", now + 10}};
    Variant before = um->journey;
    std::vector<std::string> refused;
    um->journey_refused.connect([&](std::string m) { refused.push_back(m); });
    nm->universe_response.emit("uni_journey", 422,
                               {{"message", "Données invalides."}, {"errors", {{"to_planet_id", Variant::array({"Planète inconnue.", "Autre."})}}}});
    // A refusal without any text in its body still emits the signal, with the fixed sentence.
    nm->universe_response.emit("uni_journey", 429, Variant::object());
    EXPECT_EQ(refused, (std::vector<std::string>{"Planète inconnue.", "Refusé par l'Vevazudevaru."}));
    EXPECT_EQ(um->journey, before);
}

// Pins down method, path, body and tag for each call. The tag matters as much as the path, because
// it decides which handler gets the reply.
TEST_F(UniverseTravelTest, RequestsTheServiceReceives) {
    on_planet_one();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* method;
        const char* path;
        // Null for the GET requests, which send no body.
        Variant body;
        const char* tag;
    };
    // When a redirect is given both an id and a key, the key wins and the id is left out, as in
    // "redirect_key". In "galaxy_negative" the sector index rounds down, so x = -5 gives -1 and
    // not 0.
    const Case cases[] = {
        {"journey", [&] { um->start_journey(2); }, "POST", "journeys", {{"from_planet_id", 1}, {"to_planet_id", 2}}, "uni_journey"},
        {"journey_key", [&] { um->start_journey_key("orsane:1"); }, "POST", "journeys",
         {{"from_planet_id", 1}, {"to_galaxy_key", "orsane:1"}}, "uni_journey"},
        {"redirect_id", [&] { um->redirect_journey(3); }, "POST", "journeys/redirect", {{"to_planet_id", 3}}, "uni_journey"},
        {"redirect_key", [&] { um->redirect_journey(3, "kelmar:2"); }, "POST", "journeys/redirect",
         {{"to_galaxy_key", "kelmar:2"}}, "uni_journey"},
        {"check", [&] { um->check_journey(); }, "GET", "me/journey", nullptr, "uni_me_journey"},
        {"universe", [&] { um->refresh(); }, "GET", "universe", nullptr, "uni_universe"},
        {"anomalies", [&] { um->fetch_anomalies(10); }, "GET", "systems/10/anomalies", nullptr, "uni_anomalies_10"},
        {"galaxy_negative", [&] { um->fetch_galaxy_around({-5, 150, 0}); }, "GET", "galaxy/sectors/-1/1/0?radius=1",
         nullptr, "uni_galaxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier requests would break the check for a single entry, and a repeated one could
        // merge into an entry already waiting.
        tv::AccessKey::_queue(*nm).clear();
        c.call();
        ASSERT_EQ(tv::AccessKey::_queue(*nm).size(), 1u);
        // A reference into the queue, good for as long as the queue is not changed, so the checks
        // below make no further calls.
        const Variant& item = tv::AccessKey::_queue(*nm)[0].item;
        EXPECT_EQ(item["method"], c.method);
        EXPECT_EQ(item["path"], c.path);
        EXPECT_EQ(item["body"], c.body);
        EXPECT_EQ(item["tag"], c.tag);
        EXPECT_EQ(item["persist"], false);
    }
}

TEST_F(UniverseTravelTest, RedirectGoesToTheFrontAndRepeatsMerge) {
    on_planet_one();
    // Queued first on purpose: the redirect added last must still end up ahead of it.
    um->check_journey();
    um->start_journey(2);
    um->start_journey(3);  // merged: the newer body wins
    um->redirect_journey(0, "kelmar:1");
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST journeys/redirect", "GET me/journey", "POST journeys"}));
    // The two journey requests became one entry that kept its place behind the check and took the
    // body of the later call.
    EXPECT_EQ(requests()[2]["body"]["to_planet_id"], 3);
}

// Neither ids of zero and below nor a position that is none or not a number can be turned into a
// path, so the calls end before anything is queued.
TEST_F(UniverseTravelTest, NoRequestForUnknownSystemsOrPositions) {
    um->fetch_anomalies(0);
    um->fetch_anomalies(-3);
    um->fetch_galaxy_around(UniverseManager::none_pos());
    um->fetch_galaxy_around({NAN, 0, 0});
    EXPECT_TRUE(paths().empty());
}

TEST_F(UniverseTravelTest, GalaxyHereFollowsTheJourney) {
    answer("uni_universe", 200, sample_universe());
    Variant universe = sample_universe();
    // The sample gives the second system no usable position. With x = 110 both ends of the trip
    // are known, 100 apart on one axis.
    universe["systems"][1]["galaxy_position"] = {110, 0, 0};
    answer("uni_universe", 200, universe);
    EXPECT_EQ(um->galaxy_here(), eng::Vec3(10, 0, 0));  // on planet 1
    um->journey = {{"in_transit", true}, {"from_planet_id", 1}, {"to_planet_id", 3}, {"duration_seconds", 100},
                   {"local_arrival", now + 25}};
    // 25 of 100 seconds are left, so progress is 0.75 and the position is 10 + 0.75 * (110 - 10) =
    // 85.
    EXPECT_EQ(um->galaxy_here(), eng::Vec3(85, 0, 0));
    um->journey["to_planet_id"] = 42;  // unknown destination: the departure
    EXPECT_EQ(um->galaxy_here(), eng::Vec3(10, 0, 0));
    um->journey["from_planet_id"] = 99;
    um->journey["to_planet_id"] = 3;  // unknown departure: the destination
    EXPECT_EQ(um->galaxy_here(), eng::Vec3(110, 0, 0));
    // With both ends unknown there is nothing to fall back on, so the result is none rather than
    // the origin.
    um->journey["to_planet_id"] = 42;
    EXPECT_TRUE(UniverseManager::is_none(um->galaxy_here()));
}

TEST_F(UniverseTravelTest, RegionAtTakesTheNearestCentreFirstOnATie) {
    um->planet_id = 1;
    um->manifest = manifest_with_regions();
    EXPECT_EQ(um->region_at(10, 0)["key"], "r0");
    EXPECT_EQ(um->region_at(50, 0)["key"], "r0");  // tie between r0 and r1
    EXPECT_EQ(um->region_at(160, 30)["key"], "r2");
    // The nearest region has no distance limit, so a point far outside still belongs to one.
    EXPECT_EQ(um->region_at(-1000, 999)["key"], "r0");
    // From x = 1 the region without a centre is 1 away, because it counts as lying at the origin,
    // while "b" at x = 10 is 9 away.
    um->manifest["regions"] = Variant::array({{{"key", "nocentre"}}, {{"key", "b"}, {"center", {{"x", 10}}}}});
    EXPECT_EQ(um->region_at(1, 0)["key"], "nocentre");  // a missing centre is the origin
    um->manifest = Variant::object();
    EXPECT_TRUE(um->region_at(0, 0).empty());
}

// Region tracking needs a shown planet scene for the current planet, a player and a session.
class PresenceTest : public UniverseFixture {
protected:
    void SetUp() override {
        UniverseFixture::SetUp();
        on_planet_one();
        show_planet(1, 10, 0);
        // Drops whatever the set-up announced, so the tests count their own toasts.
        toasts.clear();
    }
    // Picks the presence reports out of the queue, which can hold other requests such as manifests
    // as well.
    std::vector<Variant> presences() const {
        std::vector<Variant> out;
        for (const Variant& r : requests())
            if (r["tag"] == "uni_presence") out.push_back(r["body"]);
        return out;
    }
    // Advances the scene tree so that the manager's own frame update runs. The short default step
    // detects a change of region without using up the reporting period.
    void frame(double dt = 0.1) {
        tree.advance(dt);
    }
};

TEST_F(PresenceTest, FirstRegionIsSilentThenEachNewRegionIsAnnounced) {
    std::vector<std::string> changes;
    // Key and name are joined into one string, so a single comparison checks both.
    um->region_changed.connect([&](std::string key, std::string name) { changes.push_back(key + "|" + name); });
    frame();
    EXPECT_EQ(changes, std::vector<std::string>{"r0|Région 0"});
    // The first region after arriving still emits the signal and sends a report; it is just the
    // toast that is held back.
    EXPECT_TRUE(toasts.empty());
    ASSERT_EQ(presences().size(), 1u);
    EXPECT_EQ(um->region_key, "r0");

    tv::AccessKey::_queue(*nm).clear();
    frame();
    EXPECT_TRUE(presences().empty());  // same region, period not over

    // Far enough to make r2 the nearest centre. A change of region reports at once, without
    // waiting for the period to end.
    player->set_position({190, 0, 0});
    frame();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Région : Région 2");
    EXPECT_EQ(toasts[0].kind, "info");
    ASSERT_EQ(presences().size(), 1u);
    EXPECT_EQ(presences()[0]["x"], 190.0);
}

TEST_F(PresenceTest, PresenceEveryThirtySeconds) {
    frame();  // first region: a report
    tv::AccessKey::_queue(*nm).clear();
    // 29 seconds fall short of the period, and one more completes the thirty. The report then sets
    // the timer back to zero, which the last check reads directly.
    frame(29.0);
    EXPECT_TRUE(presences().empty());
    frame(1.0);
    EXPECT_EQ(presences().size(), 1u);
    EXPECT_EQ(tv::AccessKey::_presence_t(*um), 0);
}

TEST_F(PresenceTest, NoPresenceWhereThePlayerIsNotWalkingTheCurrentPlanet) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Each entry breaks exactly one condition for tracking, so a failure names the condition that
    // is no longer checked.
    const Case cases[] = {
        {"hidden_inside_an_interior", [&] { player->hide(); }},
        {"in_transit", [&] { um->journey = {{"in_transit", true}, {"local_arrival", now + 100}}; }},
        {"shown_planet_is_another", [&] { um->displayed_planet = 0; }},
        {"signed_out", [&] { nm->token.clear(); }},
        {"no_player", [&] { tv::UpwardHooks::get().scene_player = []() -> eng::Node3D* { return nullptr; }; }},
        {"no_manifest", [&] { um->manifest = Variant::object(); }},
        {"no_scene", [&] { gm->world = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts every condition back before the next one is broken. Otherwise a case could pass
        // because of what the case before it left behind, such as the empty token or the replaced
        // player hook.
        on_planet_one();
        show_planet(1, 10, 0);
        um->journey = Variant::object();
        nm->token = "token-of-the-test";
        tv::UpwardHooks::get().scene_player = [this]() -> eng::Node3D* { return player.get(); };
        c.arrange();
        frame();
        // Longer than the thirty-second period, so a report that was merely waiting for the timer
        // would show up here.
        frame(40);
        EXPECT_TRUE(presences().empty());
        // The region stays empty as well, so tracking itself is paused and not just the sending.
        // The first region afterwards will then count as newly entered.
        EXPECT_EQ(um->region_key, "");
    }
}

TEST_F(PresenceTest, PositionsRoundToTenthsAndHeadingToDegreesHalvesUp) {
    struct Case {
        float x, z, yaw_degrees;
        double rx, rz;
        int heading;
    };
    // Adding a half and rounding down gives these results: -0.25 becomes -2.5 tenths, then -2, so
    // -0.2, where rounding away from zero would give -0.3. The heading is not wrapped, so 359.7
    // degrees is sent as 360 and -179.6 as -180.
    const Case cases[] = {
        {12.34f, -7.86f, 90.4f, 12.3, -7.9, 90},
        {0.25f, -0.25f, 44.6f, 0.3, -0.2, 45},  // halves upward, also below zero
        {-0.04f, 0.049f, -0.4f, 0.0, 0.0, 0},
        {100.0f, 3.96f, -179.6f, 100.0, 4.0, -180},
        {-12.25f, 7.75f, 359.7f, -12.2, 7.8, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        tv::AccessKey::_queue(*nm).clear();
        player->set_position({c.x, 5, c.z});
        gm->local_player_state->yaw = eng::deg_to_rad(c.yaw_degrees);
        // Called directly, so neither the timer nor a change of region decides whether a report
        // goes out.
        um->send_presence();
        ASSERT_EQ(presences().size(), 1u);
        Variant body = presences()[0];
        EXPECT_EQ(body["planet_id"], 1);
        EXPECT_NEAR(body["x"].get<double>(), c.rx, 1e-9);
        EXPECT_NEAR(body["z"].get<double>(), c.rz, 1e-9);
        EXPECT_EQ(body["heading"], c.heading);
    }
}

TEST_F(PresenceTest, BrokenPositionOrNoPlayerSendsNothing) {
    player->set_position({NAN, 0, 0});
    um->send_presence();
    // The position is mended before the yaw is broken, and the yaw before the scene is removed, so
    // each call has one reason to send nothing.
    player->set_position({0, 0, 0});
    gm->local_player_state->yaw = 1e30f;  // far beyond any whole number of degrees
    um->send_presence();
    gm->local_player_state->yaw = 0;
    gm->world = nullptr;
    um->send_presence();
    EXPECT_TRUE(presences().empty());
}

TEST_F(PresenceTest, NewlyExploredRegionIsToasted) {
    // The reply says just that the region is new. The name in the toast is looked up from the
    // player's position when the reply arrives, here next to region 1.
    player->set_position({95, 0, 0});
    answer("uni_presence", 200, {{"region_new", true}});
    answer("uni_presence", 200, {{"region_new", false}});
    answer("uni_presence", 422, {{"region_new", true}});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Nouvelle région explorée : Région 1");
    EXPECT_EQ(toasts[0].kind, "success");
    // Without a scene there is no position to look a name up from, so even a successful reply
    // gives no toast.
    gm->world = nullptr;
    answer("uni_presence", 200, {{"region_new", true}});
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(UniverseTravelTest, AnomaliesAreKeptPerSystem) {
    std::vector<int> ready;
    um->anomalies_ready.connect([&](int id) { ready.push_back(id); });
    Variant list = Variant::array({{{"id", "an-1"}, {"kind", "wreck"}, {"codex_code", "ANO-0001"}, {"x", 1}, {"y", 2}, {"z", 3}}});
    answer("uni_anomalies_10", 200, {{"anomalies", list}});
    // A value that is not a list is kept as an empty one and still announced, so whoever waits for
    // system 20 gets an answer. The error reply for system 30 is neither stored nor announced.
    answer("uni_anomalies_20", 200, {{"anomalies", "many"}});
    answer("uni_anomalies_30", 500, {{"anomalies", list}});
    EXPECT_EQ(ready, (std::vector<int>{10, 20}));
    EXPECT_EQ(um->anomalies_for(10), list);
    EXPECT_TRUE(um->anomalies_for(20).empty());
    EXPECT_TRUE(um->anomalies_for(30).empty());
    // The system id becomes a text key, because JSON objects have no number keys.
    EXPECT_EQ(read_json("universe_cache.json")["anomalies"]["10"], list);
}

TEST_F(UniverseTravelTest, GalaxyReplySavedOnlyWhenItBringsSystems) {
    int changed = 0;
    um->galaxy_changed.connect([&] { ++changed; });
    // One system has no key and the other no x, so both are skipped. With nothing gained there is
    // no signal and no file is written.
    answer("uni_galaxy", 200, {{"sectors", Variant::array({{{"sx", 0}, {"systems", Variant::array({{{"name", "sans clé"}, {"x", 1}},
                                                                                                {{"key", "sans-x"}}})}}})}});
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(eng::fs::exists(user_file("galaxy_cache.json")));

    // Key and x are enough for a system to be accepted; this one has no z.
    answer("uni_galaxy", 200, {{"sectors", Variant::array({{{"sx", -1}, {"sy", 1}, {"sz", 0},
                                                            {"systems", Variant::array({{{"key", "a"}, {"x", -5}, {"y", 150}}})}}})}});
    EXPECT_EQ(changed, 1);
    // The sector is remembered under the sx, sy and sz of the reply, separately from the systems
    // in it.
    EXPECT_TRUE(um->galaxy.has_sector(-1, 1, 0));
    EXPECT_TRUE(read_json("galaxy_cache.json")["systems"].contains("a"));
}

}  // namespace
