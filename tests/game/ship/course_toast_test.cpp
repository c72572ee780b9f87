// The toast that follows a course set on the travel screen says how the view the player is in
// reaches the destination: the outside view (as boarding opens it in play) has no seat.
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "game/ship/space_view.h"
#include "game/universe/universe_manager.h"
#include "tests/game/ship/ship_third_fixture.h"

namespace {

TEST(CourseToast, SaysWhatTheViewTheTravelScreenWasOpenedFromOffers) {
    struct Case {
        bool outside_view;
        const char* then;
    } cases[] = {
        {true, "décollez (Espace ou G) et montez au-delà de 450 m pour rejoindre l'espace."},
        {false, "prenez les commandes au siège de pilotage."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then);
        tvtest::ThirdScene s;
        tv::ShipInterior::third_default = c.outside_view;
        auto* um = s.tree.root()->add_new_child<tv::UniverseManager>();
        ASSERT_NE(s.board(), nullptr);
        s.cabin()->open_nav();  // Tab outside, the terminal in the cabin
        auto* nav = dynamic_cast<tv::SpaceView*>(s.cabin()->nav.get());
        ASSERT_NE(nav, nullptr);
        nav->phase = tv::SpaceView::Phase::ORBIT;
        tv::AccessKey::_requested(*nav) = true;
        s.toasts.clear();
        um->journey_updated.emit(eng::Variant{{"in_transit", true}, {"to_planet_id", 2}});
        ASSERT_FALSE(s.toasts.empty());
        EXPECT_EQ(s.toasts.back().text, "Cap sur " + um->planet_name(2) + " : " + c.then);
    }
}

}  // namespace
