// Arrival and landing: the arrival states and the land control's text, the journey asked for
// again only while the arrival waits for confirmation, a destination set in flight, the automatic
// approach settling above the atmosphere, the guided descent and both touchdowns, collisions,
// damage with its cooldown and the tow.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/mesh_instance_3d.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/network_manager.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;

// A flight from planet 3 toward planet 12 with a journey of 60 s left; the ship at rest 2 target
// radii from the destination's centre.
struct ArrivalFlight : tvtest::FlightFixture {
    Flight* f = nullptr;
    ArrivalFlight() {
        universe->displayed_planet = 3;
        universe->planet_id = 3;
        universe->journey = {{"in_transit", true}, {"to_planet_id", 12}, {"local_arrival", now + 60}};
        f = launch();
        orbit();
    }
    void orbit(const eng::Vec3& velocity = eng::Vec3(0.0f)) {
        f->ship->set_position(f->target_pos + eng::Vec3(0.0f, 0.0f, 2.0f * Flight::R_TARGET));
        f->velocity = velocity;
    }
    void confirm() {
        universe->journey = {{"in_transit", false}, {"to_planet_id", 12}};
        universe->planet_id = 12;
        universe->manifest = {{"seed", 1}, {"regions", eng::Variant::array({eng::Variant::object()})}};
    }
};

TEST(ArrivalState, DecidedInOrder) {
    struct Case {
        bool orbiting;
        double remaining;
        bool confirmed;
        const char* state;
    };
    for (const Case& c : {Case{false, 0, true, "approach"}, Case{false, 30, false, "approach"}, Case{true, 30, true, "wait"},
                          Case{true, 0, false, "confirm"}, Case{true, 0, true, "ready"}})
        EXPECT_EQ(Flight::arrival_state(c.orbiting, c.remaining, c.confirmed), c.state)
            << c.orbiting << " " << c.remaining << " " << c.confirmed;
    // The zone: under 3 radii and under 120 m/s, both strictly.
    EXPECT_TRUE(Flight::is_orbiting({0, 0, 17999}, {0, 0, 0}, 6000, 119.9f));
    EXPECT_FALSE(Flight::is_orbiting({0, 0, 18000}, {0, 0, 0}, 6000, 0));
    EXPECT_FALSE(Flight::is_orbiting({0, 0, 100}, {0, 0, 0}, 6000, 120));
}

TEST(Arrival, WaitConfirmReadyAndTheLandLabel) {
    ArrivalFlight a;
    Flight* f = a.f;
    EXPECT_EQ(f->arrival(), "wait");
    EXPECT_FALSE(f->can_land());
    EXPECT_EQ(f->land_label(), "Atterrir : arrivée validée dans 1:00");
    a.now += 61;  // the local arrival time is past; the service has not confirmed yet
    EXPECT_EQ(f->arrival(), "confirm");
    EXPECT_FALSE(f->can_land());
    EXPECT_EQ(f->land_label(), "Atterrir : entrez en orbite (< 120 m/s)");
    a.confirm();
    EXPECT_EQ(f->arrival(), "ready");
    EXPECT_TRUE(f->can_land());
    EXPECT_EQ(f->land_label(), "Atterrir sur " + f->to_name);
    a.orbit({300.0f, 0.0f, 0.0f});
    EXPECT_EQ(f->arrival(), "approach");
    EXPECT_FALSE(f->can_land());
    f->descent = true;
    EXPECT_EQ(f->land_label(), "Atterrissage en cours");
}

TEST(Arrival, WithoutDestinationTheDepartureOrbitLands) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 3;
    Flight* f = fx.launch();
    struct Case {
        float radii, speed;
        bool lands;
    };
    for (const Case& c : {Case{2, 0, true}, Case{2.9f, 119, true}, Case{12, 0, false}, Case{2, 130, false}}) {
        fx.place({0.0f, 0.0f, c.radii * Flight::R_ORIGIN}, {c.speed, 0.0f, 0.0f});
        EXPECT_EQ(f->can_land(), c.lands) << c.radii << " radii at " << c.speed;
        EXPECT_EQ(f->land_label().rfind("Atterrir sur " + f->from_name, 0) == 0, c.lands) << f->land_label();
    }
    EXPECT_EQ(f->arrival(), "approach");
}

