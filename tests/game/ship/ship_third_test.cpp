// The outside view of the ship on a real planet scene, boarded through the HUD: the outside and
// cabin modes, the hover flight stepped with a fixed step (collective, held tilt, assisted
// landing, the climb into space), the lever's lock, the keys it takes before the HUD, the orbit
// camera and the ground snap.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input_event.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "game/ship/live_window.h"
#include "game/ship/outside_view.h"
#include "game/ship/pilot_lever.h"
#include "game/ship/space_view.h"
#include "tests/game/ship/ship_third_fixture.h"

namespace {

using tv::AccessKey;
using tv::ShipThird;

void wheel(tvtest::ThirdScene& s, float notches) {
    eng::InputEvent ev;
    ev.type = eng::InputEvent::Type::MouseWheel;
    ev.wheel = notches;
    s.tree.dispatch_input(ev);
}

bool windows_render(tv::ShipInterior& cabin) {
    for (tv::LiveWindow* w : {cabin.window.get(), cabin.side_windows[0].get(), cabin.side_windows[1].get()})
        if (!w->rendering()) return false;
    return cabin.window.get()->outside.get()->active();
}

TEST(ShipThird, BoardingShowsTheShipFromOutsideAndTheCabinToggleWalksIn) {
    tvtest::ThirdScene s;
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    ShipThird& view = s.view();
    ASSERT_NE(view.cam.get(), nullptr);
    // Outside: the ship's camera, the walker waiting, no walker for the HUD, the windows suspended.
    const auto expect_outside = [&] {
        EXPECT_TRUE(view.cam->current());
        EXPECT_FALSE(s.walker().enabled);
        EXPECT_EQ(s.hud().fps.get(), nullptr);
        EXPECT_FALSE(windows_render(*cabin));
    };
    expect_outside();
    EXPECT_EQ(s.walker().position(), tv::ShipInterior::STAND);
    EXPECT_TRUE(s.hud().ship_mode);
    EXPECT_FALSE(s.hud().top_box->visible());
    EXPECT_EQ(view.help_text(), "Espace ou G : décoller · F : descendre · Tab : carte");

    view.toggle_cabin();
    s.advance(0.1);
    EXPECT_TRUE(view.cabin);
    EXPECT_TRUE(s.walker().enabled);
    EXPECT_EQ(s.hud().fps.get(), &s.walker());
    EXPECT_FALSE(s.hud().ship_mode);
    EXPECT_TRUE(windows_render(*cabin));
    EXPECT_EQ(view.help_text(), "");

    view.toggle_cabin();
    s.advance(0.1);
    EXPECT_FALSE(view.cabin);
    expect_outside();
}

TEST(ShipThird, TheCollectiveLiftsAndAHeldTiltCarriesTheShip) {
    struct Case {
        const char* what;
        eng::Vec2 stick;  // collective, pedal
        float tilt;       // target pitch, held against the self-levelling
        int steps;
        float min_rise, min_forward;
    };
    const Case cases[] = {
        {"collective 0.8", {0.8f, 0.0f}, 0.0f, 80, 5.0f, -INFINITY},
        {"held tilt 0.4", {0.25f, 0.0f}, 0.4f, 100, -INFINITY, 40.0f},
        {"no collective", {0.0f, 0.0f}, 0.0f, 80, -INFINITY, -INFINITY},
    };
    for (const Case& c : cases) {
        tvtest::ThirdScene s;
        ASSERT_NE(s.board(), nullptr);
        s.start_hover();
        ShipThird& view = s.view();
        ASSERT_TRUE(view.hover) << c.what;
        EXPECT_TRUE(view.on_ground) << c.what;
        const eng::Vec3 from = s.ship().global_position();
        const eng::Vec3 ahead{std::sin(view.yaw), 0.0f, std::cos(view.yaw)};
        view.test_input = c.stick;
        s.steps(c.steps, 0.05, [&] {
            if (c.tilt == 0.0f) return;
            view.att_t = {c.tilt, 0.0f, 0.0f};
            AccessKey::_calm(view) = 0.0;
        });
        const eng::Vec3 to = s.ship().global_position();
        if (std::isfinite(c.min_rise)) {
            EXPECT_GT(view.hover_h, c.min_rise) << c.what;
            EXPECT_FALSE(view.on_ground) << c.what;
        } else if (!std::isfinite(c.min_forward)) {
            EXPECT_TRUE(view.on_ground) << c.what << ": neutral collective on the ground lifts nothing";
            EXPECT_LT(view.hover_h, 0.01f) << c.what;
        }
        if (std::isfinite(c.min_forward)) {
            EXPECT_GT(glm::dot(to - from, ahead), c.min_forward) << c.what;
            ASSERT_NE(view.dust(), nullptr) << c.what;
        }
        // The hidden player is carried under the ship, at the ground plus 1 m.
        const eng::Vec3 p = s.player().global_position();
        EXPECT_NEAR(p.x, to.x, 1e-3f) << c.what;
        EXPECT_NEAR(p.z, to.z, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, s.ground_under(to) + 1.0f, 1e-3f) << c.what;
    }
}

TEST(ShipThird, TheAssistedLandingSetsTheShipDownWithTheRampAtTheNewPlace) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    s.start_hover();
    ShipThird& view = s.view();
    view.test_input = {0.8f, 0.0f};
    s.steps(60);
    view.test_input = {0.25f, 0.0f};
    s.steps(60, 0.05, [&] {
        view.att_t = {0.4f, 0.0f, 0.0f};
        AccessKey::_calm(view) = 0.0;
    });
    ASSERT_FALSE(view.on_ground);
    ASSERT_NE(view.dust(), nullptr);
    view.test_input = {0.0f, 0.0f};
    view.att_t = eng::Vec3(0.0f);
    view.start(view.toggle_hover());  // in the air: the assisted landing
    EXPECT_TRUE(view.hover);
    EXPECT_TRUE(view.landing());
    int n = 0;
    for (; n < 1200 && view.hover; ++n) s.steps(1);
    EXPECT_FALSE(view.hover) << "still hovering after " << n << " steps";
    EXPECT_FALSE(view.landing());
    EXPECT_TRUE(view.on_ground);
    EXPECT_FALSE(view.dust()->emitting());
    const eng::Vec3 at = s.ship().global_position();
    EXPECT_LT(glm::length(s.cabin()->exterior_pos - at), 10.0f);
    // G in the air once more does nothing but land; parked, the ground snap keeps it still.
    s.advance(0.5);
    EXPECT_FALSE(view.hover);
    EXPECT_NEAR(glm::length(s.ship().global_position() - at), 0.0f, 0.6f);
}

