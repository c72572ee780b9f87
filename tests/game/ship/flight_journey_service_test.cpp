// A flight's whole journey against the local stand-in of the web service: signed in on planet 1,
// the pilot takes off from the cabin's console, aims at planet 2 and asks for a journey; the
// answer becomes the destination; the ship waits in orbit for the minimal time, the service
// confirms the arrival when asked, and the ship descends and lands by itself: the universe saves
// the game and rebuilds the planet scene on planet 2 with the player aboard. A refused journey
// shows the service's words as the flight's message.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/fs.h"
#include "game/ship/flight.h"
#include "game/ship/ship_interior.h"
#include "game/universe/universe_manager.h"
#include "tests/game/networking/net_world.h"
#include "tests/game/ship/cabin_fixture.h"

using namespace nettest;

namespace {

class FlightJourneyService : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        um = w.tree.root()->add_new_child<tv::UniverseManager>();
        um->unix_now = [this] { return now; };
        um->start(w.gm->user_args);
        ASSERT_TRUE(w.sign_in());
        ASSERT_TRUE(w.run_until([this] { return um->has_manifest(); }));
        ASSERT_TRUE(w.settle());
        um->displayed_planet = um->planet_id;
        world = w.tree.root()->add_new_child<eng::Node3D>("World");
        w.gm->world = world;  // a planet scene is shown: the game may be saved
        auto made = std::make_unique<tv::Flight>();
        made->world = world;
        flight = made.get();
        world->add_child(std::move(made));
    }
    NetWorld w;
    tv::UniverseManager* um = nullptr;
    eng::Node3D* world = nullptr;
    tv::Flight* flight = nullptr;
    double now = 2000000000.0;
};

// The same journey through the game's own path: the planet scene of planet 1 with its HUD, the
// player boarded and the ship taken off from the console; the landing rebuilds the planet scene on
// planet 2 with the player aboard.
class CockpitJourneyService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service().running());
        reset_service();
        s.net().base_url = service().base();
        um = s.tree.root()->add_new_child<tv::UniverseManager>();
        um->unix_now = [this] { return now; };
        um->start(s.gm->user_args);
        s.net().login(DEMO_EMAIL, DEMO_PASSWORD);
        ASSERT_TRUE(run_until([this] { return s.net().is_logged_in() && um->has_manifest(); }));
        ASSERT_EQ(um->planet_id, 1);
        tv::World* local = s.world;
        s.tree.change_scene(std::make_unique<tv::World>());
        ASSERT_TRUE(run_until([local] { return tv::World::current() && tv::World::current() != local && tv::Hud::current(); }));
        s.world = tv::World::current();
    }
    // Frames of 50 ms of game time; the service's replies arrive between them.
    bool run_until(const std::function<bool()>& done, double seconds = 20.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            now += 0.05;
            s.tree.advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    tvtest::CabinScene s;
    tv::UniverseManager* um = nullptr;
    double now = 2000000000.0;
};

TEST_F(CockpitJourneyService, AimOrbitConfirmAndLandOnTheDestinationAboard) {
    tv::World* origin = s.world;
    tv::ShipInterior* cabin = s.take_off();
    ASSERT_NE(cabin, nullptr);
    tv::Flight* flight = cabin->flight.get();
    ASSERT_NE(flight, nullptr);
    ASSERT_EQ(flight->to_id, 0);
    // Aim at planet 2 among the system's destinations and ask for the journey.
    const tv::Destination* second = nullptr;
    for (const tv::Destination& d : flight->dests)
        if (d.id == 2) second = &d;
    ASSERT_NE(second, nullptr);
    flight->ship->set_basis(
        eng::basis_looking_at(eng::safe_normalize(second->node.get()->position() - flight->ship->position()), {0, 1, 0}));
    ASSERT_TRUE(flight->pick_aimed());
    ASSERT_TRUE(run_until([flight] { return flight->to_id == 2; }));
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(flight->message.rfind("Nouveau cap : ", 0), 0u);
    const double minimal = um->remaining_seconds();
    EXPECT_GT(minimal, 10.0);

    // In the destination's orbit zone the approach settles the ship above the atmosphere: "wait",
    // and nobody asks the service while the journey's time runs.
    flight->ship->set_position(flight->target_pos + eng::Vec3(0.0f, 0.0f, 2.0f * tv::Flight::R_TARGET));
    flight->velocity = eng::Vec3(0.0f);
    const int asked_early = count_requests("GET me/journey");
    ASSERT_TRUE(run_until([flight] { return flight->approach && flight->speed() < tv::Flight::ORBIT_SPEED; }, 60.0));
    EXPECT_EQ(flight->arrival(), "wait");
    EXPECT_FALSE(flight->can_land());
    EXPECT_EQ(count_requests("GET me/journey"), asked_early);

    // The service ends the journey; once the local time is over the flight asks, gets it confirmed
    // and descends by itself.
    call_service("POST", "_test/finish-journey", eng::Variant::object());
    now += minimal;
    ASSERT_TRUE(run_until([flight] { return flight->descent || flight->landing; }, 30.0));
    EXPECT_EQ(um->planet_id, 2);
    EXPECT_TRUE(um->has_manifest());
    EXPECT_GE(count_requests("GET me/journey"), asked_early + 1);

    // The touchdown saves the game and rebuilds the planet scene on planet 2, the player aboard (as in
    // play, where boarding shows the ship from outside; the cabin fixture had turned that off).
    tv::ShipInterior::third_default = true;
    ASSERT_TRUE(run_until([origin] { return tv::World::current() && tv::World::current() != origin; }, 90.0));
    s.world = tv::World::current();
    EXPECT_EQ(um->displayed_planet, 2);
    EXPECT_TRUE(eng::fs::exists(eng::fs::user_path(s.sm->save_path)));
    ASSERT_TRUE(run_until([] { return dynamic_cast<tv::ShipInterior*>(tv::Interior::current) != nullptr; }, 10.0));
    EXPECT_EQ(dynamic_cast<tv::ShipInterior*>(tv::Interior::current)->world, tv::World::current());
    EXPECT_FALSE(tv::Flight::current);
}

TEST_F(FlightJourneyService, RefusalShowsAsTheFlightMessage) {
    um->planet_id = 3;  // the service refuses a departure from elsewhere
    um->start_journey(2);
    ASSERT_TRUE(w.run_until([this] { return flight->message == "Le départ doit être la planète où vous vous trouvez."; }));
    EXPECT_EQ(flight->to_id, 0);
}

}  // namespace