// The service is asked for the journey every 3 s, only in "confirm": the client counts the calls
// it refuses in story mode, which is what this test counts.
TEST(Arrival, JourneyAskedAgainOnlyWhileConfirming) {
    ArrivalFlight a;
    auto* net = a.tree.root()->add_new_child<tv::NetworkManager>();
    net->story_mode = true;
    const int before = net->blocked_calls;
    a.repeat(100, [&] { tv::AccessKey::_update_travel(*a.f, 0.05); });  // 5 s in "wait"
    EXPECT_EQ(net->blocked_calls, before);
    a.now += 61;
    tv::AccessKey::_update_travel(*a.f, 0.05);  // the first frame in "confirm" asks at once
    EXPECT_EQ(net->blocked_calls, before + 1);
    a.repeat(119, [&] { tv::AccessKey::_update_travel(*a.f, 0.05); });  // 5.95 s more: one ask at 3 s
    EXPECT_EQ(net->blocked_calls, before + 2);
    a.confirm();
    a.repeat(100, [&] { tv::AccessKey::_update_travel(*a.f, 0.05); });
    EXPECT_EQ(net->blocked_calls, before + 2);
}

TEST(Arrival, ApproachSettlesAboveTheAtmosphereNoseDown) {
    ArrivalFlight a;
    Flight* f = a.f;
    const eng::Vec3 toward = eng::Vec3(0, 0, -1);
    f->ship->set_position(f->target_pos - toward * 2.5f * Flight::R_TARGET);
    f->ship->set_basis(eng::basis_looking_at(toward, {0, 1, 0}));
    f->velocity = toward * 1500.0f;
    for (int i = 0; i < 900; ++i) {
        ASSERT_TRUE(f->approach_step(0.05));
        tv::AccessKey::_collisions(*f);
    }
    const float d = glm::length(f->ship->position() - f->target_pos);
    EXPECT_TRUE(f->approach);
    EXPECT_GT(d, Flight::ATM_K * Flight::R_TARGET);
    EXPECT_NEAR(d / Flight::R_TARGET, 1.6f, 0.05f);
    EXPECT_LT(f->speed(), Flight::ORBIT_SPEED);
    const eng::Vec3 to_centre = eng::safe_normalize(f->target_pos - f->ship->position());
    EXPECT_GT(glm::dot(f->nose(), to_centre), std::cos(eng::deg_to_rad(15.0f)));
    EXPECT_NE(f->message.find("Approche automatique de"), std::string::npos);
    // Out of the zone the approach lets go.
    f->ship->set_position(f->target_pos + eng::Vec3(0, 0, 4.0f * Flight::R_TARGET));
    EXPECT_FALSE(f->approach_step(0.05));
    EXPECT_FALSE(f->approach);
}

TEST(Arrival, ApproachStartsTheDescentOnceReady) {
    ArrivalFlight a;
    a.confirm();
    EXPECT_TRUE(a.f->approach_step(0.05));
    EXPECT_TRUE(a.f->descent);
    EXPECT_EQ(a.f->speed(), 0.0f);
}

TEST(Arrival, JourneyUpdateRetargetsOnce) {
    ArrivalFlight a;
    Flight* f = a.f;
    f->approach = true;
    f->course_lock = false;
    const eng::Vec3 ship_at = f->ship->position();
    eng::MeshInstance3D* old_sphere = f->target_node.get();
    a.universe->journey_updated.emit({{"in_transit", true}, {"to_planet_id", 44}});
    EXPECT_EQ(f->to_id, 44);
    ASSERT_NE(f->target_node.get(), nullptr);
    EXPECT_NE(f->target_node.get(), old_sphere);
    EXPECT_NEAR(glm::length(f->target_pos - ship_at), 320000.0f, 1.0f);
    EXPECT_TRUE(f->course_lock);
    EXPECT_FALSE(f->approach);
    EXPECT_EQ(f->message.rfind("Nouveau cap : ", 0), 0u) << f->message;
    EXPECT_EQ(f->planet_nodes.count(12), 0u);
    // The same destination again, a journey not in transit, and one during a descent change nothing.
    const eng::Vec3 target = f->target_pos;
    f->message.clear();
    a.universe->journey_updated.emit({{"in_transit", true}, {"to_planet_id", 44}});
    a.universe->journey_updated.emit({{"in_transit", false}, {"to_planet_id", 45}});
    a.universe->journey_updated.emit({{"in_transit", true}, {"to_planet_id", 0}});
    f->descent = true;
    a.universe->journey_updated.emit({{"in_transit", true}, {"to_planet_id", 46}});
    EXPECT_EQ(f->to_id, 44);
    EXPECT_EQ(f->target_pos, target);
    EXPECT_TRUE(f->message.empty());
}

