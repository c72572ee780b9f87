// A flight's whole journey against the local stand-in of the web service: signed in on planet 1,
// the pilot aims at planet 2 and asks for a journey; the answer becomes the destination; the ship
// waits in orbit for the minimal time, the service confirms the arrival when asked, and the ship
// descends and lands by itself: the universe saves the game and rebuilds the planet scene.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"
#include "tests/game/networking/net_world.h"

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
    // Frames of the flight's own update, with the service's replies arriving between them.
    void fly(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05) {
            now += 0.05;
            w.advance(0.05);
        }
    }
    bool fly_until(const std::function<bool()>& done, double seconds = 10.0) {
        return w.run_until([&] {
            now += 0.05;
            w.advance(0.05);
            return done();
        }, seconds);
    }

    NetWorld w;
    tv::UniverseManager* um = nullptr;
    eng::Node3D* world = nullptr;
    tv::Flight* flight = nullptr;
    double now = 2000000000.0;
};

TEST_F(FlightJourneyService, AimOrbitConfirmAndLand) {
    ASSERT_EQ(um->planet_id, 1);
    ASSERT_EQ(flight->to_id, 0);
    // Aim at planet 2 among the system's destinations and ask for the journey.
    const tv::Destination* second = nullptr;
    for (const tv::Destination& d : flight->dests)
        if (d.id == 2) second = &d;
    ASSERT_NE(second, nullptr);
    flight->ship->set_basis(
        eng::basis_looking_at(eng::safe_normalize(second->node.get()->position() - flight->ship->position()), {0, 1, 0}));
    ASSERT_TRUE(flight->pick_aimed());
    ASSERT_TRUE(w.run_until([this] { return flight->to_id == 2; }));
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(flight->message.rfind("Nouveau cap : ", 0), 0u);
    const double minimal = um->remaining_seconds();
    EXPECT_GT(minimal, 10.0);

    // In the destination's orbit zone: the approach settles the ship above the atmosphere; "wait".
    flight->ship->set_position(flight->target_pos + eng::Vec3(0.0f, 0.0f, 2.0f * tv::Flight::R_TARGET));
    flight->velocity = eng::Vec3(0.0f);
    fly(40.0);
    EXPECT_TRUE(flight->approach);
    EXPECT_EQ(flight->arrival(), "wait");
    EXPECT_FALSE(flight->can_land());
    const int asked_early = count_requests("GET me/journey");

    // The service ends the journey; once the local time is over the flight asks and gets it confirmed.
    call_service("POST", "_test/finish-journey", eng::Variant::object());
    fly(minimal - 42.0);
    EXPECT_EQ(count_requests("GET me/journey"), asked_early);  // no asking while the time runs
    int rebuilds = 0;
    tv::UpwardHooks::get().reload_planet_scene = [&] { ++rebuilds; };
    ASSERT_TRUE(fly_until([&] { return flight->descent || flight->landing || rebuilds > 0; }, 20.0));
    EXPECT_EQ(um->planet_id, 2);
    EXPECT_TRUE(um->has_manifest());
    EXPECT_GE(count_requests("GET me/journey"), asked_early + 1);

    // The descent runs on its own to the touchdown; the universe lands.
    ASSERT_TRUE(fly_until([&] { return rebuilds > 0; }, 60.0));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(w.gm->board_on_arrival);
    EXPECT_TRUE(eng::fs::exists(user_file(w.sm->save_path)));
}

TEST_F(FlightJourneyService, RefusalShowsAsTheFlightMessage) {
    um->planet_id = 3;  // the service refuses a departure from elsewhere
    um->start_journey(2);
    ASSERT_TRUE(w.run_until([this] { return flight->message == "Le départ doit être la planète où vous vous trouvez."; }));
    EXPECT_EQ(flight->to_id, 0);
}

}  // namespace
