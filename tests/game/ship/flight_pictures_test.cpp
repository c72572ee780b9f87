// Pictures of space flight at the window's 1280 x 720, drawn headless as the program draws a
// frame, for the eye (test-output/flight/): the cockpit view at 1.6 and 5 departure radii with the
// planet, its shells, the sun's halos and the stars; the chase view in cruise with its streaks and
// the pilot lever; the lever locked.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/image.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "game/audio/ambience.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight_hooks.h"
#include "game/ship/pilot_lever.h"
#include "tests/game/ship/flight_fixture.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/support/headless_app.h"

namespace {

using tv::Flight;

class FlightPictures : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
        fx = std::make_unique<tvtest::FlightFixture>();
        fx->universe->displayed_planet = 3;
        f = fx->launch();
        f->cam->make_current();
    }
    void TearDown() override {
        fx.reset();
        eng::ui::release_gl();
    }
    // The ship dist departure radii out, sideways to the sun, looking between the planet and the sun.
    void cockpit_at(float radii) {
        const eng::Vec3 sun = eng::safe_normalize(tv::Cosmos::SUN_DIR);
        const eng::Vec3 side = eng::safe_normalize(glm::cross(sun, eng::Vec3(0, 1, 0)));
        f->ship->set_position(f->origin_pos + side * radii * Flight::R_ORIGIN);
        const eng::Vec3 to_planet = -side;
        f->ship->set_basis(eng::basis_looking_at(eng::safe_normalize(to_planet * 1.3f + sun), {0, 1, 0}));
        f->velocity = eng::Vec3(0.0f);
        f->thrust_pct = 0.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(fx->tree, 1.0 / 60.0);
    }
    void shoot(const std::string& name) {
        ASSERT_TRUE(tvtest::save_frame(*app, "flight", name));
    }
    // Share of pixels brighter than the given level in one channel sum (0..765).
    static double bright_share(const eng::Image& img, int level) {
        long n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                eng::Rgba8 p = img.get_pixel(x, y);
                if (p.r + p.g + p.b > level) ++n;
            }
        return double(n) / double((img.width() / 2) * (img.height() / 2));
    }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::FlightFixture> fx;
    Flight* f = nullptr;
};

TEST_F(FlightPictures, CockpitNearAndFarFromThePlanet) {
    for (float radii : {1.6f, 5.0f}) {
        cockpit_at(radii);
        f->course = f->nose();
        f->course_lock = false;
        frames(3);
        eng::Image img = app->capture_frame();
        // The lit planet and the sun's glare fill part of the view; space stays mostly dark.
        EXPECT_GT(bright_share(img, 200), 0.01) << radii;
        EXPECT_LT(bright_share(img, 200), 0.8) << radii;
        shoot(radii < 2.0f ? "cockpit_1_6_radii" : "cockpit_5_radii");
    }
}

TEST_F(FlightPictures, ChaseViewInCruiseWithStreaksAndTheLever) {
    cockpit_at(30.0f);
    f->ship->set_basis(eng::basis_looking_at(eng::safe_normalize(f->origin_pos - f->ship->position() +
                                                                 eng::Vec3(0, 0, 90000)),
                                             {0, 1, 0}));
    f->enable_chase();
    f->set_throttle(1.0f);
    f->velocity = f->nose() * Flight::CRUISE_SPEED;
    frames(40);
    ASSERT_NE(f->streaks, nullptr);
    EXPECT_TRUE(f->streaks->emitting());
    EXPECT_GT(f->streaks->alive_count(), 20);
    EXPECT_TRUE(f->cruise);
    shoot("chase_cruise_streaks");
    f->lever->set_locked(true, "> 150 m");
    frames(2);
    shoot("lever_locked");
}

}  // namespace

namespace {

// The flight as the cabin creates it, under the real planet scene with its HUD.
class FlightOverPlanet : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
        scene = std::make_unique<tvtest::HudScene>();
        tv::link_flight_hooks();
        frames(5);
        auto made = std::make_unique<Flight>();
        made->world = scene->world;
        f = made.get();
        scene->world->add_child(std::move(made));
        f->cam->make_current();
    }
    void TearDown() override {
        scene.reset();
        eng::ui::release_gl();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(scene->tree, 1.0 / 60.0);
    }
    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::HudScene> scene;
    Flight* f = nullptr;
};

TEST_F(FlightOverPlanet, ShipModeAmbienceAndTheLeverOnScreen) {
    frames(2);
    EXPECT_TRUE(scene->hud().ship_mode);
    EXPECT_EQ(tv::Ambience::wanted().front().first, "space");
    f->enable_chase();
    f->set_throttle(0.5f);
    frames(3);
    eng::Image img = app->capture_frame();
    // The lever's fill, half-way up its track at the right edge of the screen.
    eng::Rgba8 fill = img.get_pixel(1280 - 110 + 43, 360 + 100);
    EXPECT_GT(fill.g, fill.r + 60) << int(fill.r) << " " << int(fill.g) << " " << int(fill.b);
    ASSERT_TRUE(tvtest::save_frame(*app, "flight", "over_planet_chase"));
    f->queue_free();
    frames(2);
    EXPECT_FALSE(scene->hud().ship_mode);
}

}  // namespace
