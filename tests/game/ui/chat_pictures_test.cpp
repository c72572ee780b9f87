// Pictures of the chats, the touch stick and the waypoint markers over the planet scene at the
// window's 1280 x 720, drawn headless as the program draws a frame: the overlay chat with lines
// of several ages fading out, the stick held on a touch HUD, and a hostile creature's diamond with
// the ship's edge arrow. Written under test-output/hud.
#include <gtest/gtest.h>

#include "game/creatures/creature.h"
#include "game/ui/touch_controls.h"
#include "game/ui/waypoint_markers.h"
#include "tests/game/ui/chat_fixture.h"
#include "tests/support/headless_app.h"

namespace {

class ChatPictures : public ::testing::Test {
protected:
    void SetUp() override {
        app = tvtest::open_headless_app();
        if (!app) GTEST_SKIP() << "no GL context";
    }
    void TearDown() override {
        scene.reset();
        eng::ui::release_gl();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step_frame(scene->tree, 1.0 / 60.0);
    }
    void shoot(const std::string& name) { ASSERT_TRUE(tvtest::save_frame(*app, "hud", name)); }

    std::unique_ptr<eng::App> app;
    std::unique_ptr<tvtest::HudScene> scene;
};

TEST_F(ChatPictures, OverlayChatWithFadingLines) {
    auto chat_scene = std::make_unique<tvtest::ChatScene>();
    tvtest::ChatScene& s = *chat_scene;
    scene = std::move(chat_scene);
    frames(2);
    tv::McChat& chat = s.overlay();
    chat.add_line("Bienvenue sur Talmis.", tv::SessionChat::GOLD);
    chat.add_line("<sylvane> Quelqu'un a vu la raie des saumures ?");
    eng::clock::advance_for_tests(4000);
    chat.add_line("<oren> Oui, près des côtes, au nord du lac.");
    chat.add_line("<demo> [b]merci[/b] !", tv::McChat::ECHO_COLOR);
    eng::clock::advance_for_tests(5000);  // the first two are 9 s old: half faded
    chat.add_line(tv::SessionChat::CMD_HELP, tv::SessionChat::GOLD);
    frames(3);
    ASSERT_EQ(chat.rows()->child_count(), 5);
    shoot("hud_chat_fading");
    chat.toggle();
    s.type("Je pars vers le nord");
    frames(3);
    shoot("hud_chat_open");
}

TEST_F(ChatPictures, TouchStickHeld) {
    scene = std::make_unique<tvtest::HudScene>(true);
    frames(2);
    eng::InputEvent down;
    down.type = eng::InputEvent::Type::Touch;
    down.index = 1;
    down.x = 240;
    down.y = 520;
    down.pressed = true;
    scene->tree.dispatch_input(down);
    eng::InputEvent drag = down;
    drag.type = eng::InputEvent::Type::Drag;
    drag.x = 310;
    drag.y = 470;
    drag.dx = 70;
    drag.dy = -50;
    scene->tree.dispatch_input(drag);
    frames(3);
    ASSERT_TRUE(scene->hud().touch->stick_held());
    shoot("hud_touch_stick");
}

TEST_F(ChatPictures, HostileDiamondAndShipArrow) {
    scene = std::make_unique<tvtest::HudScene>();
    frames(2);
    tvtest::HudScene& s = *scene;
    const eng::Vec3 me = s.player().global_position();
    const eng::Vec3 ahead = me + s.player().facing() * 8.0f;
    tv::ScannableObject* obj = s.place("FAU-0002", ahead.x, ahead.z);
    ASSERT_NE(obj, nullptr);
    auto* c = obj->add_new_child<tv::Creature>();
    c->auto_ = false;
    c->mode = tv::Creature::Mode::HOSTILE;
    c->chasing = true;
    auto* ship = s.world->add_new_child<eng::Node3D>("Ship");
    ship->set_global_position(me - s.player().facing() * 60.0f + eng::Vec3(30, 0, 0));
    s.world->ship = ship;
    frames(3);
    auto* markers = dynamic_cast<tv::WaypointMarkers*>(s.world->get_node("Interface")->child(0));
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->targets().size(), 2u);
    shoot("hud_markers");
}

}  // namespace
