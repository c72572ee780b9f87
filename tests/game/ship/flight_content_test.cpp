// What a flight fills space with besides its two planets: the destinations it can aim at and ask
// a journey to, the anomalies of the departure system with their scan into the codex, the rocks
// of the asteroid field with their harvest, and the cabin console's prompt and action in flight.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;

// The expected anomaly_pos() below scales these fractions by 200 km on x and z and by 80 km on y:
// 0.25, -0.1, 0.5 becomes 50000, -8000, 100000.
const eng::Variant BEACON = {{"idx", 0}, {"id", "a:7:0"}, {"kind", "beacon"}, {"codex_code", "ANO-0001"},
                             {"name", "Test"}, {"x", 0.25}, {"y", -0.1}, {"z", 0.5}};
const eng::Variant WRECK = {{"idx", 1}, {"id", "a:7:1"}, {"kind", "wreck"}, {"codex_code", "ANO-0002"},
                            {"name", "Test2"}, {"x", -0.5}, {"y", 0.0}, {"z", 0.1}};

// A universe of one system (id 5, galaxy key "k5" at the galaxy's origin) holding the departure
// planet 3 and two more planets; the codex and the bag services are in the tree.
struct SystemFlight : tvtest::FlightFixture {
    tv::DiscoveryManager* dm = nullptr;
    tv::InventoryManager* inv = nullptr;
    SystemFlight() {
        // The hooks live in one shared object, so callbacks set by an earlier test are dropped
        // before the services are built.
        tv::UpwardHooks::get() = {};
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        // Planet 6 has neither a name nor an orbit on purpose: it exercises the fallbacks, "?" and
        // the first orbit.
        universe->universe = {
            {"systems",
             eng::Variant::array({{{"id", 5},
                                   {"name", "Sol"},
                                   {"galaxy_key", "k5"},
                                   {"galaxy_position", {0, 0, 0}},
                                   {"planets", eng::Variant::array({{{"id", 3}, {"star_system_id", 5}, {"name", "Alpha"}},
                                                                    {{"id", 4}, {"star_system_id", 5}, {"name", "Beta"},
                                                                     {"seed", 30}, {"orbit", 2}},
                                                                    {{"id", 6}, {"star_system_id", 5}}})}}})}};
        // The constructor stops short of launching, so each test can still add stars, anomalies or
        // a journey that the flight reads when it starts.
        universe->displayed_planet = 3;
        universe->planet_id = 3;
    }
};

// The list holds the system's planets in record order, without the departure planet, followed by
// the stars. The checks by index below rely on that order.
TEST(Destinations, PlanetsOfTheSystemAndNearbyStars) {
    SystemFlight s;
    s.universe->galaxy.systems["k9"] = {{"name", "Véga"}, {"x", 0}, {"y", 0}, {"z", 20},
                                        {"planets", eng::Variant::array({{{"key", "k9:1"}}})}};
    s.universe->galaxy.systems["k10"] = {{"name", "Vide"}, {"x", 30}, {"y", 0}, {"z", 0}, {"planets", eng::Variant::array()}};
    // Ids that are no whole numbers name no planet; an orbit that is none counts as the first.
    eng::Variant& planets = s.universe->universe["systems"][0]["planets"];
    planets.push_back({{"id", "8"}, {"star_system_id", 5}, {"name", "Texte"}});
    planets.push_back({{"id", 9.5}, {"star_system_id", 5}, {"name", "Fraction"}});
    planets.push_back({{"id", 10}, {"star_system_id", 5}, {"name", "Loin"}, {"orbit", "loin"}});
    // A fractional orbit is not rounded: taken as 2 it would put Demi at 480 km, while the check
    // below wants 380 km.
    planets.push_back({{"id", 11}, {"star_system_id", 5}, {"name", "Demi"}, {"orbit", 2.5}});
    Flight* f = s.launch();
    ASSERT_EQ(f->dests.size(), 5u);  // Beta, 6, Loin, Demi and Véga (a system without planets is no destination)
    EXPECT_EQ(f->dests[0].name, "Beta");
    EXPECT_EQ(f->dests[0].id, 4);
    EXPECT_EQ(f->dests[1].name, "?");
    // Distances are taken from the departure planet's centre, not from the ship, and turned from
    // metres into kilometres.
    const auto km_out = [f](const tv::Destination& d) {
        return glm::length(d.node.get()->position() - f->origin_pos) / 1000.0f;
    };
    EXPECT_NEAR(km_out(f->dests[0]), 480.0f, 0.5f);  // orbit 2: 0.7 + 0.5 of 400 km
    // First orbit: (0.7 + 0.25) of 400 km is 380 km. The three planets reach it by a missing
    // orbit, a text one and a fractional one.
    for (size_t i : {size_t(1), size_t(2), size_t(3)}) EXPECT_NEAR(km_out(f->dests[i]), 380.0f, 0.5f) << f->dests[i].name;
    const tv::Destination& star = f->dests[4];
    EXPECT_EQ(star.name, "Véga (20 al)");
    // A star has no planet id, so the entry carries 0 and is identified by the key of the system's
    // planet.
    EXPECT_EQ(star.id, 0);
    EXPECT_EQ(star.key, "k9:1");
    const eng::Vec3 to_star = star.node.get()->position() - f->ship->position();
    // The 20 al appear in the name alone. The marker itself stands 1500 km away, measured from the
    // ship and not from the planet.
    EXPECT_NEAR(glm::length(to_star), 1500000.0f, 1.0f);
    EXPECT_GT(eng::safe_normalize(to_star).y, 0.999f);  // the galaxy's z is the scene's vertical
}

