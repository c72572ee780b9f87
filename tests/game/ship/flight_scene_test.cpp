// The flight entering the tree: its route, the start of the ship for each kind of start, the
// space scene, the sky info, the light masks taken and given back, and the helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/ship/cosmos.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;

// These static helpers need no flight and no tree, so the test calls them on bare values.
// Directions must keep length 1 for the whole range of the argument, LLONG_MIN included, since
// positions are built by multiplying them by a distance.
TEST(FlightHelpers, PlanetDirectionAtmosphereAndSeeds) {
    EXPECT_LT(glm::length(Flight::planet_dir(0) - eng::Vec3(1, 0, 0)), 1e-5f);
    EXPECT_LT(glm::length(Flight::planet_dir(-90) - eng::Vec3(0, 0, 1)), 1e-5f);
    EXPECT_NEAR(glm::length(Flight::planet_dir(45)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(Flight::planet_dir(LLONG_MIN)), 1.0f, 1e-5f);
    // An empty kind leaves the colour to the seed: seed 7 gives the same green that the local
    // world shows in FlightStart below.
    EXPECT_EQ(Flight::atm_color_for(7, ""), eng::Vec3(0.5f, 1.0f, 0.6f));
    EXPECT_EQ(Flight::atm_color_for(3, "forest"), eng::Vec3(0.45f, 0.9f, 0.55f));
    EXPECT_EQ(Flight::atm_color_for(-6, "rock"), eng::Vec3(1.0f, 0.55f, 0.3f));
    struct Case {
        eng::Variant record;
        long long seed;
    };
    // A seed counts when it is a whole number that fits a signed 64-bit integer, so 42.0 passes as
    // 42. A fraction, text, null, a record that is an array, 1e300 and 2^63 (one above the largest
    // long long) give the fallback 9 instead.
    for (const Case& c : {Case{{{"seed", 42}}, 42}, Case{{{"seed", 42.0}}, 42}, Case{{{"seed", 4.5}}, 9},
                          Case{{{"seed", "12"}}, 9}, Case{{{"seed", nullptr}}, 9}, Case{eng::Variant::array(), 9},
                          Case{{{"seed", 1e300}}, 9}, Case{{{"seed", uint64_t(1) << 63}}, 9}})
        EXPECT_EQ(Flight::seed_of(c.record, 9), c.seed) << c.record.dump();
    EXPECT_EQ(Flight::kind_of_record({{"type", "gas"}}), "gas");
    // The terrain outranks the type when a record has both.
    EXPECT_EQ(Flight::kind_of_record({{"terrain", "brine"}, {"type", "gas"}}), "brine");
    EXPECT_EQ(Flight::fmt_dist(500.0), "500 m");
    EXPECT_EQ(Flight::fmt_dist(12500.0), "12.5 km");
    EXPECT_EQ(Flight::fmt_dist(2500000.0), "2.50 Mm");
    // Seconds round up: 61.2 s counts as 62 s and shows as 1:02, where rounding to the nearest
    // would show 1:01.
    EXPECT_EQ(Flight::fmt_time(61.2), "1:02");
}

// The departure is the planet on display. The destination is the forced id if there is one, else
// the journey's planet, else the current planet if it differs from the displayed one, else 0 for
// none.
TEST(FlightRoute, DestinationByJourneyPlanetAndForce) {
    struct Case {
        const char* what;
        int shown, current;
        bool transit;
        int force;
        int to;
    };
    // Each later case keeps the earlier reasons in place, so the order of precedence shows: in the
    // last one 8, 12 and 21 all compete and 21 wins.
    for (const Case& c : {Case{"no journey, same planet", 3, 3, false, 0, 0}, Case{"current differs", 3, 8, false, 0, 8},
                          Case{"journey wins", 3, 8, true, 0, 12}, Case{"force wins", 3, 8, true, 21, 21}}) {
        tvtest::FlightFixture fx;
        fx.universe->displayed_planet = c.shown;
        fx.universe->planet_id = c.current;
        if (c.transit)
            fx.universe->journey = {{"in_transit", true}, {"to_planet_id", 12}, {"local_arrival", fx.now + 60}};
        // The callback sets force_to before the flight works out its route; 0 stands for no forced
        // destination.
        Flight* f = fx.launch([&](Flight& fl) { fl.force_to = c.force; });
        EXPECT_EQ(f->from_id, c.shown) << c.what;
        EXPECT_EQ(f->to_id, c.to) << c.what;
        EXPECT_EQ(f->target_node.get() != nullptr, c.to > 0) << c.what;
    }
    // A journey whose destination is no whole id has none.
    for (eng::Variant bad : {eng::Variant(12.5), eng::Variant("12"), eng::Variant(-3), eng::Variant(1e12)}) {
        tvtest::FlightFixture fx;
        fx.universe->displayed_planet = 3;
        // Displayed and current planet are the same, so a refused journey leaves no other reason
        // for a destination and to_id must be 0. 1e12 is whole but too large for a 32-bit id.
        fx.universe->planet_id = 3;
        fx.universe->journey = {{"in_transit", true}, {"to_planet_id", bad}, {"local_arrival", fx.now + 60}};
        EXPECT_EQ(fx.launch()->to_id, 0) << bad.dump();
    }
}

TEST(FlightStart, LocalWorldWithoutDestination) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    EXPECT_EQ(Flight::current, f);
    EXPECT_EQ(f->position(), Flight::ORIGIN);
    EXPECT_EQ(f->from_id, 0);
    EXPECT_EQ(f->to_id, 0);
    EXPECT_EQ(f->origin_atm, eng::Vec3(0.5f, 1.0f, 0.6f));  // seed 7
    EXPECT_LT(glm::length(f->nose() - eng::Vec3(0, 0, -1)), 1e-5f);
    // Without a given start the ship begins 60 m above the departure surface: 6000 + 60 = 6060 m
    // from the planet's centre.
    EXPECT_NEAR(glm::length(f->ship->position() - f->origin_pos), 6060.0f, 0.01f);
    EXPECT_EQ(f->speed(), 0.0f);
    EXPECT_NE(f->message.find("« Atterrir » pour redescendre."), std::string::npos);
    EXPECT_FALSE(f->model->visible());
    EXPECT_EQ(f->cam->position(), Flight::COCKPIT_CAM);
    // The camera draws just the space layer, which keeps the planet scene under the same world out
    // of the picture.
    EXPECT_EQ(f->cam->cull_mask, tv::Cosmos::LAYER);
    EXPECT_FLOAT_EQ(f->cam->far, 2000000.0f);
    // ASTEROIDS is an upper limit, not an exact count. Those present keep at least 2.6 departure
    // radii from the planet's centre, clear of the ship's start.
    EXPECT_EQ(int(f->asteroids.size()) <= Flight::ASTEROIDS, true);
    for (const tv::Asteroid& a : f->asteroids)
        EXPECT_GE(glm::length(a.node.get()->position() - f->origin_pos), 2.6f * Flight::R_ORIGIN);
    // queue_free waits for the end of the frame, so the flush must run before Flight::current can
    // be seen cleared.
    f->queue_free();
    fx.tree.flush_end_of_frame();
    EXPECT_EQ(Flight::current, nullptr);
}