TEST(Descent, SpeedFollowsHeightAndInputs) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 3;
    Flight* f = fx.launch();
    fx.place({0.0f, 0.0f, 2.0f * Flight::R_ORIGIN}, {50.0f, 0.0f, 0.0f});
    f->land();
    ASSERT_TRUE(f->descent);
    EXPECT_EQ(f->speed(), 0.0f);
    EXPECT_NEAR(f->desc_speed, 0.22f * Flight::R_ORIGIN, 0.5f);
    EXPECT_EQ(f->message, "Descente guidée : Poussée = plus vite, Frein = plus lent.");
    struct Case {
        bool faster, slower;
        float factor;
    };
    // Half a second of thrust raises the factor by 0.2; brake lowers it; both at once hold it.
    for (const Case& c : {Case{true, false, 1.2f}, Case{false, true, 1.0f}, Case{true, true, 1.0f}, Case{false, true, 0.8f}}) {
        const float alt = f->sky().alt;
        tv::AccessKey::_descent_step(*f, 0.5, c.faster, c.slower);
        EXPECT_NEAR(f->descent_factor, c.factor, 1e-4f);
        EXPECT_NEAR(f->desc_speed, std::clamp(0.22f * c.factor * alt, 25.0f, 4000.0f), 0.5f);
    }
    // Never slower than 25 m/s near the ground, never faster than 4000 m/s high up.
    fx.place({0.0f, Flight::R_ORIGIN + 40.0f, 0.0f});
    tv::AccessKey::_descent_step(*f, 0.01, false, true);
    EXPECT_EQ(f->desc_speed, 25.0f);
    fx.place({0.0f, 0.0f, 5.0f * Flight::R_ORIGIN});
    f->descent_factor = 2.0f;
    tv::AccessKey::_descent_step(*f, 0.01, true, false);
    EXPECT_EQ(f->desc_speed, 4000.0f);
    // Within a few seconds the ship levels out: nose across the vertical.
    fx.repeat(60, [&] { tv::AccessKey::_descent_step(*f, 0.05, false, false); });
    EXPECT_LT(std::abs(glm::dot(f->nose(), f->sky().up)), 0.2f);
}

TEST(Touchdown, WithoutDestinationTheCabinTakesTheShipBack) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 3;
    Flight* f = fx.launch();
    int landed = 0;
    f->cockpit_landed = [&] { ++landed; };
    fx.place({0.0f, Flight::R_ORIGIN + 200.0f, 0.0f});
    f->land();
    ASSERT_TRUE(f->descent);
    for (int i = 0; i < 400 && !f->landing; ++i) f->process(0.2);
    EXPECT_TRUE(f->landing);
    EXPECT_EQ(f->message, "Contact avec le sol.");
    EXPECT_LE(f->sky().alt, 25.0f);
    fx.repeat(20, [&] { fx.tree.advance(0.05); });  // the fade of 0.25 s
    EXPECT_EQ(landed, 1);
}

TEST(Touchdown, WithoutCabinTheFlightEnds) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    fx.place({0.0f, Flight::R_ORIGIN + 30.0f, 0.0f});
    f->land();
    fx.repeat(30, [&] { fx.tree.advance(0.05); });
    EXPECT_EQ(Flight::current, nullptr);
    EXPECT_EQ(fx.world->child_count(), 0);
}

TEST(Touchdown, WithDestinationTheUniverseLands) {
    ArrivalFlight a;
    a.confirm();
    int reloads = 0;
    tv::UpwardHooks::get().reload_planet_scene = [&] { ++reloads; };
    a.f->ship->set_position(a.f->target_pos + eng::Vec3(0.0f, Flight::R_TARGET + 20.0f, 0.0f));
    a.f->velocity = eng::Vec3(0.0f);
    ASSERT_TRUE(a.f->can_land());
    a.f->land();
    a.repeat(30, [&] { a.tree.advance(0.05); });
    EXPECT_EQ(reloads, 1);
}