TEST(Destinations, AimedWithinSixDegreesAndPicked) {
    SystemFlight s;
    Flight* f = s.launch();
    auto* net = s.tree.root()->add_new_child<tv::NetworkManager>();
    net->story_mode = true;  // the client counts the calls it refuses
    f->dests.clear();
    // No frame runs in this test, so the ship stays here and one reading of its position serves
    // every marker.
    const eng::Vec3 p = f->ship->position();
    struct Case {
        float degrees;
        bool aimed;
    };
    for (const Case& c : {Case{0.0f, true}, Case{5.9f, true}, Case{7.0f, false}}) {
        f->dests.clear();
        auto* n = f->add_new_child<eng::Node3D>("Marker");
        const float a = eng::deg_to_rad(c.degrees);
        // The marker sits 50 km out, turned from -z by the case's angle: at 7 degrees it is about
        // 6.1 km to the side.
        n->set_position(p + eng::Vec3(std::sin(a), 0.0f, -std::cos(a)) * 50000.0f);
        // The identity basis points the nose along -z, the axis the angles are measured from. Any
        // other heading left by the launch would shift every case.
        f->ship->set_basis(eng::Mat3(1.0f));
        f->dests.push_back({eng::Ref<eng::Node3D>(n), "Cible", 4, ""});
        EXPECT_EQ(f->aimed_dest() != nullptr, c.aimed) << c.degrees;
        const int before = net->blocked_calls;
        EXPECT_EQ(f->pick_aimed(), c.aimed);
        // Each request that pick_aimed() sends is refused and counted, so a difference of 1 means
        // one request, and 0 means a miss sends nothing.
        EXPECT_EQ(net->blocked_calls - before, c.aimed ? 1 : 0);
    }
    // The last case misses and leaves the message alone, so this text is still the one from the
    // pick at 5.9 degrees.
    EXPECT_EQ(f->message, "Demande de cap vers Cible…");
    // A session leaves the choice to the host's terminal.
    tv::MultiplayerManager session;
    // The flight is never handed this object; it finds the active session by itself.
    session.active = true;
    f->dests.clear();
    auto* n = f->add_new_child<eng::Node3D>("Marker");
    n->set_position(p + eng::Vec3(0, 0, -50000));
    f->dests.push_back({eng::Ref<eng::Node3D>(n), "Cible", 4, ""});
    const int before = net->blocked_calls;
    // The pick still returns true, because a destination was aimed at, although no request leaves.
    EXPECT_TRUE(f->pick_aimed());
    EXPECT_EQ(net->blocked_calls, before);
    EXPECT_EQ(f->message.rfind("En session :", 0), 0u);
}

