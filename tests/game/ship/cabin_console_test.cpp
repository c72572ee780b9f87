// The cabin's land button and flight console follow the flight, read as the player reads them:
// the walker aims at the control, the HUD's prompt is its label, F works it, and the button's
// light tells whether landing is possible now.
#include <gtest/gtest.h>

#include "engine/scene/mesh_instance_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/ship/flight.h"
#include "tests/game/ship/cabin_fixture.h"

namespace {

using tv::AccessKey;
using tv::Flight;

enum class State { NONE, ORBIT, FAR, ASTEROID, FAST_BY_ASTEROID, ANOMALY, DESCENT };

struct Case {
    const char* what;
    State state;
    std::string land;     // the land button's label ("" : the flight's land_label, checked below)
    bool land_lit;
    std::string console;  // the console's label; a trailing "…" matches a prefix
};

// Compares material pointers, so only the cabin's own "on" material counts as lit. A button
// without a light reads as unlit.
bool lit(tv::ShipInterior& cabin, const std::string& id) {
    auto* led = AccessKey::_leds(cabin)[id].get();
    return led && led->material_override == AccessKey::_led_on(cabin);
}

// Puts the flight in the state; the ship at rest unless said otherwise.
void enter(tvtest::CabinScene& s, Flight& f, State state) {
    // Teleports the ship, then runs one frame, so that what the flight works out per frame matches
    // the new place before labels are read.
    auto place = [&](const eng::Vec3& at, const eng::Vec3& velocity = eng::Vec3(0.0f)) {
        f.ship->set_position(at);
        f.velocity = velocity;
        s.advance(1.0 / 60.0);
    };
    switch (state) {
        case State::NONE: break;
        case State::ORBIT: place(f.origin_pos + eng::Vec3(0.0f, 0.0f, 1.5f * Flight::R_ORIGIN)); break;
        case State::FAR: place(f.origin_pos + eng::Vec3(0.0f, 0.0f, 20.0f * Flight::R_ORIGIN)); break;
        case State::ASTEROID:
        case State::FAST_BY_ASTEROID: {
            const tv::Asteroid& rock = f.asteroids.front();
            // The two speeds fall on either side of the harvest limit: at 30 the console offers
            // the harvest, at 75 it stays the plain flight console.
            const float speed = state == State::ASTEROID ? 30.0f : 75.0f;
            // The ship sits 5 units off the rock's surface along x but moves along y. One frame at
            // 75 slides it only 1.25 units sideways, so speed, not distance, separates the two
            // states.
            place(rock.node.get()->position() + eng::Vec3(rock.r + 5.0f, 0.0f, 0.0f), {0.0f, speed, 0.0f});
            break;
        }
        case State::ANOMALY: {
            place(f.origin_pos + eng::Vec3(0.0f, 0.0f, 20.0f * Flight::R_ORIGIN));
            auto* marker = f.add_new_child<eng::Node3D>("Anomaly");
            // Measured from the ship after its frame, so the marker is 100 units away whatever
            // that frame did to the ship.
            const eng::Vec3 at = f.ship->position() + eng::Vec3(0.0f, 0.0f, -100.0f);
            marker->set_position(at);
            // No frame runs after this push: the scan label, still at 0 %, has to come from the
            // list as it stands when the prompt is read.
            f.anomaly_nodes.push_back({{{"id", "a:1:1"}, {"kind", "beacon"}, {"codex_code", "ANO-0001"}},
                                       eng::Ref<eng::Node3D>(marker), at});
            break;
        }
        case State::DESCENT:
            // The descent starts from the same place as the orbit state, where the table expects
            // landing to be possible. The light going out is then due to the descent alone.
            place(f.origin_pos + eng::Vec3(0.0f, 0.0f, 1.5f * Flight::R_ORIGIN));
            f.land();
            s.advance(1.0 / 60.0);
            break;
    }
}

TEST(CabinConsole, TheLandButtonAndTheConsoleFollowTheFlight) {
    const Case cases[] = {
        {"no flight", State::NONE, "Atterrir (en vol seulement)", false, "Initialiser les moteurs"},
        {"in orbit", State::ORBIT, "Atterrir sur …", true, "Console de vol"},
        {"far out", State::FAR, "Atterrir : entrez en orbite (< 120 m/s)", false, "Console de vol"},
        {"by an asteroid, slow", State::ASTEROID, "", false, "Récolter l'astéroïde"},
        {"by an asteroid, too fast", State::FAST_BY_ASTEROID, "", false, "Console de vol"},
        {"near an undiscovered anomaly", State::ANOMALY, "", false, "Scanner l'anomalie (maintenir)  0 %"},
        {"in the guided descent", State::DESCENT, "Atterrissage en cours", false, "Descente guidée : …"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvtest::CabinScene s;
        // Boarding alone leaves the cabin without a flight, which is the first row. A new scene
        // for each row keeps a descent or a added marker from reaching the next.
        tv::ShipInterior* cabin = c.state == State::NONE ? s.board() : s.take_off();
        ASSERT_NE(cabin, nullptr);
        Flight* f = cabin->flight.get();
        ASSERT_EQ(f != nullptr, c.state != State::NONE);
        if (f) enter(s, *f, c.state);

        cabin->aim_at("land");
        // An empty label in the table means that the prompt must agree with the flight's own text,
        // whatever its wording.
        const std::string land = c.land.empty() && f ? f->land_label() : c.land;
        // The ellipsis takes three bytes in UTF-8, hence the 3: "Atterrir sur …" is checked as the
        // prefix "Atterrir sur ", which leaves the planet's name free.
        if (land.size() > 3 && land.compare(land.size() - 3, 3, "…") == 0)
            EXPECT_EQ(s.prompt().rfind(land.substr(0, land.size() - 3), 0), 0u) << s.prompt();
        else
            EXPECT_EQ(s.prompt(), land);
        EXPECT_EQ(lit(*cabin, "land"), c.land_lit);
        // The light and the flight's rule are checked against the same value, so they cannot drift
        // apart.
        if (f) EXPECT_EQ(f->can_land(), c.land_lit);

        cabin->aim_at("console");
        const std::string& console = c.console;
        // There is no length check here, so a console label in the table needs at least three
        // bytes. On a shorter one the unsigned subtraction wraps and compare throws.
        if (console.compare(console.size() - 3, 3, "…") == 0)
            EXPECT_EQ(s.prompt().rfind(console.substr(0, console.size() - 3), 0), 0u) << s.prompt();
        else
            EXPECT_EQ(s.prompt(), console);
    }
}

// F on the console does the flight's action: a slow ship by a rock harvests it.
TEST(CabinConsole, FOnTheConsoleHarvestsTheAsteroid) {
    tvtest::CabinScene s;
    tv::ShipInterior* cabin = s.take_off();
    ASSERT_NE(cabin, nullptr);
    Flight* f = cabin->flight.get();
    ASSERT_NE(f, nullptr);
    enter(s, *f, State::ASTEROID);
    const int64_t before = s.inv->count("quartz");
    cabin->aim_at("console");
    // Stops the test if the harvest is not on offer, since F would then do some other action and
    // the counts below would mean nothing.
    ASSERT_EQ(s.prompt(), "Récolter l'astéroïde");
    s.walker().interact_fps();
    EXPECT_EQ(s.inv->count("quartz"), before + 1);
    // The harvested rock keeps its place in the list and is only marked as gone, so front() is
    // still the same one.
    EXPECT_FALSE(f->asteroids.front().alive);
    // One more frame lets the console drop the harvest label now that the rock is gone.
    s.advance(1.0 / 60.0);
    EXPECT_EQ(s.prompt(), "Console de vol");
}

}  // namespace
