// Pictures of the flight display, drawn headless as the program draws a frame, for the eye
// (test-output/flight/): the glass display orbiting a destination while the journey's time runs,
// the approach ring with its turn hint, an anomaly marker with its scan bar, the chase view's
// panel, and the touch layout on a 540 x 1170 portrait screen.
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/control.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/interior/interior.h"
#include "game/ship/pilot_lever.h"
#include "tests/game/ship/flight_fixture.h"
#include "tests/support/headless_app.h"

namespace {

using tv::Flight;

// Each test fills in the universe's data, launches the flight, poses the ship, runs a few frames
// and saves the capture as a PNG. No picture is compared with a reference; the expectations check
// the flight's state and the layout behind it.
class FlightDisplayPictures : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
        fx = std::make_unique<tvtest::FlightFixture>();
        fx->universe->displayed_planet = 3;
        fx->universe->planet_id = 3;
    }
    // Runs after a skipped SetUp too, when both pointers are null, hence the check on app. The
    // tree is destroyed first, while the app still exists.
    void TearDown() override {
        fx.reset();
        if (app) app->set_window_size(1280, 720);
        eng::ui::release_gl();
    }
    // Call before launch(). The journey ends the given seconds after the fixture's clock, which
    // frames() does not advance, so the time left stays the same from frame to frame.
    void journey(double seconds) {
        fx->universe->journey = {{"in_transit", true}, {"to_planet_id", 12}, {"local_arrival", fx->now + seconds}};
    }
    // The hand-over fields are set in the callback because the fixture runs it before the flight
    // joins the tree. With glass both the cabin and the glass view are given, and hosted() then
    // holds.
    Flight* launch(bool glass = false) {
        Flight* f = fx->launch([&](Flight& fl) {
            if (!glass) return;
            // The cabin's window stand-in: a screen layer, so that the glass drawing fills the frame.
            fl.cockpit = fx->world->add_new_child<tv::Interior>("Cabin");
            auto* layer = fx->world->add_new_child<eng::CanvasLayer>("Glass");
            fl.glass_view = layer;
        });
        f->cam->make_current();
        // Ends the display time of any message from the launch, so that it does not cover the
        // picture.
        f->message_time = 0.0;
        return f;
    }
    // Reads the ship's position, so place the ship first. A positive angle turns the nose left of
    // the target: looking along -z, 90 degrees would give -x, so the target then lies to the
    // right. The course gets the same direction and the lock is released, otherwise the automatic
    // pilot could turn the offset away during the frames.
    void look_at(Flight* f, const eng::Vec3& at, float off_degrees = 0.0f) {
        eng::Vec3 d = eng::safe_normalize(at - f->ship->position());
        d = eng::basis_from_axis_angle({0, 1, 0}, eng::deg_to_rad(off_degrees)) * d;
        f->ship->set_basis(eng::basis_looking_at(d, {0, 1, 0}));
        f->course = d;
        f->course_lock = false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(fx->tree, 1.0 / 60.0);
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void shoot(const std::string& name) {
        eng::Image picture = app->capture_frame();
        ASSERT_TRUE(picture.save_png(tvtest::output_dir("flight") + "/" + name + ".png"));
    }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::FlightFixture> fx;
};

TEST_F(FlightDisplayPictures, GlassWhileWaitingInOrbit) {
    journey(75.0);
    Flight* f = launch(true);
    ASSERT_TRUE(f->hosted());
    f->ship->set_position(f->target_pos + eng::Vec3(0.0f, 0.0f, 1.6f * Flight::R_TARGET));
    look_at(f, f->target_pos, 25.0f);
    frames(3);
    EXPECT_EQ(f->arrival(), "wait");
    shoot("glass_orbit_wait");
}

TEST_F(FlightDisplayPictures, ApproachRingAndTurnHint) {
    journey(300.0);
    Flight* f = launch();
    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 0.0f, 8.0f * Flight::R_ORIGIN));
    look_at(f, f->target_pos, 35.0f);
    // Set after look_at(), because nose() has to be the new direction.
    f->velocity = f->nose() * 420.0f;
    f->thrust_pct = 0.7f;
    frames(3);
    EXPECT_EQ(f->arrival(), "approach");
    shoot("approach_turn_hint");
}

TEST_F(FlightDisplayPictures, AnomalyMarkerAndScanBar) {
    // System 5 holds planet 3, where the flight starts, and the anomalies are keyed by the
    // system's id as text. Both must be there before the launch, which builds the anomaly nodes.
    fx->universe->universe = {
        {"systems", eng::Variant::array({{{"id", 5},
                                          {"planets", eng::Variant::array({{{"id", 3}, {"star_system_id", 5}}})}}})}};
    fx->universe->anomalies["5"] = eng::Variant::array({{{"id", "a:5:0"}, {"kind", "cloud"}, {"codex_code", "ANO-0003"},
                                                         {"x", 0.1}, {"y", 0.0}, {"z", 0.1}}});
    Flight* f = launch();
    ASSERT_EQ(f->anomaly_nodes.size(), 1u);
    // In scan range, the bar half full.
    f->ship->set_position(f->anomaly_nodes[0].pos + eng::Vec3(0.0f, 0.0f, 200.0f));
    look_at(f, f->anomaly_nodes[0].pos, 10.0f);
    // The scan step gets zero time, and the bar's value is written after it, so the picture shows
    // exactly one half.
    tv::AccessKey::_scan(*f, 0.0);
    f->scan_value = 0.5f;
    frames(2);
    EXPECT_EQ(f->nearest_anomaly(), 0);
    shoot("anomaly_scan");
}

TEST_F(FlightDisplayPictures, ChaseViewPanel) {
    journey(90.0);
    Flight* f = launch();
    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 0.0f, 4.0f * Flight::R_ORIGIN));
    look_at(f, f->target_pos);
    f->enable_chase();
    f->set_throttle(0.3f);
    f->velocity = f->nose() * 500.0f;
    f->cam->make_current();
    frames(20);
    shoot("chase_panel");
}

TEST_F(FlightDisplayPictures, TouchLayoutPortrait) {
    // The game manager with its touch flag and the portrait size come before the launch, so that
    // the flight finds them when it builds its buttons.
    auto* gm = fx->tree.root()->add_new_child<tv::GameManager>();
    gm->is_touch = true;
    app->set_window_size(540, 1170);
    journey(90.0);
    Flight* f = launch();
    ASSERT_EQ(f->touch_buttons.size(), 6u);
    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 0.0f, 4.0f * Flight::R_ORIGIN));
    look_at(f, f->target_pos, -20.0f);
    f->enable_chase();
    f->cam->make_current();
    frames(3);
    EXPECT_TRUE(f->touch_pad->is_visible_in_tree());
    // The pilot lever stands beside the buttons' column, never under a button.
    ASSERT_NE(f->lever, nullptr);
    // Global rectangles, so that controls under different parents are compared in the same
    // coordinates.
    const eng::Rect2 lever = f->lever->global_rect();
    EXPECT_GE(lever.position.x, 0.0f);
    for (const eng::Button* b : f->touch_buttons) EXPECT_FALSE(b->global_rect().intersects(lever)) << b->text();
    eng::Image picture = app->capture_frame();
    EXPECT_EQ(picture.width(), 540);
    EXPECT_EQ(picture.height(), 1170);
    ASSERT_TRUE(picture.save_png(tvtest::output_dir("flight") + "/touch_540x1170.png"));
}

}  // namespace
