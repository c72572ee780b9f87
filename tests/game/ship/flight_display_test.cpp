// The flight display's rules: the turn hint, the heading info, the text panel's place at the two
// reference screens, the distance and time texts, the lines of the panel, where the display is
// drawn (glass or screen) and the cockpit radar's blips.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/label_3d.h"
#include "engine/ui/control.h"
#include "game/diagnostics/access_key.h"
#include "game/interior/interior.h"
#include "game/ship/pilot_lever.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Flight;

TEST(FlightDisplay, TurnHints) {
    struct Case {
        eng::Vec3 v;
        const char* side;
        bool aligned;
        const char* text_start;
    };
    for (const Case& c : {Case{{1, 0, -0.3f}, "right", false, "Tourner à droite  "},
                          Case{{-1, 0.1f, -0.3f}, "left", false, "Tourner à gauche  "},
                          Case{{0, 1, -0.3f}, "up", false, "Monter  "}, Case{{0, -1, -0.3f}, "down", false, "Descendre  "},
                          Case{{0.01f, 0, -1}, "ahead", true, "Cap bon, poussée"}, Case{{1, 0, -1}, "right", false, "Tourner à droite  45°"},
                          Case{{0, 0, 1}, "left", false, "Tourner à gauche  180°"}, Case{{0, 0, 0}, "ahead", true, "Cap bon"}}) {
        const tv::TurnHint h = Flight::turn_hint(c.v);
        EXPECT_EQ(h.side, c.side) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(h.aligned, c.aligned) << h.text;
        EXPECT_EQ(h.text.rfind(c.text_start, 0), 0u) << h.text;
    }
}

TEST(FlightDisplay, HeadingInfo) {
    auto ahead = Flight::heading_info({0, 0, 0}, {0, 0, -1}, {0, 0, -1000});
    EXPECT_NEAR(ahead.distance, 1000.0f, 0.01f);
    EXPECT_NEAR(ahead.angle, 0.0f, 0.01f);
    EXPECT_NEAR(Flight::heading_info({0, 0, 0}, {0, 0, -1}, {1000, 0, 0}).angle, 90.0f, 0.01f);
    EXPECT_EQ(Flight::heading_info({5, 5, 5}, {0, 0, -1}, {5, 5, 5.001f}).angle, 0.0f);
}

TEST(FlightDisplay, PanelKeepsClearOfThePlanetHud) {
    struct Case {
        eng::Vec2 size;
        bool touch;
        eng::Rect2 rect;
    };
    for (const Case& c : {Case{{1280, 720}, false, {744, 64, 520, 232}}, Case{{540, 1170}, true, {16, 170, 358, 214}},
                          Case{{1280, 720}, true, {594, 64, 520, 232}}, Case{{540, 1170}, false, {16, 310, 508, 214}}}) {
        const eng::Rect2 r = Flight::panel_rect(c.size, c.touch, 9);
        EXPECT_EQ(r, c.rect) << c.size.x << "x" << c.size.y << " touch " << c.touch;
        EXPECT_TRUE(eng::Rect2({0, 0}, c.size).encloses(r));
        // The network button's box at the top right and the action bar's bottom band.
        EXPECT_FALSE(r.intersects({c.size.x - 190.0f, 16.0f, 174.0f, 44.0f}));
        EXPECT_FALSE(r.intersects({0.0f, c.size.y - 130.0f, c.size.x, 130.0f}));
    }
}

// In the third-person mode the pilot lever stands at the right edge, 86 x 320 px about the middle.
TEST(FlightDisplay, PanelKeepsClearOfTheLever) {
    for (const eng::Vec2 size : {eng::Vec2(1280, 720), eng::Vec2(1100, 700), eng::Vec2(540, 1170)}) {
        const eng::Rect2 lever(size.x - 24.0f - tv::PilotLever::WIDTH, size.y / 2.0f - tv::PilotLever::HALF_HEIGHT,
                               tv::PilotLever::WIDTH, 2.0f * tv::PilotLever::HALF_HEIGHT);
        for (int n : {6, 9, 11}) {
            const eng::Rect2 r = Flight::panel_rect(size, false, n, true);
            EXPECT_FALSE(r.intersects(lever)) << size.x << "x" << size.y << ", " << n << " lines";
            EXPECT_TRUE(eng::Rect2({0, 0}, size).encloses(r));
        }
    }
}

