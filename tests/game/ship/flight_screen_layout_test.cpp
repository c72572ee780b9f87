// The space flight's screen in the outside view, as a player sees it after the climb past 450 m:
// the layout check finds nothing over each other or cut in the flight's states (the jump banner
// beside the panel, the automatic approach's long line, the approach's steering help and a
// message above the help line), and the navigation screen opened with Tab is not covered by the
// flight's panel, lever or help line.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <functional>

#include "engine/ui/gui.h"
#include "engine/ui/layout_check.h"
#include "game/diagnostics/screen_reader.h"
#include "game/ship/space_view.h"
#include "tests/game/ship/ship_third_fixture.h"

namespace {

// The outside view just past the climb into space, on a screen of the window's size.
tv::Flight* climb_to_space(tvtest::ThirdScene& s) {
    eng::Gui::for_tree(s.tree).set_size({1280, 720});
    if (!s.board()) return nullptr;
    s.start_hover();
    s.lift_past_space_alt();
    s.advance(1.0 / 60.0);  // the frame's hover step hands over to space flight
    s.advance(0.1);
    return s.cabin()->flight.get();
}

void aim_at_destination(tv::Flight& f) {
    f.to_id = 3;
    f.to_name = "Talmis";
    f.target_pos = f.ship->position() + eng::Vec3(0.0f, 0.0f, -4.0f * tv::Flight::TARGET_DIST);
}

std::vector<std::string> faults_of(tvtest::ThirdScene& s) {
    std::vector<std::string> out;
    for (const eng::LayoutFault& f : eng::check_layout(eng::Gui::for_tree(s.tree))) out.push_back(f.describe());
    return out;
}

// Texts drawn over each other on the screen, whichever control drew them: the layout check leaves
// out what a fill drawn later hides (here the re-entry glow at the bottom of the screen).
std::vector<std::string> texts_over_each_other(tvtest::ThirdScene& s) {
    std::vector<std::string> out;
    const std::vector<tv::ShownText> shown = tv::shown_texts(s.tree);
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const eng::Rect2 both = shown[i].rect.intersection(shown[j].rect);
            if (both.size.x > 1.0f && both.size.y > 1.0f) out.push_back("« " + shown[i].text + " » over « " + shown[j].text + " »");
        }
    return out;
}

TEST(FlightScreenLayout, NothingOverlapsOrIsCutInTheFlightsStates) {
    struct Case {
        const char* state;
        std::function<void(tv::Flight&)> set;
    } cases[] = {
        {"cruising, no destination", [](tv::Flight&) {}},
        {"jumping to a destination",
         [](tv::Flight& f) {
             aim_at_destination(f);
             f.warp = true;
         }},
        {"the automatic approach",
         [](tv::Flight& f) {
             aim_at_destination(f);
             f.approach = true;
         }},
        {"a message with the approach's steering help",
         [](tv::Flight& f) {
             aim_at_destination(f);
             f.say("Cap verrouillé sur la destination.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tvtest::ThirdScene s;
        tv::Flight* flight = climb_to_space(s);
        ASSERT_NE(flight, nullptr);
        ASSERT_TRUE(flight->third);
        // Set after the frame, so that the flight's own update does not end a jump or an approach
        // that no journey backs; the check draws the display as it now is.
        c.set(*flight);
        for (const std::string& fault : faults_of(s)) ADD_FAILURE() << fault;
        for (const std::string& overlap : texts_over_each_other(s)) ADD_FAILURE() << overlap;
    }
}

TEST(FlightScreenLayout, TheNavigationScreenOpenedInSpaceIsNotCovered) {
    tvtest::ThirdScene s;
    tv::Flight* flight = climb_to_space(s);
    ASSERT_NE(flight, nullptr);
    ASSERT_TRUE(s.press(SDL_SCANCODE_TAB, SDLK_TAB));
    auto* nav = dynamic_cast<tv::SpaceView*>(s.cabin()->nav.get());
    ASSERT_NE(nav, nullptr);
    s.advance(0.2);
    for (const std::string& fault : faults_of(s)) ADD_FAILURE() << fault;
    // Where the flight's panel, its lever and the outside view's help line stand, a click reaches
    // the navigation screen.
    eng::Gui& gui = eng::Gui::for_tree(s.tree);
    const eng::Vec2 size = gui.size();
    struct Place {
        const char* what;
        eng::Vec2 at;
    } places[] = {
        {"the flight's panel", tv::Flight::panel_rect(size, false, 8, true).center()},
        {"the lever", {size.x - 24.0f - tv::PilotLever::WIDTH / 2.0f, size.y / 2.0f}},
        {"the help line", {size.x / 2.0f, size.y - 40.0f}},
        {"the close button", tv::AccessKey::_close_btn(*nav)->global_rect().center()},
    };
    for (const Place& p : places) {
        eng::Control* hit = gui.control_at(p.at);
        EXPECT_TRUE(hit && (hit == nav || nav->is_ancestor_of(hit))) << p.what << ": " << (hit ? hit->name() : "nothing");
    }
    // Closed again, the flight's screen comes back.
    nav->start(tv::AccessKey::_close_view(*nav));
    s.advance(0.2);
    ASSERT_EQ(s.cabin()->nav.get(), nullptr);
    eng::Control* hit = gui.control_at({size.x - 24.0f - tv::PilotLever::WIDTH / 2.0f, size.y / 2.0f});
    EXPECT_EQ(hit, flight->lever);
}

}  // namespace