TEST(Anomalies, PlacedFromCheckedRecords) {
    SystemFlight s;
    eng::Variant bad_coordinate = WRECK;
    // Its own id keeps this record from passing for a second copy of WRECK, so that its
    // coordinates alone are under test.
    bad_coordinate["id"] = "a:7:2";
    bad_coordinate["x"] = "loin";
    // The text x and the missing z each count as 0, and WRECK's y is 0 already, so the record is
    // kept and lands at the origin.
    bad_coordinate.erase("z");
    eng::Variant numeric_id = BEACON;
    numeric_id["id"] = 12;
    eng::Variant other_code = BEACON;
    other_code["codex_code"] = "ITM-X";
    // The key is the system's id written as text. The numeric id, the foreign codex code and the
    // bare string are dropped; the other three keep their order, which makes bad_coordinate entry
    // 2.
    s.universe->anomalies["5"] = eng::Variant::array({BEACON, WRECK, numeric_id, other_code, bad_coordinate, "text"});
    Flight* f = s.launch();
    ASSERT_EQ(f->anomaly_nodes.size(), 3u);
    EXPECT_EQ(Flight::anomaly_pos(BEACON), eng::Vec3(50000.0f, -8000.0f, 100000.0f));
    // The frame's offset is subtracted in double precision and the result narrowed afterwards, so
    // a large offset does not cost metres of rounding.
    EXPECT_EQ(f->anomaly_nodes[0].pos, eng::Vec3(eng::DVec3(Flight::anomaly_pos(BEACON)) - f->abs_vec()));
    EXPECT_EQ(f->anomaly_nodes[2].pos, eng::Vec3(0.0f));
    EXPECT_EQ(f->anomaly_nodes[1].node.get()->scale(), eng::Vec3(8.0f));
    // Delivered again: nothing changes once entries exist.
    tv::AccessKey::_spawn_anomalies(*f);
    EXPECT_EQ(f->anomaly_nodes.size(), 3u);
    // Moving the frame moves the entries with it.
    f->ship->set_position(f->ship->position() + eng::Vec3(30000, 0, 0));
    // The offset to the ship is what a shift of the frame must preserve, since both positions
    // change.
    const eng::Vec3 off = f->anomaly_nodes[0].pos - f->ship->position();
    // Without a real shift the two checks below would pass with nothing moved, hence the
    // assertion.
    ASSERT_TRUE(f->recenter());
    EXPECT_LT(glm::length(f->anomaly_nodes[0].pos - f->ship->position() - off), 0.05f);
    // An entry keeps its position twice, in pos and on its node. Shifting one alone would part the
    // picture from the stored place.
    EXPECT_LT(glm::length(f->anomaly_nodes[0].node.get()->position() - f->anomaly_nodes[0].pos), 0.05f);
}

TEST(Anomalies, AskedForOnlyWhenUnknownAndOnline) {
    SystemFlight s;
    auto* net = s.tree.root()->add_new_child<tv::NetworkManager>();
    net->story_mode = true;
    int before = net->blocked_calls;
    Flight* f = s.launch();
    EXPECT_EQ(net->blocked_calls, before);  // offline: none asked for
    EXPECT_TRUE(f->anomaly_nodes.empty());
    // They arrive later: spawned on the universe's signal.
    s.universe->anomalies["5"] = eng::Variant::array({BEACON});
    // The signal carries just the system's id, so the records must be stored in the universe
    // before it is emitted.
    s.universe->anomalies_ready.emit(5);
    EXPECT_EQ(f->anomaly_nodes.size(), 1u);
}