// A start handed over from the climb must keep height, speed and heading, so that the change to
// space flight shows no jump.
TEST(FlightStart, DestinationWithoutSeedAndTheSeamlessClimb) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 2;
    fx.universe->planet_id = 9;
    const eng::Mat3 parked = eng::basis_from_axis_angle({0, 1, 0}, 0.3f);
    // All four start fields are set before the flight enters the tree, because the ship is placed
    // on entry.
    Flight* f = fx.launch([&](Flight& fl) {
        fl.has_start = true;
        fl.start_basis = parked;
        fl.start_vel = {3, 40, 1};
        fl.start_alt = 450.0f;
    });
    // Planet 9 comes with no seed here, and its direction is then that of seed 1, not of its id.
    EXPECT_LT(glm::length(f->target_pos - Flight::planet_dir(1) * Flight::TARGET_DIST), 0.5f);
    // start_alt counts from the surface: 6000 + 450 = 6450 m from the centre.
    EXPECT_NEAR(glm::length(f->ship->position() - f->origin_pos), 6450.0f, 0.01f);
    EXPECT_EQ(f->velocity, eng::Vec3(3, 40, 1));
    // The parked ship's +z nose becomes the flying ship's -z nose.
    EXPECT_LT(glm::length(f->nose() - parked[2]), 1e-5f);
    EXPECT_NE(f->message.find("Cap sur "), std::string::npos);
    // With a destination the course already points at it on entry, whichever way the nose looks.
    EXPECT_LT(glm::length(eng::safe_normalize(f->course) - f->dest_dir()), 1e-5f);
}

