// The cabin in a shared ship over a real session on the loopback address, on a real planet scene
// with its HUD: as a crew member following a scripted host, and as the host of a scripted crew.
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_ghost.h"
#include "tests/game/ship/shared_cabin_fixture.h"

namespace {

using tv::AccessKey;
using tv::ShipInterior;
using tv::ShipState;
using tvtest::SharedCabin;

TEST(CrewAboard, TheCrewCabinLiftsFollowsOnceAndLandsBack) {
    SharedCabin s;
    ASSERT_TRUE(s.join_as_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_board") > 0; }));
    EXPECT_EQ(s.other.last("_srv_board"), eng::Variant::array({true}));

    struct Step {
        const char* phase;
        bool engines;
        const char* cabin_phase;
        int flights;
        bool lifted;
    };
    const Step steps[] = {
        {"ground", true, "ground", 0, false},  // the host started the engines
        {"lifting", true, "lifting", 0, true},
        {"flight", true, "flight", 1, false},
        {"flight", true, "flight", 1, false},  // still the one following flight
        {"ground", false, "ground", 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.phase);
        ShipState st = s.crew_state(step.phase);
        st.engines = step.engines;
        s.tell(st);
        s.run(0.5);
        EXPECT_EQ(cabin->phase, step.cabin_phase);
        EXPECT_EQ(s.flights(), step.flights);
        EXPECT_EQ(cabin->engines, step.engines);
        EXPECT_EQ(cabin->window.get()->lift > 0.0f, step.lifted);
        if (step.flights) {
            EXPECT_GE(s.other.count("_srv_local"), 3);  // its place, ten times a second while aboard
            ASSERT_NE(cabin->flight.get(), nullptr);
            EXPECT_TRUE(cabin->flight.get()->replica);
            EXPECT_EQ(tv::Flight::current, cabin->flight.get());
        }
    }
    // A flight without a destination may land at once: it said so once.
    ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_ready_land") > 0; }));
    s.run(0.2);
    EXPECT_EQ(s.other.count("_srv_ready_land"), 1);
    EXPECT_EQ(s.other.last("_srv_ready_land"), eng::Variant::array({true}));
    EXPECT_EQ(tv::Flight::current, nullptr);
}

TEST(CrewAboard, TheHostShowsUpAsAGhostInsideTheCabin) {
    SharedCabin s;
    ASSERT_TRUE(s.join_as_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    struct Seen {
        eng::Vec3 reported, shown;
    };
    const Seen seen[] = {
        {{0.5f, 0.1f, -2.0f}, {0.5f, 0.1f, -2.0f}},  // in the cockpit
        {{40.0f, 0.1f, 30.0f}, {2.9f, 0.1f, ShipInterior::RAMP_END}},  // kept inside the cabin
    };
    for (const Seen& c : seen) {
        ShipState st = s.crew_state("ground");
        st.locals[1] = {c.reported, 1.25f};
        st.locals[s.mm->my_id()] = {{0.0f, 0.1f, 0.0f}, 0.0f};  // never a ghost of oneself
        s.tell(st);
        s.run(0.1);
        ASSERT_EQ(cabin->ghosts().size(), 1u);
        tv::ShipGhost* host = cabin->ghosts().begin()->second.get();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(cabin->ghosts().begin()->first, 1);
        EXPECT_EQ(host->username, "Hôte");
        EXPECT_EQ(host->target, c.shown);
        EXPECT_FLOAT_EQ(host->yaw, 1.25f);
        EXPECT_EQ(host->parent(), cabin);
    }
    // The host gets off: the ghost goes on the next frame.
    ShipState alone = s.crew_state("ground");
    std::erase(alone.aboard, 1);
    s.tell(alone);
    s.run(1.0 / 60.0);
    EXPECT_TRUE(cabin->ghosts().empty());
}

TEST(CrewAboard, LeavingInFlightEndsTheFollowingFlightAndStartsNone) {
    SharedCabin s;
    ASSERT_TRUE(s.join_as_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    s.tell(s.crew_state("flight"));
    s.run(0.2);
    ASSERT_EQ(s.flights(), 1);
    s.hud().open_pause_menu();
    ASSERT_TRUE(AccessKey::_pause_exit(s.hud())->visible());
    AccessKey::_pause_exit(s.hud())->pressed.emit();
    s.run(1.0);  // the ship state still says "flight" all along
    EXPECT_EQ(s.flights(), 0);
    EXPECT_EQ(tv::Interior::current, nullptr);
    EXPECT_TRUE(s.world->player.get()->visible());
    ASSERT_TRUE(s.pump([&] { return s.other.last("_srv_board") == eng::Variant::array({false}); }));
}

// Joined as crew and aboard while the scripted host flies with the state that `set` gives; null
// when the cabin does not follow into the flight.
ShipInterior* aboard_in_flight(SharedCabin& s, const std::function<void(ShipState&)>& set) {
    if (!s.join_as_crew()) return nullptr;
    ShipInterior* cabin = s.board();
    if (!cabin) return nullptr;
    ShipState st = s.crew_state("flight");
    set(st);
    s.tell(st);
    s.run(0.2);
    return cabin->flight.get() ? cabin : nullptr;
}

TEST(CrewAboard, TheCrewsControlsGoToTheHostOrAreTheHostsAlone) {
    SharedCabin s;
    ShipInterior* cabin = aboard_in_flight(s, [](ShipState& st) {
        st.brake = true;
        st.course_off = 170.0;
        st.thrust = 0.5;
        st.wheel_pilot = 1;
    });
    ASSERT_NE(cabin, nullptr);
    // Levers: the value is the shared state's, stepped or toggled.
    struct Press {
        const char* control;
        const char* lever;
        double value;
    };
    for (const Press& p : {Press{"brake", "brake", 0.0}, Press{"cruise", "cruise", 1.0}, Press{"cp", "course", 175.0},
                           Press{"manual", "manual", 1.0}}) {
        SCOPED_TRACE(p.control);
        cabin->aim_at(p.control);
        s.walker().interact_fps();
        ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_lever") > 0; }));
        EXPECT_EQ(s.other.last("_srv_lever"), eng::Variant::array({p.lever, p.value}));
        s.other.heard.clear();
    }
    tv::AccessKey::_lever_thrust(*cabin);
    ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_lever") > 0; }));
    EXPECT_EQ(s.other.last("_srv_lever"), eng::Variant::array({"thrust", 0.75}));

    // The wheel that the host holds: its name on the label and in the refusal.
    cabin->aim_at("wheel");
    s.run(1.0 / 60.0);
    EXPECT_EQ(s.prompt(), "Volant (tenu par Hôte)");
    s.walker().interact_fps();
    EXPECT_EQ(s.toasts.back().text, "Hôte tient déjà le volant.");
    EXPECT_EQ(cabin->grab_id, "");
    // Landing and the destination are the host's.
    cabin->lever_land();
    EXPECT_EQ(s.toasts.back().text, "Seul l'hôte pose le vaisseau.");
    EXPECT_FALSE(cabin->flight.get()->descent);
    cabin->open_nav();
    EXPECT_EQ(s.toasts.back().text, "Seul l'hôte choisit la destination.");
}

// The thrust handle held by a crew member shows the value the player set, while the host has not
// yet answered with the ship state's.
TEST(CrewAboard, TheHeldThrustHandleShowsTheHeldValue) {
    SharedCabin s;
    ShipInterior* cabin = aboard_in_flight(s, [](ShipState& st) { st.thrust = 0.5; });
    ASSERT_NE(cabin, nullptr);
    auto label = [&] {
        for (const tv::Usable& u : cabin->usables)
            if (u.id == "thrust") return u.label;
        return std::string();
    };
    EXPECT_EQ(label(), "Manette de poussée : 50 %");
    cabin->aim_at("thrust");
    s.walker().interact_fps();
    ASSERT_EQ(cabin->grab_id, "thrust");
    cabin->grab_motion({0, -100});  // the mouse 100 px up: +40 %
    s.run(0.5);
    EXPECT_EQ(s.shared->ship_state.thrust, 0.5);  // the scripted host has not answered
    EXPECT_EQ(label(), "Manette de poussée : 90 %");
    EXPECT_NEAR(AccessKey::_thrust_handle(*cabin).get()->position().z, -4.45f - 0.4f * 0.9f, 0.01f);
}

TEST(CrewAboard, TheHostCannotLandUntilItsPassengerIsReady) {
    SharedCabin s;
    ASSERT_TRUE(s.host_with_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->stand_in_cockpit();
    // The departure call: engines and the countdown in one press, then the host's own take-off.
    cabin->aim_at("console");
    EXPECT_EQ(s.prompt(), "Initialiser les moteurs");
    s.walker().interact_fps();
    s.run(1.0 / 60.0);
    EXPECT_EQ(s.prompt(), "Annuler le départ (10 s)");
    s.run(10.5 + ShipInterior::TAKEOFF_TIME + 0.3);
    tv::Flight* flight = cabin->flight.get();
    ASSERT_NE(flight, nullptr);
    EXPECT_FALSE(flight->replica);
    EXPECT_EQ(s.shared->ship_state.phase, "flight");
    ASSERT_TRUE(s.pump([&] { return s.other.count("_cli_depart") > 0; }));

    // In the departure planet's orbit, where landing alone is allowed, the passenger holds it.
    EXPECT_FALSE(flight->can_land());
    EXPECT_EQ(flight->land_label(), "Atterrir : un passager attend la fin de son voyage");
    cabin->lever_land();
    EXPECT_EQ(s.toasts.back().text, "Atterrir : un passager attend la fin de son voyage");
    EXPECT_FALSE(flight->descent);
    s.other.mp.call(1, "_srv_ready_land", eng::Variant::array({true}));
    ASSERT_TRUE(s.pump([&] { return flight->can_land(); }));
    cabin->lever_land();
    EXPECT_TRUE(flight->descent);
}

TEST(CrewAboard, ACrewmateStandingAftLowersTheHostsRamp) {
    SharedCabin s;
    ASSERT_TRUE(s.host_with_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->stand_in_cockpit();
    struct Case {
        float crew_z;
        bool ramp;
    };
    for (const Case& c : {Case{-2.0f, false}, Case{5.0f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.crew_z);
        s.other.mp.call(1, "_srv_local", eng::Variant::array({eng::Variant::array({0.0, 0.1, c.crew_z}), 0.0}),
                        eng::Transfer::UnreliableOrdered);
        ASSERT_TRUE(s.pump([&] {
            return s.shared->ship_state.locals.count(s.peer) && s.shared->ship_state.locals[s.peer].position.z == c.crew_z;
        }));
        s.run(0.1);
        ASSERT_EQ(cabin->ghosts().count(s.peer), 1u);
        EXPECT_EQ(cabin->ramp_open, c.ramp);
    }
}

}  // namespace
