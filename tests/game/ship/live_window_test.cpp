// The cabin's window views on the ground, on a real planet scene: each camera stands on the parked
// ship and looks along its nose or turned for its pane, rises and shakes with the lift, and its
// sky's horizon sinks with the height; the front view renders at its default size; while the
// cameras stand still the panes take turns, one view a frame.
#include "game/ship/live_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/ship/cabin_fixture.h"

namespace {

using tv::LiveWindow;

eng::Vec3 forward(const eng::Camera3D& cam) { return -glm::normalize(cam.global_transform().basis[2]); }

TEST(LiveWindow, GroundViewsStandOnTheParkedShipAndLookOutOfTheirPanes) {
    tvtest::CabinScene s;
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    const eng::Transform3D ship = s.ship().global_transform();
    const eng::Vec3 nose = glm::normalize(ship.basis[2]);
    const eng::Vec3 left = glm::normalize(ship.basis[0]);  // +x of a ship facing +z is its left
    struct Case {
        const char* what;
        LiveWindow* window;
        eng::Vec3 at;     // in the ship's frame
        eng::Vec3 looks;  // in the world
    };
    const Case cases[] = {
        {"front", cabin->window.get(), {0, 2.4f, 2.5f}, nose},
        {"left", cabin->side_windows[0].get(), {0, 2.4f, 2.5f}, left},
        {"right", cabin->side_windows[1].get(), {0, 2.4f, 2.5f}, -left},
        {"rear", cabin->rear_window.get(), {0, 1.3f, -3.6f}, -nose},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.window, nullptr) << c.what;
        const eng::Vec3 expected = ship.origin + ship.basis * eng::Vec3(c.at.x, 0, c.at.z) + eng::Vec3(0, c.at.y, 0);
        EXPECT_LT(glm::length(c.window->cam->global_position() - expected), 1e-3f) << c.what;
        EXPECT_GT(glm::dot(forward(*c.window->cam), c.looks), 0.999f) << c.what;
        EXPECT_EQ(c.window->cam->cull_mask, 1u) << c.what;
        EXPECT_GT(c.window->content(), 0.05f) << c.what;
    }
    EXPECT_EQ(cabin->window.get()->viewport->size, eng::IVec2(1920, 666));
    EXPECT_EQ(cabin->window.get()->viewport->msaa, 1);
    EXPECT_EQ(cabin->side_windows[0].get()->viewport->size, eng::IVec2(768, 440));
}

TEST(LiveWindow, TheLiftRaisesTheViewShakesItAndSinksTheHorizon) {
    tvtest::CabinScene s;
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    LiveWindow& front = *cabin->window.get();
    const float ground_y = front.cam->global_position().y;
    front.lift_off(3.0);
    s.advance(1.0);
    EXPECT_GT(front.lift, 0.0f);
    EXPECT_LT(front.lift, 260.0f / 4.0f);  // eased in
    s.advance(2.05);
    EXPECT_NEAR(front.lift, 260.0f, 1e-3);
    // Full shake from 40 m: within 0.06 m of the lifted place, and not still.
    const float y = front.cam->global_position().y - ground_y - 260.0f;
    EXPECT_LE(std::fabs(y), 0.0601f);
    const eng::Vec3 before = front.cam->global_position();
    s.advance(1.0 / 60.0);
    EXPECT_GT(glm::length(front.cam->global_position() - before), 1e-4f);
    EXPECT_NEAR(eng::get_number(front.params, "alt"), 260.0, 1e-3);
    const auto* dip = std::get_if<float>(front.sky_mat->get_shader_parameter("dip"));
    ASSERT_NE(dip, nullptr);
    EXPECT_NEAR(*dip, -0.285f, 0.002f);
    // The side and rear panes follow the front one.
    EXPECT_FLOAT_EQ(cabin->side_windows[1].get()->lift, front.lift);
    EXPECT_FLOAT_EQ(cabin->rear_window.get()->lift, front.lift);
}

TEST(LiveWindow, StillViewsTakeTurnsAndAMovingOneRendersEveryFrame) {
    tvtest::CabinScene s;
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    s.advance(2.0 / 60.0);
    LiveWindow* panes[] = {cabin->window.get(), cabin->side_windows[0].get(), cabin->side_windows[1].get()};
    for (LiveWindow* w : panes) EXPECT_GT(w->viewport->update_every, 1);
    auto turn = [](const LiveWindow& w, int frame) {
        return frame % w.viewport->update_every == w.viewport->update_phase % w.viewport->update_every;
    };
    for (int frame = 0; frame < 8; ++frame) {
        int due = 0;
        for (LiveWindow* w : panes) due += turn(*w, frame);
        EXPECT_EQ(due, 1) << "frame " << frame;
    }
    LiveWindow& front = *cabin->window.get();
    front.lift_off(3.0);
    s.advance(1.0 / 60.0);
    for (LiveWindow* w : panes) EXPECT_EQ(w->viewport->update_every, 1);
    s.advance(3.1);
    EXPECT_EQ(front.viewport->update_every, 1) << "shaking at the top of the lift";
    front.stop_lift();
    s.advance(2.0 / 60.0);
    EXPECT_EQ(front.viewport->update_every, 2) << "back on the ground";
}

}  // namespace