// sky() works from the ship's position at the time of the call, so moving the ship is enough and
// no frame has to run between the cases.
TEST(FlightSky, NearestSurfaceAndAtmosphere) {
    tvtest::FlightFixture fx;
    fx.universe->planet_id = 4;
    Flight* f = fx.launch();
    ASSERT_TRUE(f->has_destination());
    struct Case {
        eng::Vec3 at;
        bool departure;
        float atm;
    };
    const eng::Vec3 mid_dir = eng::safe_normalize(f->target_pos - f->origin_pos);
    const float gap = glm::length(f->target_pos - f->origin_pos);
    // Equal distances from both surfaces: the departure planet.
    const float equal = (gap - Flight::R_TARGET + Flight::R_ORIGIN) / 2.0f;
    // The air is measured against the radius of the nearer planet: at 1.1 radii from either centre
    // it is 0.5, and halfway between the surfaces it is 0.
    for (const Case& c : {Case{f->origin_pos + mid_dir * equal, true, 0.0f},
                          Case{f->origin_pos + eng::Vec3(0, 1.1f * Flight::R_ORIGIN, 0), true, 0.5f},
                          Case{f->target_pos - mid_dir * 1.1f * Flight::R_TARGET, false, 0.5f}}) {
        f->ship->set_position(c.at);
        tv::SkyInfo s = f->sky();
        EXPECT_EQ(s.r, c.departure ? Flight::R_ORIGIN : Flight::R_TARGET);
        EXPECT_NEAR(s.atm, c.atm, 1e-3f);
        // The dictionary form must agree with the struct; it carries the up vector as three
        // numbers.
        eng::Variant v = f->sky_info();
        EXPECT_NEAR(v["atm"].get<float>(), c.atm, 1e-3f);
        EXPECT_EQ(v["up"].size(), 3u);
    }
}

TEST(FlightLights, PlanetLightsLeaveSpaceAndComeBack) {
    tvtest::FlightFixture fx;
    // The light must be in the world before the launch, since the flight changes the masks of the
    // lights it finds on entering.
    auto* planet_sun = fx.world->add_new_child<eng::DirectionalLight3D>("Sun");
    planet_sun->light_cull_mask = 0xFFFFF;
    Flight* f = fx.launch();
    // Bits 2 and 4 are cleared and the others kept: 0xFFFFF becomes 0xFFFF9.
    EXPECT_EQ(planet_sun->light_cull_mask, 0xFFFFFu & ~6u);
    EXPECT_EQ(f->sun_light->light_cull_mask, tv::Cosmos::LAYER);
    EXPECT_GE(f->sun_node->child_count(), 2);
    f->process(0.016);
    // The sun is placed relative to the ship on each update, so flying towards it brings it no
    // closer.
    EXPECT_NEAR(glm::length(f->sun_node->position() - f->ship->position()), Flight::SUN_DISTANCE, 1.0f);
    f->queue_free();
    fx.tree.flush_end_of_frame();
    // The mask returns to its earlier value when the flight leaves the tree.
    EXPECT_EQ(planet_sun->light_cull_mask, 0xFFFFFu);
}

TEST(FlightMessage, ANewMessageReplacesTheOldForFiveSeconds) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    f->say("un");
    f->process(2.0);
    f->say("deux");
    EXPECT_EQ(f->message, "deux");
    // The time starts again at 5 s; the 3 s left of the first message are not carried over.
    EXPECT_DOUBLE_EQ(f->message_time, 5.0);
    // 4.9 s leave 0.1 s on the clock; the next 0.2 s would pass zero, and the time stops at
    // exactly 0 instead of going negative.
    f->process(4.9);
    EXPECT_GT(f->message_time, 0.0);
    f->process(0.2);
    EXPECT_EQ(f->message_time, 0.0);
}

}  // namespace
