// The cabin's panes on the ground read one outside view drawn for all of them: its three faces
// show the landscape ahead, left and right of the parked ship, each pane shows the outside at its
// own angle, and the faces follow the view as it rises (a picture drawn once and kept would not).
// While the view stands still the faces take turns, one a frame. Drawn headless at the window's
// size, from the standing point.
#include "game/ship/outside_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ship/live_window.h"
#include "tests/game/ship/cabin_fixture.h"
#include "tests/support/headless_app.h"

namespace {

using tv::OutsideView;

// The mean of |a - b| over the colour channels of two pictures of one size (0..255).
double mean_difference(const eng::Image& a, const eng::Image& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.data().size(); i += 4)
        for (size_t c = 0; c < 3; ++c) sum += std::abs(int(a.data()[i + c]) - int(b.data()[i + c]));
    return sum / (a.data().size() / 4 * 3);
}

// The spread of the brightness over a box of the picture: a landscape, not a flat colour.
double brightness_spread(const eng::Image& picture, int x0, int y0, int x1, int y1) {
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const eng::Rgba8 p = picture.get_pixel(x, y);
            const double v = (p.r + p.g + p.b) / 3.0;
            sum += v;
            squares += v * v;
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(squares / n - mean * mean, 0.0));
}

eng::Image crop(const eng::Image& picture, int x0, int y0, int x1, int y1) {
    eng::Image out(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.set_pixel(x - x0, y - y0, picture.get_pixel(x, y));
    return out;
}

class OutsideViewScene : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
        s = std::make_unique<tvtest::CabinScene>();
        s->set_day_time(0.25);
        cabin = s->board();
        ASSERT_NE(cabin, nullptr);
        cabin->stand_in_cockpit();
        frames(12);
        view = cabin->window.get()->outside.get();
        ASSERT_NE(view, nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(s->tree, 1.0 / 30.0);
    }
    eng::Image face(OutsideView::Face f) const { return view->faces[f]->get_image(); }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::CabinScene> s;
    tv::ShipInterior* cabin = nullptr;
    OutsideView* view = nullptr;
};

TEST_F(OutsideViewScene, ThePanesShowTheOutsideAtTheirOwnAngleFromTheSharedFaces) {
    EXPECT_TRUE(view->active());
    for (tv::LiveWindow* w : {cabin->window.get(), cabin->side_windows[0].get(), cabin->side_windows[1].get()}) {
        EXPECT_TRUE(w->reads_faces());
        EXPECT_EQ(w->viewport->update_mode, eng::SubViewport::UpdateMode::Disabled) << "draws nothing of its own";
    }
    // The rear stands elsewhere (by the ramp) and keeps its own view.
    EXPECT_FALSE(cabin->rear_window.get()->reads_faces());
    const eng::Image ahead = face(OutsideView::AHEAD), left = face(OutsideView::LEFT), right = face(OutsideView::RIGHT);
    for (const eng::Image* f : {&ahead, &left, &right}) {
        ASSERT_EQ(f->width(), OutsideView::FACE_SIZE.x);
        EXPECT_GT(brightness_spread(*f, 0, 0, f->width(), f->height()), 8.0) << "a landscape, not a flat sky";
    }
    EXPECT_GT(mean_difference(ahead, left), 8.0);
    EXPECT_GT(mean_difference(left, right), 8.0);
    EXPECT_GT(mean_difference(ahead, right), 8.0);

    // In the cabin's frame: the front glass shows a landscape; the left and right panes, each
    // looked at from the standing point, show different ones.
    const eng::Image glass = app->capture_frame();
    EXPECT_GT(brightness_spread(glass, 350, 230, 540, 400), 8.0);
    auto pane_seen = [&](float side) {
        s->stand({0, 0.1f, -3.0f}, {side * 2.95f, 1.7f, -4.3f});
        frames(6);
        return crop(app->capture_frame(), 460, 200, 760, 400);  // inside the pane, above the view's centre
    };
    const eng::Image left_pane = pane_seen(-1.0f), right_pane = pane_seen(1.0f);
    EXPECT_GT(brightness_spread(left_pane, 0, 0, left_pane.width(), left_pane.height()), 8.0);
    EXPECT_GT(brightness_spread(right_pane, 0, 0, right_pane.width(), right_pane.height()), 8.0);
    EXPECT_GT(mean_difference(left_pane, right_pane), 8.0);
}

TEST_F(OutsideViewScene, TheFacesFollowTheViewAsItRisesAndTakeTurnsWhileItStands) {
    for (int i = 0; i < OutsideView::FACES; ++i) {
        EXPECT_EQ(view->faces[i]->update_every, OutsideView::FACES);
        EXPECT_EQ(view->faces[i]->update_phase, i);
    }
    const eng::Image ground = face(OutsideView::AHEAD);
    const eng::Image glass_ground = crop(app->capture_frame(), 350, 230, 540, 400);
    cabin->window.get()->lift_off(0.5);
    frames(3);
    for (eng::SubViewport* f : view->faces) EXPECT_EQ(f->update_every, 1) << "every frame while rising";
    frames(20);
    const eng::Transform3D front = cabin->window.get()->cam->global_transform();
    EXPECT_GT(front.origin.y - s->ship().global_position().y, 200.0f);
    for (int i = 0; i < OutsideView::FACES; ++i) {
        const eng::Transform3D at = view->cams[i]->global_transform();
        EXPECT_LT(glm::length(at.origin - front.origin), 1e-3f) << "face " << i << " stands with the front window";
        const float turn = OutsideView::face_turn(OutsideView::Face(i));
        EXPECT_GT(glm::dot(-at.basis[2], front.basis * eng::Vec3(-std::sin(turn), 0.0f, -std::cos(turn))), 0.999f)
            << "face " << i << " looks out at its turn";
    }
    EXPECT_GT(mean_difference(ground, face(OutsideView::AHEAD)), 6.0) << "the face seen from 260 m up";
    EXPECT_GT(mean_difference(glass_ground, crop(app->capture_frame(), 350, 230, 540, 400)), 6.0)
        << "the front glass with it";
    // The rendering suspended with the windows (the ship seen from outside): the faces rest.
    for (tv::LiveWindow* w : {cabin->window.get(), cabin->side_windows[0].get(), cabin->side_windows[1].get()})
        w->set_rendering(false);
    frames(1);
    EXPECT_FALSE(view->active());
    for (eng::SubViewport* f : view->faces) EXPECT_EQ(f->update_mode, eng::SubViewport::UpdateMode::Disabled);
}

}  // namespace
