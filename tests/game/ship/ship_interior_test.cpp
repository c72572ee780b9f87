// The cabin on a real planet scene, boarded through the HUD: where the walker stands, what the
// view ray designates within the reach of 2.5 m, the console's rules and the phases of the engine
// start and the lift-off, every lever refused on the ground, leaving during the start or the lift,
// the airlock's cycle of 1 s and its fail-safe, the ramp and the walk down it, and the tones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/tween.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "tests/game/ship/cabin_fixture.h"

namespace {

using tv::AccessKey;
using tv::ShipInterior;

// The hinge's turn about x, read from where its up axis points (past 90 degrees as well).
float hinge_angle(const eng::Node3D& hinge) { return std::atan2(hinge.basis()[1].z, hinge.basis()[1].y); }

TEST(ShipCabin, BoardingWalksInThroughTheAirlockWithTheRampDown) {
    tvtest::CabinScene s;
    const eng::Vec3 outside = s.player().global_position();
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(s.cabin(), cabin);
    EXPECT_EQ(s.walker().position().z, ShipInterior::CHAMBER.z);
    EXPECT_TRUE(cabin->ramp_open);
    EXPECT_EQ(s.hud().fps.get(), &s.walker());
    EXPECT_EQ(cabin->exterior_pos, outside);
    EXPECT_EQ(cabin->phase, "ground");
    EXPECT_FALSE(cabin->engines);
    EXPECT_TRUE(tv::UpwardHooks::get().interior_kind(cabin) == "ship");
    // The HUD's return to the cockpit stands the walker at the console, facing the windshield.
    s.hud().return_to_cockpit();
    EXPECT_EQ(s.walker().position(), ShipInterior::STAND);
    EXPECT_FLOAT_EQ(s.walker().yaw, 0.0f);
    EXPECT_TRUE(s.walker().enabled);
}

TEST(ShipCabin, TheViewRayDesignatesWithinReachOnly) {
    tvtest::CabinScene s;
    ASSERT_NE(s.board(), nullptr);
    struct Case {
        const char* what;
        std::string aim;  // a control to aim at, or "" to stand and look
        eng::Vec3 at, look;
        std::string prompt;
    };
    const Case cases[] = {
        {"door", "door", {}, {}, "Sortir du vaisseau"},
        {"terminal", "nav", {}, {}, "Terminal de navigation (plein écran)"},
        {"console", "console", {}, {}, "Initialiser les moteurs"},
        {"thrust handle", "thrust", {}, {}, "Manette de poussée : 0 %"},
        {"course button", "cp", {}, {}, "Cap +5° (réglage +0°)"},
        {"nothing", "", {0, 0.1f, 0}, {0, 1.5f, 3.0f}, ""},
        {"terminal 4 m away", "", {1.7f, 0.1f, 0}, {-2.3f, 1.2f, 0}, ""},
    };
    for (const Case& c : cases) {
        if (!c.aim.empty()) s.cabin()->aim_at(c.aim);
        else s.stand(c.at, c.look);
        EXPECT_EQ(s.prompt(), c.prompt) << c.what;
    }
    // Interacting at nothing does nothing, without a word.
    const size_t toasts = s.toasts.size();
    s.walker().interact_fps();
    EXPECT_EQ(s.toasts.size(), toasts);
    EXPECT_FALSE(s.cabin()->engines);
}

TEST(ShipCabin, ConsoleStartsTheEnginesThenLiftsOff) {
    tvtest::CabinScene s;
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->aim_at("console");
    // Refused without engines, with the reason.
    bool answer = true;
    cabin->start([](ShipInterior* c, bool& out) -> eng::Task<void> { out = co_await c->takeoff(); }(cabin, answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(s.toasts.back().text, "Initialisez d'abord les moteurs.");
    EXPECT_EQ(cabin->phase, "ground");

    s.walker().interact_fps();
    s.advance(1.0 / 60.0);
    EXPECT_EQ(s.prompt(), "Initialisation des moteurs…");
    cabin->start(cabin->init_engines());  // a second start while one runs does nothing
    s.walker().interact_fps();            // nor does the console
    s.advance(1.3);
    EXPECT_FALSE(cabin->engines);
    s.advance(0.15);
    EXPECT_TRUE(cabin->engines);
    EXPECT_EQ(s.prompt(), "Décoller");

    s.walker().interact_fps();
    EXPECT_EQ(cabin->phase, "lifting");
    s.advance(0.6);
    tv::LiveWindow* front = cabin->window.get();
    EXPECT_GT(front->lift, 0.0f);
    EXPECT_EQ(s.prompt(), "Console de vol");  // nothing to do during the lift
    EXPECT_FALSE(cabin->ramp_open);           // up through the lift
    EXPECT_NEAR(cabin->side_windows[0].get()->lift, front->lift, 1.0f);  // a frame behind at most
    s.advance(2.5);
    // Space flight: the walker keeps its camera and watches through the windows.
    ASSERT_NE(cabin->flight.get(), nullptr);
    EXPECT_EQ(tv::Flight::current, cabin->flight.get());
    EXPECT_EQ(cabin->phase, "flight");
    EXPECT_FLOAT_EQ(front->lift, 0.0f);
    EXPECT_FLOAT_EQ(s.walker().camera->h_offset, 0.0f);
    EXPECT_TRUE(s.walker().camera->current());
    EXPECT_EQ(s.hud().fps.get(), &s.walker());
    EXPECT_TRUE(front->in_flight());

    // Flying alone, the levers act on the flight: the course offset unbounded, the thrust in steps.
    cabin->aim_at("cp");
    s.walker().interact_fps();
    s.walker().interact_fps();
    s.advance(1.0 / 60.0);
    EXPECT_FLOAT_EQ(cabin->flight.get()->course_off, 10.0f);
    EXPECT_EQ(s.prompt(), "Cap +5° (réglage +10°)");
    std::vector<float> steps;
    for (int i = 0; i < 5; ++i) {
        tv::AccessKey::_lever_thrust(*cabin);
        steps.push_back(cabin->flight.get()->thrust_pct);
    }
    EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.0f}));