TEST(Anomalies, ThreeSecondsOfScanMakeTheDiscovery) {
    SystemFlight s;
    s.universe->anomalies["5"] = eng::Variant::array({BEACON, WRECK});
    Flight* f = s.launch();
    f->ship->set_position(f->anomaly_nodes[0].pos + eng::Vec3(0, 0, 100));
    f->velocity = eng::Vec3(0.0f);
    ASSERT_EQ(f->nearest_anomaly(), 0);
    EXPECT_EQ(f->prompt_fps(), "Scanner l'anomalie (maintenir)  0 %");
    int ticks = 0;
    bool made = false;
    // The cap of 12 ticks, twice the time needed, turns a scan that never completes into a failure
    // instead of an endless loop.
    while (!made && ticks < 12) {
        made = f->scan_tick(f->nearest_anomaly(), 0.5);
        ++ticks;
    }
    EXPECT_TRUE(made);
    EXPECT_GE(ticks, 6);
    // Three seconds in steps of 0.5 make 6 ticks. A seventh is allowed because six rounded sixths
    // may add up to just under 1.
    EXPECT_LE(ticks, 7);
    EXPECT_TRUE(s.dm->is_discovered("ANO-0001"));
    EXPECT_EQ(eng::get_string(s.dm->discoveries["ANO-0001"], "source"), "space_scan");
    EXPECT_EQ(f->message.rfind("Anomalie cataloguée : ", 0), 0u);
    EXPECT_FALSE(f->scan_tick(0, 0.5));  // a discovered anomaly reports nothing
    // The ship is still in range here: it is the discovery that removes the prompt.
    EXPECT_EQ(f->prompt_fps(), "");
}

// The player's way: holding interact through the flight's frames, out of range then in range.
TEST(Anomalies, HoldingInteractScansInRangeOnly) {
    SystemFlight s;
    s.universe->anomalies["5"] = eng::Variant::array({WRECK});
    Flight* f = s.launch();
    // The input state is shared by the whole process, so the press lasts across the hold() calls
    // and must be released at the end.
    eng::Input::get().action_press("interact");
    const auto hold = [&](const eng::Vec3& offset, double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05) {
            // process() can move the ship, so each pass puts it back at rest. Reading pos afresh
            // keeps the offset right even if the frame was shifted in between.
            f->ship->set_position(f->anomaly_nodes[0].pos + offset);
            f->velocity = eng::Vec3(0.0f);
            f->thrust_pct = 0.0f;
            f->process(0.05);
        }
    };
    hold({0, 0, 260}, 1.0);
    // At 260 m no anomaly is targeted, and the held key builds up no progress that could count
    // later.
    EXPECT_EQ(f->scan_target, -1);
    EXPECT_EQ(f->scan_value, 0.0f);
    EXPECT_EQ(s.dm->get_progress("ANO-0002"), 0.0);
    hold({0, 0, 100}, 2.0);
    EXPECT_EQ(f->scan_target, 0);
    // Two of the three seconds give 0.667. The tolerance of 0.02 covers one frame more or less, as
    // 0.05 / 3 is about 0.017.
    EXPECT_NEAR(f->scan_value, 2.0f / 3.0f, 0.02f);
    EXPECT_FALSE(s.dm->is_discovered("ANO-0002"));
    // Progress carries over from the previous call: 2.0 + 1.1 s passes the three seconds with
    // about two frames to spare.
    hold({0, 0, 100}, 1.1);
    eng::Input::get().action_release("interact");
    EXPECT_TRUE(s.dm->is_discovered("ANO-0002"));
    EXPECT_EQ(eng::get_string(s.dm->discoveries["ANO-0002"], "source"), "space_scan");
}

TEST(Asteroids, SameFieldEveryFlightAndClearOfThePlanets) {
    SystemFlight s;
    // The journey gives the flight a destination planet, so the clearance around target_pos is
    // tested as well.
    s.universe->journey = {{"in_transit", true}, {"to_planet_id", 4}, {"local_arrival", s.now + 60}};
    std::vector<eng::Vec3> first;
    for (int run = 0; run < 2; ++run) {
        Flight* f = s.launch();
        std::vector<eng::Vec3> rocks;
        for (const tv::Asteroid& a : f->asteroids) {
            const eng::Vec3 p = a.node.get()->position();
            EXPECT_GE(glm::length(p - f->origin_pos), 2.6f * Flight::R_ORIGIN);
            EXPECT_GE(glm::length(p - f->target_pos), 3.2f * Flight::R_TARGET);
            EXPECT_GE(a.r, 20.0f);
            EXPECT_LE(a.r, 90.0f);
            rocks.push_back(p);
        }
        // The lower bound also keeps the checks in the loop from passing on an empty field.
        EXPECT_GT(rocks.size(), 50u);
        EXPECT_LE(rocks.size(), size_t(Flight::ASTEROIDS));
        // The comparison is exact, without tolerance: the field must be generated identically, in
        // the same order, on each launch.
        if (run == 0) first = rocks;
        else EXPECT_EQ(rocks, first);
        // The first flight leaves the world before the next launch. The positions were copied, so
        // they outlive its nodes.
        s.world->remove_child(f);
    }
}