TEST(ShipThird, TheClimbHandsOverToSpaceFlightAtItsHeightWithTheLeverKept) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    s.start_hover();
    ShipThird& view = s.view();
    view.lever->set_value(0.6f);
    eng::Vec3 p = s.ship().global_position();
    p.y = s.ground_under(p) + ShipThird::SPACE_ALT + 10.0f;
    s.ship().set_global_position(p);
    view.hv = {0.0f, 5.0f, 0.0f};
    view.on_ground = false;
    view.test_input = {0.0f, 0.0f};
    s.steps(1);
    EXPECT_FALSE(view.hover);
    EXPECT_EQ(s.ship().global_position(), p) << "the step that hands over does not move the ship";
    tv::Flight* flight = s.cabin()->flight.get();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(tv::Flight::current, flight);
    EXPECT_EQ(s.cabin()->phase, "flight");
    EXPECT_TRUE(s.cabin()->engines);
    s.advance(1.0 / 60.0);
    EXPECT_TRUE(flight->third);
    EXPECT_TRUE(flight->chase);
    EXPECT_TRUE(flight->cam->current());
    EXPECT_TRUE(flight->has_start);
    const float r = glm::length(flight->ship->position() - flight->origin_pos);
    EXPECT_NEAR(r, tv::Flight::R_ORIGIN + ShipThird::SPACE_ALT, 60.0f);
    EXPECT_NEAR(flight->throttle, 0.6f, 1e-4f);
    EXPECT_EQ(view.help_text().rfind("COSMOS — ", 0), 0u);
    // A second hand-over is refused while the flight runs.
    EXPECT_FALSE(s.cabin()->takeoff_seamless(eng::Mat3(1.0f), eng::Vec3(0.0f), 500.0f, 0.0f));
}

TEST(ShipThird, InSpaceTLocksTheCourseOnTheDestination) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    s.start_hover();
    ShipThird& view = s.view();
    s.lift_past_space_alt();
    s.steps(1);
    tv::Flight* flight = s.cabin()->flight.get();
    ASSERT_NE(flight, nullptr);
    s.advance(0.1);
    flight->dests.clear();  // nothing under the nose to pick
    flight->course_lock = false;
    flight->to_id = 7;
    flight->target_pos = flight->ship->position() + eng::Vec3(0.0f, 0.0f, -tv::Flight::TARGET_DIST);
    EXPECT_TRUE(s.press(SDL_SCANCODE_T, SDLK_t));
    EXPECT_TRUE(flight->course_lock);
    EXPECT_EQ(flight->message, "Cap verrouillé sur la destination.");
    // L is the cabin's land control in flight; G and Space are the flight's own keys there.
    EXPECT_TRUE(s.press(SDL_SCANCODE_L, SDLK_l));
    EXPECT_FALSE(view.hover);
}