    // Leaving the controls ends the flight on the ground.
    cabin->leave_controls();
    s.advance(1.0 / 60.0);
    EXPECT_EQ(cabin->flight.get(), nullptr);
    EXPECT_EQ(tv::Flight::current, nullptr);
    EXPECT_EQ(cabin->phase, "ground");
    EXPECT_FALSE(cabin->engines);
}

TEST(ShipCabin, EveryLeverIsRefusedOnTheGround) {
    tvtest::CabinScene s;
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    const char* grounded = "Décollez d'abord : le vaisseau est au sol.";
    struct Case {
        const char* control;
        std::string toast;
    };
    for (const Case& c : {Case{"manual", grounded}, Case{"brake", grounded}, Case{"cruise", grounded},
                          Case{"assist", grounded}, Case{"cm", grounded}, Case{"cp", grounded}, Case{"dest", grounded},
                          Case{"land", "Atterrir : vous êtes au sol."}}) {
        cabin->aim_at(c.control);
        s.walker().interact_fps();
        ASSERT_FALSE(s.toasts.empty()) << c.control;
        EXPECT_EQ(s.toasts.back().text, c.toast) << c.control;
    }
    tv::AccessKey::_lever_thrust(*cabin);
    EXPECT_EQ(s.toasts.back().text, grounded);
    EXPECT_FALSE(cabin->engines);
    EXPECT_EQ(cabin->phase, "ground");
}

TEST(ShipCabin, AnEngineStartOrALiftThatLosesTheCabinStops) {
    struct Case {
        const char* what;
        bool lifting;
    };
    for (Case c : {Case{"engine start", false}, Case{"lift-off", true}}) {
        tvtest::CabinScene s;
        ShipInterior* cabin = s.board();
        ASSERT_NE(cabin, nullptr);
        if (c.lifting) {
            cabin->engines = true;
            cabin->console_interact();
            EXPECT_EQ(cabin->phase, "lifting") << c.what;
        } else {
            cabin->console_interact();
        }
        // Another room takes over meanwhile: the sequence goes no further.
        tv::Interior::current = nullptr;
        s.advance(3.2);
        tv::Interior::current = cabin;
        EXPECT_EQ(cabin->engines, c.lifting) << c.what;
        EXPECT_EQ(cabin->phase, "ground") << c.what;
        // Leaving at once during a start frees the cabin and nothing runs on.
        cabin->console_interact();
        cabin->leave();
        s.advance(1.0);
        EXPECT_EQ(tv::Interior::current, nullptr) << c.what;
        EXPECT_TRUE(s.player().visible()) << c.what;
    }
}

TEST(ShipCabin, ALiftOffThatEndsWhileTheCabinIsLeavingStartsNoFlight) {
    tvtest::CabinScene s;
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->engines = true;
    cabin->console_interact();
    s.advance(ShipInterior::TAKEOFF_TIME - 0.1);
    ASSERT_EQ(cabin->phase, "lifting");
    // The exit's fade to black outlasts the lift-off: the cabin is still current, but leaving.
    AccessKey::_pause_exit_interior(s.hud());
    s.advance(1.0);
    EXPECT_EQ(tv::Interior::current, nullptr);
    EXPECT_EQ(tv::Flight::current, nullptr);
    EXPECT_TRUE(s.player().visible());
}

