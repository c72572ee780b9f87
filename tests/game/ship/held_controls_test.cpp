// The thrust handle and the wheel held alone: the handle's mouse and notches, letting go, the
// refusals where the wheel is inert, the wheel easing back and letting go when the ship enters the
// atmosphere, and the drawn wheel returning to the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/game_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/interior/interior.h"
#include "game/ship/held_controls.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;

// Holds HeldControls with a cabin and a wheel node that stand outside the tree, while the flight
// and the game manager live in the fixture's tree. Toasts and beeps are recorded in order. The
// members held points to are declared before it, so they outlive it.
struct Held : ::testing::Test {
    tvtest::FlightFixture fx;
    tv::GameManager* gm = nullptr;
    tv::Interior cabin{"Cabin"};
    eng::Node3D wheel_node{"Wheel"};
    tv::HeldControls held;
    Flight* f = nullptr;
    std::vector<std::string> toasts, beeps;

    void SetUp() override {
        gm = fx.tree.root()->add_new_child<tv::GameManager>();
        gm->notify.connect([this](std::string text, std::string) { toasts.push_back(text); });
        held.cabin = &cabin;
        // The flight is looked up through f at each call, so a test starts or ends it for the
        // controls by changing f alone.
        held.flight = [this] { return f; };
        held.beep = [this](bool high) { beeps.push_back(high ? "high" : "low"); };
        held.wheel_node = eng::Ref<eng::Node3D>(&wheel_node);
    }
    // The first call launches the flight and later calls just move the same ship, so other state
    // such as thrust or descent carries over.
    void fly(float radii) {
        if (!f) f = fx.launch();
        f->ship->set_position(f->origin_pos + eng::Vec3(0, radii * Flight::R_ORIGIN, 0));
    }
};

TEST_F(Held, ThrustHandleByMouseAndNotches) {
    fly(5.0f);
    f->thrust_pct = 0.0f;
    held.grab_start("thrust");
    ASSERT_EQ(cabin.grab_id, "thrust");
    // Up is negative y on the screen: 100 px up adds 0.4, or 0.004 per pixel.
    held.grab_motion({0, -100});  // the mouse 100 px up
    EXPECT_NEAR(f->thrust_pct, 0.4f, 1e-5f);
    // This is the mouse's scroll wheel, not the ship's wheel: one notch down takes 0.05 off the
    // thrust.
    held.grab_wheel(-1);
    EXPECT_NEAR(f->thrust_pct, 0.35f, 1e-5f);
    EXPECT_EQ(held.grab_prompt(), "Lâcher la manette (souris, molette) : 35 %");
    // 1000 px would add 4.0; the thrust stops at exactly 1, so the next notch down gives 0.95 at
    // once.
    held.grab_motion({0, -1000});
    EXPECT_EQ(f->thrust_pct, 1.0f);
    held.grab_wheel(-1);
    held.grab_release();
    EXPECT_EQ(cabin.grab_id, "");
    // Letting go keeps the thrust where the handle was left.
    EXPECT_NEAR(f->thrust_pct, 0.95f, 1e-5f);
    // One high beep for the grab and one low for the release; dragging and notches are silent.
    EXPECT_EQ(beeps, (std::vector<std::string>{"high", "low"}));
}

TEST_F(Held, WheelRefusedWhereItIsInert) {
    struct Case {
        const char* what;
        float radii;  // 0: no flight
        bool descent;
        const char* toast;
    };
    // The ground case must come first, as it needs f still null and fly() keeps the flight it
    // launches. Descent counts as ground even at 5 radii.
    for (const Case& c : {Case{"ground", 0.0f, false, "Le volant est inerte au sol : il ne tourne qu'en vol spatial."},
                          Case{"descent", 5.0f, true, "Le volant est inerte au sol : il ne tourne qu'en vol spatial."},
                          Case{"atmosphere", 1.05f, false,
                               "Le volant est inerte dans l'atmosphère : il ne répond que dans l'espace."}}) {
        toasts.clear();
        if (c.radii > 0.0f) fly(c.radii);
        // Set in every case, so that the descent of one does not carry over into the next.
        if (f) f->descent = c.descent;
        held.grab_start("wheel");
        EXPECT_EQ(cabin.grab_id, "") << c.what;
        EXPECT_EQ(toasts, std::vector<std::string>{c.toast}) << c.what;
    }
    f->descent = false;
    toasts.clear();
    held.grab_start("thrust");
    EXPECT_EQ(cabin.grab_id, "thrust");  // the handle works in the atmosphere
}