TEST(Collisions, ShellAndSurfaceAndRocks) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    // Inside the shell: the inward part goes, the outward part stays.
    fx.place({0.0f, 1.1f * Flight::R_ORIGIN, 0.0f}, {30.0f, -50.0f, 0.0f});
    tv::AccessKey::_collisions(*f);
    EXPECT_EQ(f->velocity, eng::Vec3(30.0f, 0.0f, 0.0f));
    fx.place({0.0f, 1.1f * Flight::R_ORIGIN, 0.0f}, {0.0f, 50.0f, 0.0f});
    tv::AccessKey::_collisions(*f);
    EXPECT_EQ(f->velocity, eng::Vec3(0.0f, 50.0f, 0.0f));
    // At the surface: pushed out to 9 m, bounced, 8 % of hull.
    fx.place({0.0f, Flight::R_ORIGIN + 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    tv::AccessKey::_collisions(*f);
    EXPECT_NEAR(glm::length(f->ship->position() - f->origin_pos), Flight::R_ORIGIN + 9.0f, 0.01f);
    EXPECT_EQ(f->hull, 92.0f);
    ASSERT_FALSE(f->asteroids.empty());
    tv::Asteroid& rock = f->asteroids.front();
    f->damage_cooldown = 0.0;
    f->ship->set_position(rock.node.get()->position() + eng::Vec3(rock.r + 1.0f, 0.0f, 0.0f));
    f->velocity = {-100.0f, 0.0f, 0.0f};
    tv::AccessKey::_collisions(*f);
    EXPECT_NEAR(glm::length(f->ship->position() - rock.node.get()->position()), rock.r + 6.0f, 0.01f);
    EXPECT_NEAR(f->velocity.x, 35.0f, 0.01f);
    EXPECT_EQ(f->hull, 88.0f);
    // A harvested rock is no obstacle.
    rock.alive = false;
    f->damage_cooldown = 0.0;
    f->ship->set_position(rock.node.get()->position() + eng::Vec3(1.0f, 0.0f, 0.0f));
    tv::AccessKey::_collisions(*f);
    EXPECT_EQ(f->hull, 88.0f);
}

TEST(Damage, CooldownThirdPersonAndTheTow) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch([](Flight& fl) {
        fl.has_start = true;  // a seamless climb: the tow must not give its velocity back
        fl.start_vel = {0.0f, 80.0f, 0.0f};
        fl.start_alt = 450.0f;
    });
    f->damage(4);
    EXPECT_EQ(f->hull, 96.0f);
    EXPECT_EQ(f->message, "Impact ! Coque 96 %");
    f->damage(4);
    EXPECT_EQ(f->hull, 96.0f);  // within 0.8 s
    f->process(0.81);
    f->damage(8);
    EXPECT_EQ(f->hull, 88.0f);
    fx.place({0.0f, 0.0f, 9.0f * Flight::R_ORIGIN}, {500.0f, 0.0f, 0.0f});
    f->damage_cooldown = 0.0;
    f->damage(500);
    EXPECT_EQ(f->hull, 30.0f);
    EXPECT_EQ(f->speed(), 0.0f);
    EXPECT_NEAR(glm::length(f->ship->position() - f->origin_pos), Flight::R_ORIGIN + 60.0f, 0.01f);
    EXPECT_EQ(f->message.rfind("Coque critique : remorquage en orbite", 0), 0u);
    f->damage_cooldown = 0.0;
    f->third = true;
    f->damage(10);
    EXPECT_EQ(f->hull, 30.0f);
}

}  // namespace

// Names and refusals come from the web service: a "%" in them is text, never part of a format.
TEST(ServiceTexts, NamesAndRefusalsReadAsTheyCame) {
    ArrivalFlight a;
    const std::string name = "Zeta %s %d %n 100 %";
    a.universe->universe = {
        {"systems", eng::Variant::array({{{"id", 1},
                                          {"planets", eng::Variant::array({{{"id", 44}, {"star_system_id", 1},
                                                                            {"name", name}}})}}})}};
    a.universe->journey_updated.emit({{"in_transit", true}, {"to_planet_id", 44}});
    EXPECT_EQ(a.f->message, "Nouveau cap : " + name + ".");
    a.f->ship->set_position(a.f->target_pos + eng::Vec3(0.0f, 0.0f, 2.0f * Flight::R_TARGET));
    a.f->velocity = eng::Vec3(0.0f);
    a.universe->journey = {{"in_transit", false}, {"to_planet_id", 44}};
    a.universe->planet_id = 44;
    a.universe->manifest = {{"seed", 1}, {"regions", eng::Variant::array({eng::Variant::object()})}};
    ASSERT_TRUE(a.f->can_land());
    EXPECT_EQ(a.f->land_label(), "Atterrir sur " + name);
    const std::string refusal = "Refusé : %s%s%s %x";
    a.universe->journey_refused.emit(refusal);
    EXPECT_EQ(a.f->message, refusal);
}