TEST(FlightDisplay, DistanceAndTimeTexts) {
    struct Case {
        double metres;
        const char* text;
    };
    for (const Case& c : {Case{500, "500 m"}, Case{999.9, "999 m"}, Case{1000, "1.0 km"}, Case{12500, "12.5 km"},
                          Case{999999, "1000.0 km"}, Case{1000000, "1.00 Mm"}, Case{2500000, "2.50 Mm"}})
        EXPECT_EQ(Flight::fmt_dist(c.metres), c.text) << c.metres;
    EXPECT_EQ(Flight::fmt_time(61.2), "1:02");
    EXPECT_EQ(Flight::fmt_time(60.0), "1:00");
    EXPECT_EQ(Flight::fmt_time(0.0), "0:00");
}

TEST(FlightDisplay, LinesWithAndWithoutDestination) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 3;
    Flight* f = fx.launch();
    auto lines = f->hud_lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "ORBITE  " + f->from_name);
    EXPECT_EQ(lines[1].rfind("CAP ", 0), 0u);
    EXPECT_EQ(lines.back(), "Hors ligne : orbite de la planète actuelle uniquement");
}

// Drawn on the glass while the cabin has a window and the cockpit view is on; over the screen in
// the third-person mode. The radar lives in the cabin and shows the departure planet and the sun.
TEST(FlightDisplay, GlassOrScreenAndTheRadar) {
    tvtest::FlightFixture fx;
    fx.universe->displayed_planet = 3;
    auto* cabin = fx.world->add_new_child<tv::Interior>("Cabin");
    auto* glass = fx.world->add_new_child<eng::Control>("Glass");
    Flight* f = fx.launch([&](Flight& fl) {
        fl.cockpit = cabin;
        fl.glass_view = glass;
    });
    ASSERT_TRUE(f->hosted());
    ASSERT_NE(f->hud.get(), nullptr);
    EXPECT_EQ(f->hud->parent(), glass);
    ASSERT_NE(f->radar, nullptr);
    EXPECT_EQ(f->radar->parent(), cabin);
    EXPECT_FALSE(f->radar_blip("org").has_value());  // placed by the drawing
    f->hud->set_size({1280, 720});
    f->draw_hud(*f->hud.get());
    ASSERT_TRUE(f->radar_blip("org").has_value());
    ASSERT_TRUE(f->radar_blip("sun").has_value());
    EXPECT_FALSE(f->radar_blip("tgt").has_value());
    // The sun always at 95 % of the radius; the planet's centre 6060 m below, near the 30 % of a close blip.
    EXPECT_NEAR(glm::length(*f->radar_blip("sun")), 0.95f * Flight::RADAR_R, 1e-4f);
    EXPECT_NEAR(glm::length(*f->radar_blip("org")), (0.3f + 0.65f * 6060.0f / 450000.0f) * Flight::RADAR_R, 1e-4f);
    EXPECT_LT(f->radar_blip("org")->y, 0.0f);
    EXPECT_NE(f->dash_text, nullptr);
    EXPECT_EQ(f->dash_text->text.rfind("ORBITE  ", 0), 0u);
    f->enable_chase();
    EXPECT_NE(f->hud->parent(), glass);
    EXPECT_EQ(tv::AccessKey::_pcam(*f), f->cam);
    f->set_screen_hud(false);
    EXPECT_EQ(f->hud->parent(), glass);
}

TEST(FlightDisplay, WithoutWindowOnTheScreen) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    EXPECT_FALSE(f->hosted());
    ASSERT_NE(f->hud.get(), nullptr);
    EXPECT_EQ(f->hud->parent(), f->hud_layer);
    f->set_screen_hud(false);  // nowhere else to go
    EXPECT_EQ(f->hud->parent(), f->hud_layer);
    EXPECT_EQ(f->radar, nullptr);
}

TEST(FlightDisplay, MessageLastsFiveSeconds) {
    tvtest::FlightFixture fx;
    Flight* f = fx.launch();
    f->say("un");
    fx.repeat(40, [&] { f->process(0.05); });
    f->say("deux");
    fx.repeat(98, [&] { f->process(0.05); });
    EXPECT_EQ(f->message, "deux");
    EXPECT_GT(f->message_time, 0.0);
    fx.repeat(3, [&] { f->process(0.05); });
    EXPECT_EQ(f->message_time, 0.0);
}

}  // namespace