TEST_F(Held, WheelEasesBackAndLetsGoInTheAtmosphere) {
    fly(5.0f);
    held.grab_start("wheel");
    ASSERT_EQ(cabin.grab_id, "wheel");
    EXPECT_EQ(held.grab_prompt(), "Lâcher le volant (souris, A/D)");
    held.grab_motion({150, 0});
    EXPECT_NEAR(tv::AccessKey::_wheel_cmd(held).x, 0.9f, 1e-5f);
    held.grab_tick(1.0);
    // The wheel eases back exponentially, by exp(-0.5 t): after 1 s, 0.9 becomes about 0.546,
    // however the second is split into ticks.
    EXPECT_NEAR(tv::AccessKey::_wheel_cmd(held).x, 0.9f * std::exp(-0.5f), 1e-4f);
    EXPECT_EQ(f->wheel_in, tv::AccessKey::_wheel_cmd(held));
    EXPECT_LT(wheel_node.rotation().z, 0.0f);  // turned right
    const eng::Vec3 nose = f->nose();
    for (int i = 0; i < 30; ++i) {
        // The tick hands the wheel's command to the flight, and wheel_steer then turns the ship by
        // it, so the tick comes first.
        held.grab_tick(0.1);
        f->wheel_steer(0.1);
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    EXPECT_GT(std::acos(std::clamp(glm::dot(nose, f->nose()), -1.0f, 1.0f)), eng::deg_to_rad(2.0f));

    held.hold_for_test = true;
    f->ship->set_position(f->origin_pos + eng::Vec3(0, 1.05f * Flight::R_ORIGIN, 0));
    held.grab_tick(0.1);
    EXPECT_EQ(cabin.grab_id, "wheel");  // kept while the self-check holds it
    held.hold_for_test = false;
    held.grab_tick(0.1);
    EXPECT_EQ(cabin.grab_id, "");
    // Letting go also clears the flight's wheel input, otherwise the ship would go on turning with
    // nobody at the wheel.
    EXPECT_EQ(f->wheel_in, eng::Vec2(0.0f));
    // The ticks must go on after the release, because they also bring the drawn wheel back to the
    // centre.
    for (int i = 0; i < 100; ++i) held.grab_tick(0.1);
    EXPECT_NEAR(wheel_node.rotation().z, 0.0f, 1e-3f);
    EXPECT_NEAR(wheel_node.position().z, -4.75f, 1e-4f);
}

TEST_F(Held, HandleLetsGoWhenTheFlightEnds) {
    fly(5.0f);
    held.grab_start("thrust");
    held.grab_motion({0, -50});
    held.grab_tick(0.05);
    EXPECT_EQ(cabin.grab_id, "thrust");
    // A descent ends the hold at the next tick, not at the moment the flag changes.
    f->descent = true;
    held.grab_tick(0.05);
    EXPECT_EQ(cabin.grab_id, "");
    // Cleared first, so that the refusal below comes from the absent flight and not from the
    // descent.
    f->descent = false;
    f = nullptr;  // no flight any more
    held.grab_start("thrust");
    EXPECT_EQ(cabin.grab_id, "");
    EXPECT_EQ(toasts.back(), "Décollez d'abord : le vaisseau est au sol.");
}

}  // namespace