TEST(ShipCabin, TheAirlockTakesOneSecondAndPutsThePlayerBackWhereTheyBoarded) {
    tvtest::CabinScene s;
    const eng::Vec3 boarded_at = s.player().global_position();
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->aim_at("door");
    s.walker().interact_fps();
    EXPECT_FALSE(s.walker().enabled);
    s.advance(0.95);
    EXPECT_EQ(s.cabin(), cabin);
    s.advance(0.5);  // the cycle's end and the fade out
    EXPECT_EQ(s.cabin(), nullptr);
    EXPECT_TRUE(s.player().visible());
    const eng::Vec3 back = s.player().global_position();
    EXPECT_LT(glm::length(eng::Vec2(back.x - boarded_at.x, back.z - boarded_at.z)), 1e-3f);
}

TEST(ShipCabin, TheFailSafeEndsAStuckCycle) {
    tvtest::CabinScene s;
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    cabin->cycle_time = 99.0;
    cabin->failsafe_time = 0.6;
    // The cycle's own wait is capped at 1 s; the fail-safe is faster here, and a second door press
    // during the cycle does nothing.
    cabin->start(cabin->airlock_exit());
    cabin->start(cabin->airlock_exit());
    s.advance(0.6 + 0.3);
    EXPECT_EQ(s.cabin(), nullptr);
    EXPECT_TRUE(s.player().visible());
    EXPECT_FALSE(s.tree.paused());
}

TEST(ShipCabin, TheRampFollowsTheWalkerAndLetsItOutAtItsFoot) {
    tvtest::CabinScene s;
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    tv::LiveWindow* rear = cabin->rear_window.get();
    eng::Node3D* hinge = AccessKey::_hinge(*cabin).get();
    EXPECT_TRUE(cabin->ramp_open);
    EXPECT_EQ(rear->viewport->update_mode, eng::SubViewport::UpdateMode::WhenVisible);
    s.stand({0, 0.1f, 2.0f}, {0, 1.5f, -6.0f});
    s.advance(1.0 / 60.0);
    EXPECT_FALSE(cabin->ramp_open);
    s.advance(0.95);
    EXPECT_NEAR(hinge_angle(*hinge), 0.0f, 1e-3);
    EXPECT_EQ(rear->viewport->update_mode, eng::SubViewport::UpdateMode::Disabled);
    s.stand({0, 0.1f, 5.5f}, {0, 1.5f, 8.0f});
    s.advance(1.0);
    EXPECT_TRUE(cabin->ramp_open);
    EXPECT_NEAR(hinge_angle(*hinge), eng::deg_to_rad(107.0f), 1e-3);

    // Down the ramp: out at its foot, ground height + 0.1 m, once, without the airlock's cycle.
    s.stand({0, -0.3f, 7.9f}, {0, 1.5f, 9.0f});
    s.advance(1.0 / 60.0);
    const eng::Vec3 foot = s.ship().global_transform().xform({0, 0, -6.4f});
    EXPECT_NEAR(cabin->exterior_pos.x, foot.x, 1e-3);
    EXPECT_NEAR(cabin->exterior_pos.z, foot.z, 1e-3);
    EXPECT_NEAR(cabin->exterior_pos.y, s.world->height_at(foot.x, foot.z) + 0.1f, 1e-3);
    cabin->start(cabin->airlock_exit());
    EXPECT_TRUE(AccessKey::_cycling(*cabin));
    s.advance(0.5);
    EXPECT_EQ(s.cabin(), nullptr);
    EXPECT_TRUE(s.player().visible());
    EXPECT_LT(glm::length(eng::Vec2(s.player().global_position().x - foot.x, s.player().global_position().z - foot.z)),
              1e-3f);
}

TEST(ShipCabin, TonesFadeToSilenceAtTheirPitch) {
    const std::vector<int16_t> low = tv::AccessKey::_tone(330.0, 0.18);
    ASSERT_EQ(low.size(), 3969u);
    EXPECT_EQ(low[0], 0);
    const int i = 17;
    EXPECT_EQ(low[i], int16_t(std::sin(2.0 * M_PI * 330.0 * i / 22050.0) * 9000.0 * (1.0 - double(i) / 3969.0)));
    EXPECT_EQ(tv::AccessKey::_tone(90.0, 1.2).size(), 26460u);
}

}  // namespace

namespace {

TEST(ShipCabin, AShortEngineStartAfterReturningToTheCockpit) {
    tvtest::CabinScene s;
    s.hud().open_pause_menu();
    tv::AccessKey::_pause_to_ship(s.hud());
    s.advance(1.0);
    tv::ShipInterior* cabin = s.cabin();
    ASSERT_NE(cabin, nullptr);
    EXPECT_NEAR(s.walker().position().x, tv::ShipInterior::STAND.x, 1e-3);
    EXPECT_NEAR(s.walker().position().z, tv::ShipInterior::STAND.z, 1e-3);
    cabin->leave_controls();
    cabin->aim_at("console");
    cabin->engine_time = 0.05;
    s.walker().interact_fps();
    s.advance(0.3);
    EXPECT_TRUE(cabin->engines);
}

}  // namespace
