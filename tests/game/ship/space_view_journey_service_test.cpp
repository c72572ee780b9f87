// A whole trip of the journey screen against the local stand-in of the web service, through the
// game's own path: signed in on planet 1, the HUD opens the travel screen, the parked ship lifts
// off to the orbit, the player asks for planet 2, the trip counts down (the service's end of the
// journey is cut short), the screen asks until the service confirms the arrival, lands on the
// destination's manifest, and the planet scene is rebuilt on planet 2 with the player aboard, the
// ship seen from outside.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/fs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/scene/camera_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/codex_content.h"
#include "game/interior/fps_body.h"
#include "game/ship/ship_third.h"
#include "game/ship/ship_interior.h"
#include "game/ship/space_view.h"
#include "game/universe/universe_manager.h"
#include "tests/game/networking/net_world.h"
#include "tests/game/ship/cabin_fixture.h"

namespace {

using Phase = tv::SpaceView::Phase;

class JourneyScreenService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nettest::service().running());
        nettest::reset_service();
        s.net().base_url = nettest::service().base();
        um = s.tree.root()->add_new_child<tv::UniverseManager>();
        um->unix_now = [this] { return now; };
        um->start(s.gm->user_args);
        s.net().login(nettest::DEMO_EMAIL, nettest::DEMO_PASSWORD);
        ASSERT_TRUE(run_until([this] { return s.net().is_logged_in() && um->has_manifest(); }));
        ASSERT_EQ(um->planet_id, 1);
        // The planet scene of the signed-in planet, as after a landing.
        tv::World* local = s.world;
        s.tree.change_scene(std::make_unique<tv::World>());
        ASSERT_TRUE(run_until([local] { return tv::World::current() && tv::World::current() != local && tv::Hud::current(); }));
    }
    // Frames of 50 ms of game time; the service's replies arrive between them.
    bool run_until(const std::function<bool()>& done, double seconds = 20.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            now += 0.05;
            s.tree.advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    tvtest::CabinScene s;
    tv::UniverseManager* um = nullptr;
    double now = 2000000000.0;
};

TEST_F(JourneyScreenService, OrbitAskTravelArriveLandAndRebuildOnTheDestination) {
    tv::World* origin = tv::World::current();
    eng::Ref<eng::Node> opened = tv::Hud::current()->open_space_view(false);
    auto* view = dynamic_cast<tv::SpaceView*>(opened.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->phase, Phase::TAKEOFF);
    ASSERT_TRUE(run_until([&] { return !opened.get() || view->phase == Phase::ORBIT; }, 10.0));
    ASSERT_TRUE(opened.get());
    EXPECT_FALSE(origin->player->visible());
    EXPECT_TRUE(tv::AccessKey::_land_btn(*view)->visible());
    EXPECT_EQ(tv::AccessKey::_title(*view)->text(), "Orbite de " + um->planet_name());

    tv::ShipInterior::third_default = true;
    tv::AccessKey::_select(*view, 2);
    // The selection in the interface's words (the codex's name of the terrain), not the service's keys.
    const std::string glass = tv::CodexContent::biome_name(tv::UniverseManager::TERRAIN_STYLE.at("glass"));
    EXPECT_NE(glass.rfind("BIO-", 0), 0u);
    EXPECT_EQ(tv::AccessKey::_info(*view)->text(), "Sélection : Zuruzid · " + glass + " · planète moyenne");
    ASSERT_TRUE(view->can_travel());
    tv::AccessKey::_travel(*view);
    ASSERT_TRUE(run_until([&] { return !opened.get() || view->phase == Phase::TRAVEL; }));
    ASSERT_TRUE(opened.get());
    EXPECT_TRUE(um->in_transit());
    EXPECT_EQ(eng::get_int(um->journey, "to_planet_id"), 2);
    // The service timed the trip by its own rules; the estimate of this trip now says as much.
    const int decided = int(eng::get_number(um->journey, "duration_seconds"));
    EXPECT_GT(decided, 0);
    EXPECT_EQ(tv::AccessKey::_estimate(*view, 2), decided);
    const double minimal = um->remaining_seconds();
    EXPECT_GT(minimal, 10.0);

    // The service ends the journey; once the local time is over the screen asks for the arrival.
    nettest::call_service("POST", "_test/finish-journey", eng::Variant::object());
    const int asked = nettest::count_requests("GET me/journey");
    now += minimal;
    ASSERT_TRUE(run_until([&] { return !opened.get() || view->phase != Phase::TRAVEL; }));
    ASSERT_TRUE(opened.get());
    EXPECT_EQ(view->phase, Phase::ARRIVING);
    ASSERT_TRUE(run_until([&] { return opened.get() == nullptr || view->phase == Phase::LANDING; }));
    EXPECT_EQ(um->planet_id, 2);
    EXPECT_TRUE(um->has_manifest());
    EXPECT_GE(nettest::count_requests("GET me/journey"), asked + 1);

    // The landing saves and rebuilds the planet scene on planet 2; the player comes aboard (as in
    // play, where boarding shows the ship from outside).
    ASSERT_TRUE(run_until([&] { return tv::World::current() && tv::World::current() != origin; }));
    EXPECT_FALSE(opened.get());
    EXPECT_EQ(um->displayed_planet, 2);
    EXPECT_TRUE(eng::fs::exists(eng::fs::user_path(s.sm->save_path)));
    ASSERT_TRUE(run_until([] { return dynamic_cast<tv::ShipInterior*>(tv::Interior::current) != nullptr; }, 10.0));
    auto* cabin = dynamic_cast<tv::ShipInterior*>(tv::Interior::current);
    EXPECT_EQ(cabin->world, tv::World::current());
    // Once the entry's fades are over the ship is seen from outside, the walker waiting.
    run_until([cabin] { return cabin->third.get() && cabin->third->cam->current(); }, 5.0);
    ASSERT_NE(cabin->third.get(), nullptr);
    EXPECT_TRUE(cabin->third->cam->current());
    EXPECT_FALSE(cabin->third->cabin);
    EXPECT_FALSE(cabin->body->enabled);
}

}  // namespace