TEST(Asteroids, HarvestBelowSixtyMetresASecond) {
    SystemFlight s;
    Flight* f = s.launch();
    ASSERT_FALSE(f->asteroids.empty());
    tv::Asteroid& rock = f->asteroids.front();
    const eng::Vec3 at = rock.node.get()->position() + eng::Vec3(0, 0, rock.r + 30.0f);
    struct Case {
        float speed;
        const char* prompt;
        int64_t quartz;
    };
    // The refused case comes first because a harvest uses up the rock. At 61 m/s there is neither
    // prompt nor quartz; at 50 m/s there are both.
    for (const Case& c : {Case{61.0f, "", 0}, Case{50.0f, "Récolter l'astéroïde", 1}}) {
        f->ship->set_position(at);
        f->velocity = {c.speed, 0, 0};
        EXPECT_EQ(f->prompt_fps(), c.prompt) << c.speed;
        f->interact_fps();
        EXPECT_EQ(s.inv->count("quartz"), c.quartz) << c.speed;
    }
    // A harvested rock stays in the list, marked dead and hidden, which is why the reference taken
    // above can still be read.
    EXPECT_FALSE(rock.alive);
    EXPECT_FALSE(rock.node.get()->visible());
    EXPECT_EQ(f->message, "+1 " + s.inv->item_name("quartz"));
}

TEST(Asteroids, AFullBagKeepsTheRock) {
    SystemFlight s;
    Flight* f = s.launch();
    const int64_t limit = s.inv->stack_limit("quartz");
    // A limit of 0 means the stack is unbounded, so the bag could not be filled.
    if (limit == 0) GTEST_SKIP() << "quartz has no stack limit";
    s.inv->items["quartz"] = limit;
    tv::Asteroid& rock = f->asteroids.front();
    f->ship->set_position(rock.node.get()->position() + eng::Vec3(0, 0, rock.r + 10.0f));
    f->velocity = eng::Vec3(0.0f);
    // Cleared so that the check for "+1" reads nothing left over from before the interaction.
    f->message.clear();
    f->interact_fps();
    EXPECT_TRUE(rock.alive);
    EXPECT_EQ(s.inv->count("quartz"), limit);
    EXPECT_EQ(f->message.find("+1"), std::string::npos);
}

TEST(Console, MessagesInFlight) {
    SystemFlight s;
    s.universe->journey = {{"in_transit", true}, {"to_planet_id", 4}, {"local_arrival", s.now + 60}};
    Flight* f = s.launch();
    // A live rock within reach would offer its harvest to the same key and could hide the
    // console's message.
    for (tv::Asteroid& a : f->asteroids) a.alive = false;
    f->velocity = eng::Vec3(0.0f);
    f->interact_fps();
    EXPECT_EQ(f->message, "Approchez Beta et ralentissez (< 120 m/s) pour entrer en orbite.");
    // Two radii from the centre and at rest is inside the orbit zone of 3 radii and 120 m/s.
    f->ship->set_position(f->target_pos + eng::Vec3(0, 0, 2.0f * Flight::R_TARGET));
    f->interact_fps();
    EXPECT_EQ(f->message, "Orbite stable. Arrivée validée par l'Vevazudevaru dans 1:00.");
    EXPECT_FALSE(f->descent);  // the console never lands the ship
    f->land();
    // The arrival is still waiting for its time, so the descent is switched on by hand to reach
    // its prompt.
    f->descent = true;
    EXPECT_EQ(f->prompt_fps().rfind("Descente guidée : ", 0), 0u);
    // The descent flag is still set: landing takes precedence and silences the prompt.
    f->landing = true;
    EXPECT_EQ(f->prompt_fps(), "");
}

}  // namespace
