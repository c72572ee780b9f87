/*
 * Tests the player's scanner in a full planet scene: the pulse, whose wave adds discovery progress
 * when it reaches an object, and the aimed scan, which picks one target in a cone and fills its
 * progress while aim is held. Tests place objects by distance and angle from the player, set the
 * aim through the touch input, advance the scene and read progress from the discovery manager. The
 * last ones cover the clicks and keys that start a pulse, and the toast of a discovery.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>

#include "engine/core/input_event.h"
#include "game/building/building_placer.h"
#include "game/core/input_actions.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/planet_scene_fixture.h"
#include "tests/game/text_field_stub.h"

namespace {

using tvtest::PlanetScene;

// A planet scene whose chunk objects are out of the way: only the objects a test places count.
class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scanner finds its candidates through this group, so leaving it hides the chunk
        // objects without deleting them.
        for (auto* s : scene.scannables()) s->remove_from_group("scannable");
        scene.player().input->touch_aim = false;
    }
    // A point `distance` m from the player, `degrees` off its facing (+z), on the ground.
    tv::ScannableObject* place_at(const std::string& code, float distance, float degrees) {
        eng::Vec3 me = scene.player().global_position();
        float a = eng::deg_to_rad(degrees);
        auto* o = scene.place(code, me.x + distance * std::sin(a), me.z + distance * std::cos(a));
        // Taking the player's own height keeps the distance exact, since a slope would otherwise
        // lengthen it.
        o->set_position({o->position().x, me.y, o->position().z});
        return o;
    }
    void aim_forward() {
        scene.player().yaw = 0.0f;
        scene.player().input->touch_aim = true;  // no stick: the scanner aims along the facing
    }
    double progress(const std::string& code) { return scene.dm->get_progress(code); }

    PlanetScene scene;
};

TEST_F(ScannerTest, PulseCooldown) {
    auto& s = scene.scanner();
    EXPECT_TRUE(s.pulse());
    scene.advance(1.0);
    EXPECT_FALSE(s.pulse());
    // The extra frame takes the total to about 1.417 s, so rounding in the summed steps cannot
    // leave the cooldown a hair short.
    scene.advance(0.4 + 1.0 / 60.0);
    EXPECT_TRUE(s.pulse());
}

TEST_F(ScannerTest, WaveReachAndArrivalTime) {
    auto* near = place_at("FLO-0001", 26.0f, 90.0f);
    auto* far = place_at("MIN-0001", 26.5f, -90.0f);
    ASSERT_TRUE(near && far);
    ASSERT_TRUE(scene.scanner().pulse());
    // Only the object at 26 m gets a ping; the one at 26.5 m is out of reach. The arrival time of
    // 1.3 s is 26 m at 20 m/s, so 1.25 s is just before the hit and 1.35 s just after.
    ASSERT_EQ(scene.scanner().pings.size(), 1u);
    EXPECT_NEAR(scene.scanner().pings[0].time_left, 1.3, 1e-3);
    scene.advance(1.25);
    EXPECT_DOUBLE_EQ(progress("FLO-0001"), 0.0);
    scene.advance(0.1);
    EXPECT_GT(progress("FLO-0001"), 0.0);
    EXPECT_DOUBLE_EQ(progress("MIN-0001"), 0.0);
}

TEST_F(ScannerTest, WaveGainFollowsDistanceAndAim) {
    struct Case {
        float distance, degrees;
        bool aiming;
        double gain;
    } cases[] = {
        {4.0f, 90.0f, false, 0.3},   // common, full strength: four pulses identify it
        {4.0f, 0.0f, true, 0.6},     // in the aimed cone: twice as much
        {20.0f, 90.0f, false, 0.129},
        {4.0f, 20.0f, true, 0.3},    // on the cone's edge: no bonus
    };
    for (const auto& c : cases) {
        // A new scene per case starts again from zero progress and with no cooldown running.
        PlanetScene fresh;
        for (auto* s : fresh.scannables()) s->remove_from_group("scannable");
        eng::Vec3 me = fresh.player().global_position();
        float a = eng::deg_to_rad(c.degrees);
        auto* o = fresh.place("FLO-0001", me.x + c.distance * std::sin(a), me.z + c.distance * std::cos(a));
        o->set_position({o->position().x, me.y, o->position().z});
        fresh.player().yaw = 0.0f;
        // The aim is written straight into the scanner, and no frame runs before the pulse that
        // could work it out again from the input. The bonus is fixed when the pulse is sent and
        // travels with the ping.
        fresh.scanner().aiming = c.aiming;
        fresh.scanner().aim_dir = {0.0f, 0.0f, 1.0f};
        fresh.scanner().player->input->touch_aim = false;
        ASSERT_TRUE(fresh.scanner().pulse());
        ASSERT_EQ(fresh.scanner().pings.size(), 1u);
        // Deliver the hit now, from where the player stands.
        tv::AccessKey::_wave_hit(fresh.scanner(), *o, fresh.scanner().pings[0].bonus);
        EXPECT_NEAR(fresh.dm->get_progress("FLO-0001"), c.gain, 0.002) << c.distance << " m, " << c.degrees;
    }
}

TEST_F(ScannerTest, TargetChoiceScoresDistanceAndAngle) {
    // The score is distance x (1 + 3 x angle in radians), and the lowest wins. The object at 6 m
    // and 15 degrees gets 6 x 1.785 = 10.7, so it loses to the one straight ahead at 10 despite
    // being nearer.
    auto* ahead = place_at("FLO-0001", 10.0f, 0.0f);
    place_at("MIN-0001", 6.0f, 15.0f);
    auto* edge = place_at("FLO-0002", 3.0f, 19.99f);
    place_at("FLO-0003", 3.0f, 20.5f);
    aim_forward();
    scene.advance(1.0 / 60.0);
    auto& s = scene.scanner();
    EXPECT_TRUE(s.aiming);
    // The one on the edge (score 3 x (1 + 3 x 0.349) = 6.1) wins over the one ahead (10).
    EXPECT_EQ(s.target.get(), edge);
    edge->remove_from_group("scannable");
    // The object at 20.5 degrees would score about 6.2 and beat the 10 ahead, so this also shows
    // that the 20 degree limit of the cone excludes it.
    EXPECT_EQ(s.best_target(), ahead);
}

TEST_F(ScannerTest, LegendaryNeedsFiveAndAHalfSecondsAndAimingAwayKeepsProgress) {
    auto data = scene.world->data_for("FLO-9999", "", "Fleur rare", "legendary");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->rarity, "legendary");
    eng::Vec3 me = scene.player().global_position();
    scene.world->spawn(data, {me.x, me.y, me.z + 5.0f});
    aim_forward();
    scene.advance(3.0);
    double half = progress("FLO-9999");
    // 3 s of the 5.5 s needed is about 0.545. The tolerance of 0.02 leaves room for about 0.1 s of
    // frame rounding.
    EXPECT_NEAR(half, 3.0 / 5.5, 0.02);
    scene.player().input->touch_aim = false;
    scene.advance(1.0);
    EXPECT_DOUBLE_EQ(progress("FLO-9999"), half);
    EXPECT_EQ(scene.scanner().target.get(), nullptr);
    EXPECT_FALSE(scene.dm->is_discovered("FLO-9999"));
    aim_forward();
    // 3.0 + 2.6 = 5.6 s of aiming passes the 5.5 s only if the progress from before the break was
    // kept.
    scene.advance(2.6);
    EXPECT_TRUE(scene.dm->is_discovered("FLO-9999"));
}

TEST_F(ScannerTest, ScanBonusReachesFurtherThanTheDrawnCone) {
    scene.item("lentille", "Lentille", "equipment", "scan:0.25");
    scene.inv->add("lentille");
    ASSERT_DOUBLE_EQ(scene.inv->scan_mult(), 1.25);
    // 19 m lies beyond the 16 m of the drawn cone but within 16 x 1.25 = 20 m.
    auto* far = place_at("FLO-0001", 19.0f, 0.0f);
    aim_forward();
    scene.advance(1.0 / 60.0);
    EXPECT_EQ(scene.scanner().target.get(), far);
    eng::Vec3 lo, hi;
    scene.scanner().cone->mesh->bounds(lo, hi);
    EXPECT_NEAR(hi.z, 16.0f, 0.01f);
}

TEST_F(ScannerTest, BiomeProgressOnlyWhileUndiscovered) {
    std::vector<std::pair<std::string, double>> heard;
    scene.scanner().biome_progress.connect([&](std::string code, double v) { heard.push_back({code, v}); });
    auto& s = scene.scanner();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.pulse());
        // Longer than the cooldown, so the next pulse is accepted.
        scene.advance(1.5);
    }
    ASSERT_EQ(heard.size(), 3u);
    // The third pulse completes the entry. The fourth still goes out but must no longer report
    // progress.
    EXPECT_TRUE(scene.dm->is_discovered(heard[0].first));
    EXPECT_TRUE(s.pulse());
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ScannerTest, LeftClickPulsesUnlessPlacing) {
    const tv::BuildingData& lab = *scene.inv->building_by_id("laboratoire");
    // The bag is filled with the building's cost so that placing can start; the assertion below
    // confirms that it did.
    for (const auto& [item, n] : lab.cost) scene.inv->add(item, n);
    tv::BuildingPlacer& placer = *scene.world->placer.get();
    placer.start(lab);
    ASSERT_TRUE(placer.active);
    int pulses = 0;
    scene.scanner().pulse_emitted.connect([&](eng::Vec3) { ++pulses; });
    eng::InputEvent click;
    click.type = eng::InputEvent::Type::MouseButton;
    click.button = 1;
    click.pressed = true;
    scene.scanner().unhandled_input(click);
    EXPECT_EQ(pulses, 0);
    placer.cancel();
    // No time passes between the two clicks, so this pulse also shows that the refused click
    // started no cooldown.
    scene.scanner().unhandled_input(click);
    EXPECT_EQ(pulses, 1);
}

// The pulse key goes through the tree's input routing: a control of the interface that takes the
// key keeps it, and a focused text field means the player is typing.
TEST_F(ScannerTest, PulseKeyPulsesUnlessTheInterfaceTakesIt) {
    struct KeyTaker : eng::Control {
        // Taking focus is what puts this control ahead of the scanner for key presses.
        KeyTaker() { set_focus_mode(eng::FocusMode::All); }
        void gui_input(eng::InputEvent& ev) override { ev.handled = true; }
    };
    // Without the action bindings the space key would not mean anything to the scanner.
    tv::define_input_actions();  // as the game's start-up does
    int pulses = 0;
    scene.scanner().pulse_emitted.connect([&](eng::Vec3) { ++pulses; });
    auto press_space = [&] {
        eng::InputEvent key;
        key.type = eng::InputEvent::Type::Key;
        key.physical = SDL_SCANCODE_SPACE;
        key.pressed = true;
        scene.tree.dispatch_input(key);
        // Waiting out the cooldown after each press means that a pulse that does not come was
        // stopped by the interface, not by the timer.
        scene.advance(tv::Scanner::PULSE_COOLDOWN + 0.1);
    };
    press_space();
    EXPECT_EQ(pulses, 1);
    auto* taker = scene.world->add_new_child<KeyTaker>();
    taker->grab_focus();
    press_space();
    EXPECT_EQ(pulses, 1);
    auto* field = scene.world->add_new_child<tvtest::TextFieldStub>();
    // Focus moves from the key taker to the field, so releasing it below leaves no control focused
    // and the key reaches the scanner again.
    field->grab_focus();
    press_space();
    EXPECT_EQ(pulses, 1);
    field->release_focus();
    press_space();
    EXPECT_EQ(pulses, 2);
}

TEST_F(ScannerTest, AimedScanOfAFernMakesADiscoveryWithItsToast) {
    place_at("FLO-0001", 5.0f, 0.0f);
    aim_forward();
    scene.advance(1.4);
    EXPECT_TRUE(scene.dm->is_discovered("FLO-0001"));
    bool toasted = false;
    for (const auto& t : scene.toasts) toasted = toasted || t.text == "Nouvelle découverte : Fougère spiralée";
    EXPECT_TRUE(toasted);
    // Aim is still held after the discovery, and the player state goes on reporting a scan.
    EXPECT_TRUE(scene.gm->local_player_state->is_scanning());
}

}  // namespace