TEST(ShipThird, TheLeverIsLockedBelow150Metres) {
    struct Case {
        float height;
        bool locked;
    };
    for (const Case c : {Case{20.0f, true}, Case{149.0f, true}, Case{151.0f, false}, Case{300.0f, false}}) {
        tvtest::ThirdScene s;
        ASSERT_NE(s.board(), nullptr);
        s.start_hover();
        ShipThird& view = s.view();
        view.test_input = {0.0f, 0.0f};
        eng::Vec3 p = s.ship().global_position();
        p.y = s.ground_under(p) + c.height;
        s.ship().set_global_position(p);
        view.on_ground = false;
        s.advance(1.0 / 60.0);
        tv::PilotLever& lever = *view.lever.get();
        EXPECT_TRUE(lever.visible()) << c.height;
        EXPECT_EQ(lever.locked, c.locked) << c.height;
        EXPECT_EQ(lever.locked_text, c.locked ? "> 150 m" : "") << c.height;
        const float before = lever.value;
        const float dist = view.dist;
        wheel(s, 1.0f);
        EXPECT_NEAR(lever.value, c.locked ? before : before + 0.05f, 1e-5f) << c.height;
        EXPECT_EQ(view.dist, dist) << "hovering, the wheel leaves the orbit distance";
    }
    // Parked, the wheel zooms the orbit camera between 8 and 40 m and the lever is hidden.
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    ShipThird& view = s.view();
    for (int i = 0; i < 12; ++i) wheel(s, 1.0f);
    EXPECT_EQ(view.dist, 8.0f);
    for (int i = 0; i < 40; ++i) wheel(s, -1.0f);
    EXPECT_EQ(view.dist, 40.0f);
    s.advance(1.0 / 60.0);
    EXPECT_FALSE(view.lever->visible());
}

TEST(ShipThird, ItsKeysComeBeforeTheHuds) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    ShipThird& view = s.view();
    // Tab is the outside view's (the navigation screen), not the HUD's players panel.
    EXPECT_TRUE(s.press(SDL_SCANCODE_TAB, SDLK_TAB));
    auto* nav = dynamic_cast<tv::SpaceView*>(s.cabin()->nav.get());
    ASSERT_NE(nav, nullptr);
    nav->start(AccessKey::_close_view(*nav));
    s.advance(0.1);
    EXPECT_FALSE(s.hud().panel_open());
    // Space outside a session starts the hover after the engine start, not a take-off to space.
    EXPECT_TRUE(s.press(SDL_SCANCODE_SPACE, SDLK_SPACE));
    EXPECT_EQ(view.help_text(), "moteurs en démarrage… · F : descendre · Tab : carte");
    s.advance(1.6);
    EXPECT_TRUE(view.hover);
    EXPECT_EQ(s.cabin()->flight.get(), nullptr);
    EXPECT_EQ(s.cabin()->phase, "ground");
    // F on the ground at rest stops the hover and leaves the ship by the airlock.
    view.test_input = {0.0f, 0.0f};
    EXPECT_TRUE(s.press(SDL_SCANCODE_F, SDLK_f));
    EXPECT_FALSE(view.hover);
    s.advance(1.6);
    EXPECT_EQ(tv::Interior::current, nullptr);
    EXPECT_TRUE(s.player().visible());
}

TEST(ShipThird, InTheAirFStaysAboardAndGLandsWithAssistance) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    s.start_hover();
    ASSERT_TRUE(s.view().hover);
    // In the air, F does not leave the ship (the view lets the HUD have it).
    s.view().test_input = {0.8f, 0.0f};
    s.steps(60);
    ASSERT_FALSE(s.view().on_ground);
    s.press(SDL_SCANCODE_F, SDLK_f);
    s.advance(1.6);
    EXPECT_NE(tv::Interior::current, nullptr);
    EXPECT_TRUE(s.view().hover);
    // G in the air asks for the assisted landing and is taken.
    EXPECT_TRUE(s.press(SDL_SCANCODE_G, SDLK_g));
    EXPECT_TRUE(s.view().landing());
    EXPECT_EQ(s.view().help_text().rfind("ATTERRISSAGE ASSISTÉ  ", 0), 0u);
}

TEST(ShipThird, TheOrbitCameraStaysAboveTheFocusAtEveryPitch) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    ShipThird& view = s.view();
    const eng::Vec3 focus = s.ship().body()->global_position() + eng::Vec3(0.0f, 2.0f, 0.0f);
    for (float pitch = 0.0f; pitch <= 1.2f + 1e-4f; pitch += 0.2f) {
        view.pitch = pitch;
        s.advance(1.0);
        const eng::Vec3 c = view.cam->global_position();
        EXPECT_GE(c.y, focus.y - 1e-3f) << pitch;
        EXPECT_NEAR(glm::length(c - focus), view.dist, 0.2f) << pitch;
    }
}

TEST(ShipThird, AShipLeftInTheAirIsSetDownOnTheGround) {
    tvtest::ThirdScene s;
    ASSERT_NE(s.board(), nullptr);
    eng::Vec3 p = s.ship().global_position();
    p.x += 30.0f;
    p.y = s.ground_under(p) + 460.0f;
    s.ship().set_global_position(p);
    s.ship().body()->set_position({0.0f, 40.0f, 0.0f});
    s.advance(2.0);
    const eng::Vec3 at = s.ship().global_position();
    EXPECT_NEAR(at.y, s.ground_under(at), 1e-3f);
    EXPECT_NEAR(s.ship().body()->position().y, 0.0f, 1e-3f) << "the body comes down with touch_down";
    EXPECT_LT(glm::length(s.cabin()->exterior_pos - at), 10.0f);
}

}  // namespace
