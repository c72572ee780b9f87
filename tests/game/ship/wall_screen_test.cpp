// The cabin's wall screen: its navigation screen made with the walker, the view ray's hits and
// misses, the pointer while the walker is disabled, a look-and-click that presses a button of the
// screen through the injected pointer events; and the terminal's full screen beside it.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/space_view.h"
#include "game/ship/live_window.h"
#include "tests/game/ship/cabin_fixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using tv::ShipInterior;

class WallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        cabin = s.board();
        ASSERT_NE(cabin, nullptr);
    }
    // Where the wall screen's pixel p lies, in the cabin's frame.
    static Vec3 on_wall(Vec2 p) {
        const float hx = (p.x / ShipInterior::WALL_PX.x - 0.5f) * ShipInterior::WALL_SIZE.x;
        const float hy = (0.5f - p.y / ShipInterior::WALL_PX.y) * ShipInterior::WALL_SIZE.y;
        return ShipInterior::WALL_POS + Vec3(0.0f, hy, -hx);
    }
    static Vec3 centre_of_wall() { return ShipInterior::WALL_POS; }
    tvtest::CabinScene s;
    ShipInterior* cabin = nullptr;
};

TEST_F(WallScreen, TheRayHitsThePanelWithinReachAndInsideItsEdges) {
    struct Case {
        const char* what;
        Vec3 from, toward;
        bool hit;
        Vec2 pixel;
    };
    const Vec3 centre = ShipInterior::WALL_POS;
    const Case cases[] = {
        {"straight at its centre", {-1.2f, 1.95f, 0}, centre, true, {640, 360}},
        {"at a corner pixel", {-1.2f, 1.7f, 0.3f}, on_wall({100, 650}), true, {100, 650}},
        {"parallel to it", {-1.2f, 1.95f, 0}, {-1.2f, 1.95f, 3.0f}, false, {}},
        {"looking away", {-1.2f, 1.95f, 0}, {2.0f, 1.95f, 0}, false, {}},
        {"beyond 4.5 m", {1.7f, 1.95f, 0}, centre, false, {}},
        {"beside its edge", {-1.2f, 1.95f, 0}, {-2.95f, 1.95f, 1.4f}, false, {}},
        {"above its edge", {-1.2f, 1.95f, 0}, {-2.95f, 2.75f, 0}, false, {}},
    };
    const Vec3 room = cabin->global_position();
    for (const Case& c : cases) {
        const Vec3 dir = glm::normalize(c.toward - c.from);
        const auto got = tv::AccessKey::_wall_ray(*cabin, room + c.from, dir);
        EXPECT_EQ(got.distance >= 0.0f, c.hit) << c.what;
        EXPECT_EQ(cabin->wall_hit(room + c.from, dir), got.distance) << c.what;
        if (c.hit) {
            EXPECT_NEAR(got.pixel.x, c.pixel.x, 0.5f) << c.what;
            EXPECT_NEAR(got.pixel.y, c.pixel.y, 0.5f) << c.what;
        } else {
            EXPECT_EQ(got.pixel, Vec2(-1.0f)) << c.what;
        }
    }
}

TEST_F(WallScreen, ItsScreenIsEmbeddedAndThePointerFollowsTheWalker) {
    auto* wall = dynamic_cast<tv::SpaceView*>(cabin->wall_view.get());
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->embedded);
    EXPECT_TRUE(wall->nav_mode);
    EXPECT_FALSE(wall->read_only);
    EXPECT_FALSE(tv::AccessKey::_close_btn(*wall)->visible());
    s.stand({-1.2f, 0.1f, 0}, centre_of_wall());
    const Vec2 p = cabin->wall_point();
    EXPECT_NEAR(p.x, 640.0f, 1.0f);
    s.walker().enabled = false;  // the outside view or an airlock cycle
    EXPECT_EQ(cabin->wall_point(), Vec2(-1.0f));
    s.walker().enabled = true;
    s.stand({0, 0.1f, 0}, {0, 1.5f, 3.0f});
    EXPECT_EQ(cabin->wall_point(), Vec2(-1.0f));
    EXPECT_EQ(s.prompt(), "");
    // Looked at, the panel is the designated control.
    s.stand({-1.2f, 0.1f, 0}, centre_of_wall());
    EXPECT_EQ(s.prompt(), "Écran de navigation (F / clic = choisir)");
}

TEST_F(WallScreen, LookingAtAButtonAndInteractingPressesIt) {
    auto* wall = dynamic_cast<tv::SpaceView*>(cabin->wall_view.get());
    ASSERT_NE(wall, nullptr);
    s.advance(0.1);  // laid out in its view
    eng::Button* mode = tv::AccessKey::_mode_btn(*wall);
    ASSERT_TRUE(mode->visible());
    const bool galaxy = wall->galaxy_mode;
    const eng::Rect2 r = mode->global_rect();
    s.stand({-1.0f, 0.1f, 0.2f}, on_wall(r.position + r.size * 0.5f));
    s.walker().interact_fps();
    EXPECT_EQ(wall->galaxy_mode, !galaxy);
    s.advance(0.1);
    EXPECT_TRUE(tv::AccessKey::_gmap(*wall)->visible() == wall->galaxy_mode);
}

// The terminal's full screen, opened and closed, leaves the console's engine start and take-off working.
TEST_F(WallScreen, TheTerminalsScreenLeavesTheTakeOffWorking) {
    cabin->aim_at("nav");
    s.walker().interact_fps();
    s.advance(0.05);
    auto* view = dynamic_cast<tv::SpaceView*>(cabin->nav.get());
    ASSERT_NE(view, nullptr);
    view->start(tv::AccessKey::_close_view(*view));
    s.advance(0.05);
    EXPECT_EQ(cabin->nav.get(), nullptr);
    cabin->engine_time = 0.05;
    cabin->aim_at("console");
    s.walker().interact_fps();
    s.advance(0.5);
    EXPECT_TRUE(cabin->engines);
    EXPECT_EQ(s.prompt(), "Décoller");
    s.walker().interact_fps();
    s.advance(0.6);
    EXPECT_EQ(cabin->phase, "lifting");
    EXPECT_GT(cabin->window.get()->lift, 0.0f);
    EXPECT_FALSE(s.tree.paused());
}
}  // namespace
