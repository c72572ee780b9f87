// The outside view and the travel screens of a shared ship over a real session on the loopback
// address: no hover in a session (its toast, and no climb into space from a hover), Space works
// the departure call and the help line counts it down, for the host and for a crew member; a
// crew member's wall screen is read-only, a journey cannot be redirected in a session (the
// screen says why), and aiming at a destination in flight leaves the choice to the terminal.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/flight.h"
#include "game/ship/ship_third.h"
#include "game/ship/space_view.h"
#include "game/universe/universe_manager.h"
#include "tests/game/ship/shared_cabin_fixture.h"

namespace {

using tv::AccessKey;
using tv::ShipInterior;
using tv::ShipState;
using tv::ShipThird;
using tvtest::SharedCabin;

const char* const HOVER_REFUSED =
    "En session, le vol planétaire n'est pas encore partagé : décollez vers l'espace (Espace).";

// Boards with the outside view on, as in play.
ShipThird* board_outside(SharedCabin& s) {
    ShipInterior::third_default = true;
    ShipInterior* cabin = s.board();
    return cabin ? cabin->third.get() : nullptr;
}

// G and the launch refused with the toast; nothing hovers and no engine starts.
void expect_no_hover(SharedCabin& s, ShipThird& view) {
    s.toasts.clear();
    EXPECT_TRUE(s.press(SDL_SCANCODE_G, SDLK_g));
    s.run(0.1);
    EXPECT_FALSE(view.hover);
    ASSERT_FALSE(s.toasts.empty());
    EXPECT_EQ(s.toasts.back().text, HOVER_REFUSED);
    EXPECT_EQ(s.toasts.back().kind, "info");
}

TEST(SharedOutsideView, TheHostsSpaceKeyCallsTheDepartureAndAHoverNeverClimbsIntoSpace) {
    SharedCabin s;
    ASSERT_TRUE(s.host_with_crew());
    ShipThird* view = board_outside(s);
    ASSERT_NE(view, nullptr);
    expect_no_hover(s, *view);
    EXPECT_FALSE(s.cabin()->engines);

    // Space: engines and the ten-second call in one press; Space again cancels it.
    EXPECT_TRUE(s.press(SDL_SCANCODE_SPACE, SDLK_SPACE));
    EXPECT_TRUE(s.shared->ship_state.engines);
    EXPECT_GT(s.shared->ship_state.last_call, ShipState::LAST_CALL_TIME - 0.5);
    EXPECT_EQ(view->help_text(), "départ dans 10 s (Espace : annuler) · F : descendre · Tab : carte");
    EXPECT_FALSE(view->hover);
    s.run(3.0);
    EXPECT_EQ(view->help_text(), "départ dans 7 s (Espace : annuler) · F : descendre · Tab : carte");
    EXPECT_TRUE(s.press(SDL_SCANCODE_SPACE, SDLK_SPACE));
    EXPECT_LT(s.shared->ship_state.last_call, 0.0);
    EXPECT_EQ(s.shared->ship_state.phase, "ground");
    EXPECT_EQ(view->help_text(), "Espace ou G : décoller · F : descendre · Tab : carte");

    // A hover step far above the climb height (as left by a hover begun before the session)
    // hands nothing over to space flight in a shared ship.
    view->hover = true;
    view->on_ground = false;
    view->test_input = {0.0f, 0.0f};
    eng::Vec3 p = s.ship().global_position();
    p.y = s.world->height_at(p.x, p.z) + ShipThird::SPACE_ALT + 10.0f;
    s.ship().set_global_position(p);
    AccessKey::_hover_step(*view, s.ship(), 0.05);
    EXPECT_EQ(s.cabin()->flight.get(), nullptr);
    EXPECT_EQ(s.flights(), 0);
    EXPECT_EQ(s.cabin()->phase, "ground");
}

TEST(SharedOutsideView, ACrewMembersSpaceKeyAsksTheHostAndTheCountdownShows) {
    SharedCabin s;
    ASSERT_TRUE(s.join_as_crew());
    ShipThird* view = board_outside(s);
    ASSERT_NE(view, nullptr);
    expect_no_hover(s, *view);

    s.tell(s.crew_state("ground"));
    s.other.heard.clear();
    EXPECT_TRUE(s.press(SDL_SCANCODE_SPACE, SDLK_SPACE));
    ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_lever") > 0; }));
    EXPECT_EQ(s.other.last("_srv_lever"), eng::Variant::array({"console", 1.0}));

    // The host's call arrives with the ship state: the line counts it down (rounded up).
    ShipState called = s.crew_state("ground");
    called.engines = true;
    called.last_call = 7.2;
    s.tell(called);
    EXPECT_EQ(view->help_text(), "départ dans 8 s (Espace : annuler) · F : descendre · Tab : carte");
    EXPECT_TRUE(s.press(SDL_SCANCODE_SPACE, SDLK_SPACE));
    ASSERT_TRUE(s.pump([&] { return s.other.count("_srv_cancel") > 0; }));
    EXPECT_FALSE(view->hover);
}

TEST(SharedTravelScreen, ACrewMembersWallScreenIsReadOnlyAndAJourneyKeepsItsCourse) {
    SharedCabin s;
    auto* um = s.tree.root()->add_new_child<tv::UniverseManager>();
    double now = 2000000000.0;
    um->unix_now = [&now] { return now; };
    ASSERT_TRUE(s.join_as_crew());
    ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    s.tell(s.crew_state("flight"));
    s.run(0.2);
    auto* wall = dynamic_cast<tv::SpaceView*>(cabin->wall_view.get());
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->read_only);
    EXPECT_FALSE(wall->can_travel());

    // A journey under way: no change of course in a shared ship, and the screen says why.
    um->journey = {{"in_transit", true}, {"local_arrival", now + 60.0}, {"duration_seconds", 120},
                   {"from_planet_id", 0}, {"to_planet_id", 0}};
    wall->phase = tv::SpaceView::Phase::TRAVEL;
    wall->selected_key = "0.0.0.1:1";
    AccessKey::_refresh(*wall);
    EXPECT_FALSE(AccessKey::_can_redirect_phase(*wall));
    EXPECT_FALSE(AccessKey::_travel_btn(*wall)->visible());
    EXPECT_FALSE(AccessKey::_mode_btn(*wall)->visible());
    const std::string info = AccessKey::_info(*wall)->text();
    EXPECT_NE(info.find("\nEn session : changez de cap après l'atterrissage (l'équipage voyage ensemble)."),
              std::string::npos)
        << info;

    // Aiming at a destination in flight asks nobody: the host chooses at the terminal.
    tv::Flight* flight = cabin->flight.get();
    ASSERT_NE(flight, nullptr);
    flight->dests.clear();
    auto* marker = flight->add_new_child<eng::Node3D>("Marker");
    marker->set_position(flight->ship->position() + eng::Vec3(0, 0, -50000));
    flight->dests.push_back({eng::Ref<eng::Node3D>(marker), "Cible", 4, ""});
    EXPECT_TRUE(flight->pick_aimed());
    EXPECT_EQ(flight->message, "En session : choisissez la destination au terminal (Tab), l'hôte décide.");
    EXPECT_FALSE(um->in_transit() && eng::get_int(um->journey, "to_planet_id") == 4);
}

}  // namespace
