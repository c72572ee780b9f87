// Pictures of the travel screen for the eye (test-output/travel/), drawn headless at the window's
// size over the planet scene: the system map in orbit opened from the HUD, the galaxy map during a
// journey with its route and a cache of nearby systems, and the cabin's wall screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/rng.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/space_view.h"
#include "game/ui/galaxy_map.h"
#include "game/universe/universe_manager.h"
#include "tests/game/ship/cabin_fixture.h"
#include "tests/support/headless_app.h"

namespace {

using eng::Variant;

// Only planet 1 is home and owned, and only planet 2 is large, so the pictures show these marks
// beside plain planets. Vimel's galaxy position is also the centre around which nearby_cache()
// scatters its systems; move both together.
Variant pictured_universe() {
    auto planet = [](int id, const char* name, int system, int orbit, bool home) {
        return Variant{{"id", id},       {"name", name},   {"star_system_id", system}, {"orbit", orbit},
                       {"seed", 97 * id}, {"is_home", home}, {"is_mine", home},        {"size", id == 2 ? "large" : "medium"},
                       {"type", "rocheuse"}};
    };
    return {{"systems", Variant::array({
                            {{"id", 10}, {"name", "Vimel"}, {"x", 32}, {"y", 44}, {"galaxy_position", {-820, 410, 0}},
                             {"galaxy_key", "g:vimel"},
                             {"planets", Variant::array({planet(1, "Vuded", 10, 1, true), planet(2, "Zuruzid", 10, 3, false),
                                                         planet(5, "Ombre", 10, 5, false)})}},
                            {{"id", 20}, {"name", "Orsane"}, {"x", 68}, {"y", 62}, {"galaxy_position", {-610, 530, 0}},
                             {"planets", Variant::array({planet(3, "Talmis", 20, 2, false), planet(4, "Exil", 20, 4, false)})}},
                        })}};
}

// The fixed seed and the fixed order of draws (x, then y) give the same sky on each run, so
// pictures can be compared. The field spans x -1520 to -120 and y -40 to 860, which also takes in
// Orsane at (-610, 530).
Variant nearby_cache() {
    Variant systems = Variant::object();
    eng::Rng rng(11);
    const char* classes[] = {"O", "B", "A", "F", "G", "K", "M"};
    for (int i = 0; i < 260; ++i) {
        const double x = -820.0 + rng.randf_range(-700.0f, 700.0f), y = 410.0 + rng.randf_range(-450.0f, 450.0f);
        systems[eng::format("s%d", i)] = {{"x", x}, {"y", y}, {"z", 0}, {"name", eng::format("Kepl-%d", 100 + i)},
                                          {"star_class", classes[i % 7]},
                                          {"planets", Variant::array({{{"key", eng::format("s%d:1", i)},
                                                                       {"name", "Un"}, {"orbit", 1}}})}};
    }
    return systems;
}

TEST(TravelPictures, SystemMapGalaxyRouteAndWallScreen) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::CabinScene s;
    s.set_day_time(0.22);
    auto* um = s.tree.root()->add_new_child<tv::UniverseManager>();
    // The manager is filled by hand, without signing in, and before a screen opens on it.
    um->universe = pictured_universe();
    um->planet_id = 1;
    um->galaxy.systems = nearby_cache();
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) app->step_frame(s.tree, 1.0 / 30.0);
    };

    eng::Ref<eng::Node> orbit = s.hud().open_space_view(false);
    auto* view = dynamic_cast<tv::SpaceView*>(orbit.get());
    ASSERT_NE(view, nullptr);
    // 70 frames of 1/30 s are about 2.3 s, the time allowed for reaching the orbit; the assertion
    // ends the test if the phase is anything else by then.
    frames(70);
    ASSERT_EQ(view->phase, tv::SpaceView::Phase::ORBIT);
    tv::AccessKey::_select(*view, 3);
    frames(3);
    EXPECT_TRUE(tvtest::save_frame(*app, "travel", "system_map_orbit"));
    // The screen is only queued for deletion here; the two frames let it go before the next one
    // opens.
    orbit->queue_free();
    frames(2);

    // The arrival is set on the manager's own clock. With 75 s left of 180, 105 s have passed, so
    // the trip is about 58% done, and the 23 frames before the picture take under a second of game
    // time.
    const double now = tv::AccessKey::_now(*um);
    um->journey = {{"in_transit", true}, {"local_arrival", now + 75.0}, {"duration_seconds", 180},
                   {"from_planet_id", 1}, {"to_planet_id", 3}};
    eng::Ref<eng::Node> nav = s.hud().open_space_view(true);
    view = dynamic_cast<tv::SpaceView*>(nav.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->galaxy_mode);
    frames(3);
    tv::AccessKey::_gmap(*view)->ppl = 0.9;
    // Entry 7 of the cache: Kepl-107, class O since 7 % 7 is 0, with one planet keyed s7:1.
    tv::AccessKey::_pick_system(*view, "s7");
    frames(20);
    EXPECT_TRUE(tvtest::save_frame(*app, "travel", "galaxy_map_route"));
    nav->queue_free();
    frames(2);

    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    // Without this the journey to planet 3 set for the galaxy picture would still be under way
    // while the wall screen is drawn.
    um->journey = Variant::object();
    s.stand({-0.4f, 0.1f, 1.3f}, {-2.95f, 2.3f, -0.4f});
    frames(20);
    EXPECT_NE(cabin->wall_view.get(), nullptr);
    EXPECT_TRUE(tvtest::save_frame(*app, "travel", "cabin_wall_screen"));
}

}  // namespace
