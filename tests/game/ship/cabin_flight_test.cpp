// The cabin and its flight together on a real planet scene: the console's take-off hands the
// flight the front glass and the way back to the ground, the thrust handle and the wheel are held
// through the walker, the windows ride the flight's camera and turn towards a nearby planet's
// limb, and the ship flies its chosen model with a flame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/fs.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/control.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/cosmos.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "tests/game/ship/cabin_fixture.h"
#include "tests/support/headless_app.h"

namespace {

using tv::Flight;
using tv::ShipInterior;

eng::Vec3 forward(const eng::Camera3D& cam) { return -glm::normalize(cam.global_transform().basis[2]); }

// Where a flame's tip points, in its parent's axes (it burns towards its own -z).
eng::Vec3 tip_direction(const eng::Node3D& n) { return -glm::normalize(n.transform().basis[2]); }

float degrees_between(const eng::Vec3& a, const eng::Vec3& b) {
    return eng::rad_to_deg(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

struct Flying : ::testing::Test {
    tvtest::CabinScene s;
    ShipInterior* cabin = nullptr;
    Flight* f = nullptr;

    void SetUp() override {
        cabin = s.take_off();
        ASSERT_NE(cabin, nullptr);
        f = cabin->flight.get();
        ASSERT_NE(f, nullptr);
    }
    // The ship at the departure centre + offset, at rest, nose along -z; one frame later.
    void put(const eng::Vec3& offset) {
        f->ship->set_position(f->origin_pos + offset);
        f->ship->set_basis(eng::Mat3(1.0f));
        f->velocity = eng::Vec3(0.0f);
        s.advance(1.0 / 60.0);
    }
};

TEST_F(Flying, TheDisplayIsOnTheFrontGlassAndATouchdownBringsTheCabinDown) {
    tv::LiveWindow& front = *cabin->window.get();
    EXPECT_TRUE(f->hosted());
    EXPECT_EQ(f->glass_cam.get(), front.cam);
    ASSERT_NE(f->hud.get(), nullptr);
    EXPECT_EQ(f->hud->parent(), front.ui);
    EXPECT_EQ(front.ui->parent(), front.viewport);  // drawn into the window's picture
    EXPECT_EQ(tv::AccessKey::_pcam(*f), front.cam);
    EXPECT_TRUE(s.walker().camera->current());

    const eng::Ref<eng::Control> display = f->hud;
    const eng::Ref<eng::Node3D> radar = f->radar;
    ASSERT_TRUE(radar.get());

    // Without a destination the descent ends back on the ground of the same planet.
    f->land();
    ASSERT_TRUE(f->descent);
    for (int i = 0; i < 600 && cabin->flight.get(); ++i) s.advance(1.0 / 30.0);
    s.advance(0.5);
    EXPECT_EQ(cabin->flight.get(), nullptr);
    EXPECT_EQ(Flight::current, nullptr);
    EXPECT_EQ(cabin->phase, "ground");
    EXPECT_FALSE(cabin->engines);
    EXPECT_TRUE(s.walker().enabled);
    EXPECT_LT(cabin->fade_alpha(), 0.01f);
    EXPECT_FALSE(front.in_flight());
    // What the flight put in the cabin goes with it: no display left on the glass, no radar.
    EXPECT_FALSE(display.get());
    EXPECT_FALSE(radar.get());
    s.advance(1.0 / 60.0);  // a frame drawn without them
}

TEST_F(Flying, AfterATouchdownTheAirlockLetsThePlayerOutWhereTheyBoarded) {
    const eng::Vec3 boarding = cabin->exterior_pos;
    f->land();
    for (int i = 0; i < 600 && cabin->flight.get(); ++i) s.advance(1.0 / 30.0);
    s.advance(0.5);
    ASSERT_EQ(cabin->flight.get(), nullptr);
    cabin->leave_controls();
    s.hud().return_to_cockpit();
    s.advance(1.0 / 60.0);
    EXPECT_LT(s.walker().position().z, -1.0f);
    cabin->leave_controls();
    cabin->aim_at("door");
    s.walker().interact_fps();
    s.advance(0.5);
    ASSERT_EQ(tv::Interior::current, cabin);
    EXPECT_GT(s.walker().position().z, 4.2f);
    EXPECT_FALSE(s.walker().enabled);  // held in the airlock for its cycle
    s.advance(3.0);
    EXPECT_EQ(tv::Interior::current, nullptr);
    const eng::Vec3 out = s.player().global_position();
    EXPECT_EQ(out.x, boarding.x);
    EXPECT_EQ(out.z, boarding.z);
    EXPECT_NEAR(out.y, boarding.y, 0.5f);  // settled on the ground below the lifted boarding point
}

TEST_F(Flying, TheThrustHandleIsHeldThroughTheWalker) {
    f->thrust_pct = 0.0f;
    cabin->aim_at("thrust");
    EXPECT_EQ(s.prompt().rfind("Manette de poussée", 0), 0u) << s.prompt();
    s.walker().interact_fps();
    EXPECT_EQ(cabin->grab_id, "thrust");
    EXPECT_EQ(s.prompt(), "Lâcher la manette (souris, molette) : 0 %");
    cabin->grab_motion({0.0f, -100.0f});
    EXPECT_NEAR(f->thrust_pct, 0.4f, 0.01f);
    cabin->grab_wheel(-1);
    EXPECT_NEAR(f->thrust_pct, 0.35f, 0.01f);
    s.advance(1.0 / 60.0);
    EXPECT_EQ(cabin->grab_id, "thrust");  // held across frames while the flight is ready
    s.walker().interact_fps();
    EXPECT_EQ(cabin->grab_id, "");
    EXPECT_NEAR(f->thrust_pct, 0.35f, 0.01f);
}

TEST_F(Flying, TheWheelTurnsTheShipInSpaceAndLetsGoInTheAtmosphere) {
    // 60 m up the wheel is inert, with the reason.
    cabin->aim_at("wheel");
    s.walker().interact_fps();
    EXPECT_EQ(cabin->grab_id, "");
    EXPECT_EQ(s.toasts.back().text, "Le volant est inerte dans l'atmosphère : il ne répond que dans l'espace.");

    put({0.0f, 5.0f * Flight::R_ORIGIN, 0.0f});
    cabin->aim_at("wheel");
    EXPECT_EQ(s.prompt(), "Volant : saisir");
    s.walker().interact_fps();
    ASSERT_EQ(cabin->grab_id, "wheel");
    const eng::Vec3 nose = f->nose();
    cabin->grab_motion({150.0f, 0.0f});
    s.advance(1.0);
    EXPECT_GT(degrees_between(nose, f->nose()), 2.0f);
    EXPECT_NE(cabin->held_controls.wheel_node.get()->rotation().z, 0.0f);

    // Into the atmosphere: let go on the next frame, and the flight's wheel input is back to zero.
    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 1.05f * Flight::R_ORIGIN, 0.0f));
    s.advance(1.0 / 60.0);
    EXPECT_EQ(cabin->grab_id, "");
    EXPECT_EQ(f->wheel_in, eng::Vec2(0.0f));
}

TEST_F(Flying, TheWindowsRideTheFlightCameraAndTurnTowardsANearbyPlanet) {
    tv::LiveWindow& front = *cabin->window.get();
    struct Case {
        const char* what;
        float radii;         // from the departure centre, along +z
        eng::Vec3 facing;    // the ship's nose
        float tilt_deg;      // between the window's view and the flight camera's
    };
    const Case cases[] = {
        {"looking at the planet", 2.0f, {0, 0, -1}, 0.0f},
        {"looking away, 2 radii", 2.0f, {1, 0, 1}, 55.0f},
        {"looking sideways, 2 radii: limb 8 degrees from the centre", 2.0f, {1, 0, 0}, 90.0f - 30.0f - 8.0f},
        {"8 radii: no tilt", 8.0f, {1, 0, 1}, 0.0f},
        {"5.5 radii: half weight", 5.5f, {1, 0, 0}, 0.5f * 55.0f},
        {"6.5 radii, looking along the limb: small turn, less than half weight", 6.5f, {1, 0, -2.0f},
         0.3f * (90.0f - eng::rad_to_deg(std::atan(2.0f)) - eng::rad_to_deg(std::asin(1.0f / 6.5f)) - 8.0f)},
    };
    for (const Case& c : cases) {
        put({0.0f, 0.0f, c.radii * Flight::R_ORIGIN});
        f->ship->set_basis(eng::basis_looking_at(glm::normalize(c.facing), {0, 1, 0}));
        f->course = glm::normalize(c.facing);  // the autopilot keeps the nose where it is
        s.advance(1.0 / 60.0);
        EXPECT_EQ(front.cam->cull_mask, tv::Cosmos::LAYER) << c.what;
        EXPECT_LT(glm::length(front.cam->global_position() - f->cam->global_position()), 0.01f) << c.what;
        EXPECT_NEAR(degrees_between(forward(*front.cam), forward(*f->cam)), c.tilt_deg, 0.5f) << c.what;
    }
    // The side panes turn the tilted view by their own offset.
    EXPECT_NEAR(degrees_between(forward(*cabin->side_windows[0].get()->cam), forward(*front.cam)), 90.0f, 0.5f);
}

TEST_F(Flying, ReentryShakesTheCameraAndTheWindowsWithIt) {
    tv::LiveWindow& front = *cabin->window.get();
    put({0.0f, 1.02f * Flight::R_ORIGIN, 0.0f});
    f->velocity = f->nose() * 400.0f;
    s.advance(1.0 / 60.0);
    ASSERT_GT(f->heat, 0.5f);
    const float h = f->cam->h_offset, v = f->cam->v_offset;
    EXPECT_TRUE(h != 0.0f || v != 0.0f);
    EXPECT_LE(std::fabs(h), Flight::SHAKE);
    EXPECT_LE(std::fabs(v), Flight::SHAKE);
    EXPECT_EQ(front.cam->h_offset, h);
    EXPECT_EQ(front.cam->v_offset, v);
    // At rest there is no shake, however hot the hull.
    f->velocity = eng::Vec3(0.0f);
    s.advance(1.0 / 60.0);
    EXPECT_EQ(f->cam->h_offset, 0.0f);
    EXPECT_EQ(f->cam->v_offset, 0.0f);
    // Back on the ground the windows stand still.
    cabin->leave_controls();
    s.advance(1.0 / 60.0);
    EXPECT_EQ(front.cam->h_offset, 0.0f);
}

TEST_F(Flying, TheShipFliesItsChosenModelNineMetresLongWithAFlameAtItsTail) {
    if (!eng::fs::exists(eng::fs::res_path(tv::Ship::MODEL_PATH))) GTEST_SKIP() << "no packaged ship model";
    ASSERT_NE(f->model, nullptr);
    ASSERT_NE(f->flame, nullptr);
    eng::Node3D* pivot = nullptr;
    for (eng::Node* c : f->model->children())
        if (c->has_meta("norm")) pivot = dynamic_cast<eng::Node3D*>(c);
    ASSERT_NE(pivot, nullptr);
    const eng::Aabb box = tv::Ship::model_aabb(*pivot);
    const float length = box.size.z, width = box.size.x;
    EXPECT_NEAR(std::max(length, width * 6.5f / 9.0f), 9.0f, 0.05f);  // 9 m long unless capped by its width
    EXPECT_LE(width, tv::Ship::MAX_WIDTH * 9.0f / 6.5f + 0.01f);
    EXPECT_EQ(f->flame->layer, tv::Cosmos::LAYER);
    EXPECT_NEAR(f->flame->position().z, 4.4f, 1e-4f);
    EXPECT_GT(tip_direction(*f->flame).z, 0.9f);
    // Hidden from the cockpit, shown in the chase view with the third-person mode driving the flame.
    EXPECT_FALSE(f->model->visible());
    put({0.0f, 5.0f * Flight::R_ORIGIN, 0.0f});
    f->enable_chase();
    f->set_throttle(1.0f);
    s.advance(1.0);
    EXPECT_TRUE(f->model->visible());
    ASSERT_GT(f->speed(), 100.0f);
    EXPECT_NEAR(f->flame->power,
                0.15f + 0.6f * std::clamp(f->speed() / Flight::MAX_SPEED, 0.0f, 1.0f) + 0.75f * f->speed_fx, 0.02f);
}

// Pictures for the eye (test-output/ship/): the cockpit in flight through the front window, high
// in the atmosphere and in orbit, with the display on the glass.
TEST(CockpitFlightPictures, HighAtmosphereAndOrbit) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::CabinScene s;
    ShipInterior* cabin = s.take_off();
    ASSERT_NE(cabin, nullptr);
    Flight* f = cabin->flight.get();
    ASSERT_NE(f, nullptr);
    cabin->stand_in_cockpit();
    const eng::Vec3 sun = eng::safe_normalize(tv::Cosmos::SUN_DIR);
    const eng::Vec3 side = eng::safe_normalize(glm::cross(sun, eng::Vec3(0, 1, 0)));
    for (const auto& [name, radii] : {std::pair{"cockpit_flight_1_6_radii", 1.6f}, std::pair{"cockpit_flight_orbit", 5.0f}}) {
        f->ship->set_position(f->origin_pos + side * radii * Flight::R_ORIGIN);
        f->ship->set_basis(eng::basis_looking_at(eng::safe_normalize(-side * 1.3f + sun), {0, 1, 0}));
        f->velocity = eng::Vec3(0.0f);
        f->course = f->nose();
        for (int i = 0; i < 12; ++i) app->step_frame(s.tree, 1.0 / 30.0);
        EXPECT_TRUE(tvtest::save_frame(*app, "ship", name));
    }
}

}  // namespace
