// The travel screen over a universe of three systems: estimates and the time format, who may
// travel, the status hints, picks on the system map and on the galaxy map (with the advised step),
// a refusal that stays readable, only the asking screen closing on an answer, and the landing rule
// of a journey that waits for the destination's own manifest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "game/diagnostics/access_key.h"
#include "game/ship/space_view.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/ui_theme.h"
#include "tests/game/universe/universe_fixture.h"

namespace {

using eng::Variant;
using tv::AccessKey;
using tv::SpaceView;
using Phase = SpaceView::Phase;

// System 10 (Vimel, map 30/40, galaxy origin) holds planets 1 and 2 on orbits 1 and 3; system 20
// (map 90/90) holds planet 3; system 30 lies far off the map with planet 4.
Variant travel_universe() {
    // All planets share one type and size, so the expected selection texts differ only by name.
    // The tests rely on the orbits: 1 and 3 in system 10 give the 26 s estimate that several of
    // them expect.
    auto planet = [](int id, const char* name, int system, int orbit) {
        return Variant{{"id", id}, {"name", name}, {"star_system_id", system}, {"orbit", orbit}, {"seed", 40 * id},
                       {"type", "rocheuse"}, {"size", "medium"}};
    };
    // Only system 10 has a place in the galaxy, at its origin, so the x of a cached system is
    // directly its distance in light years from planet 1. System 30 is 370 map units away, far
    // enough for its estimate to reach the cap.
    return {{"systems", Variant::array({
                            {{"id", 10}, {"name", "Vimel"}, {"x", 30}, {"y", 40}, {"galaxy_position", {0, 0, 0}},
                             {"galaxy_key", "0.0.0.1"},
                             {"planets", Variant::array({planet(1, "Vuded", 10, 1), planet(2, "Zuruzid", 10, 3)})}},
                            {{"id", 20}, {"name", "Orsane"}, {"x", 90}, {"y", 90},
                             {"planets", Variant::array({planet(3, "Talmis", 20, 2)})}},
                            {{"id", 30}, {"name", "Lointaine"}, {"x", 400}, {"y", 40},
                             {"planets", Variant::array({planet(4, "Exil", 30, 1)})}},
                        })}};
}

// Screens are opened on a manager whose state is written directly, and the tests then play the
// service by emitting its signals or answering its requests. The clock, the manager and the
// request queue come from the base fixture.
class TravelScreen : public unitest::UniverseFixture {
protected:
    void SetUp() override {
        UniverseFixture::SetUp();
        eng::Gui::for_tree(tree).set_size({1280, 720});
        set_universe();
    }
    // Kept apart from SetUp so that a test which starts a fresh manager can fill it again. It
    // writes fields and emits nothing, so a screen that is already open is not told of the change.
    void set_universe() {
        um->journey = Variant::object();
        um->universe = travel_universe();
        um->planet_id = 1;
        um->manifest = unitest::manifest_with_regions();
        nm->status = tv::NetworkManager::ONLINE;
        // Three distances for three roles: Proche (100) is within a jump and has a planet, Relais
        // (250) has none and serves only as a step, Lointain (900) is beyond one jump. Changing a
        // distance changes the estimates and the advised step.
        um->galaxy.systems = {{"0.0.0.2", {{"x", 100}, {"y", 0}, {"z", 0}, {"name", "Proche"}, {"star_class", "K"},
                                           {"planets", Variant::array({{{"key", "0.0.0.2:1"}, {"name", "P1"},
                                                                        {"orbit", 1}}})}}},
                              {"0.0.0.3", {{"x", 250}, {"y", 0}, {"z", 0}, {"name", "Relais"}, {"star_class", "G"}}},
                              {"0.0.0.4", {{"x", 900}, {"y", 0}, {"z", 0}, {"name", "Lointain"}, {"star_class", "M"},
                                           {"planets", Variant::array({{{"key", "0.0.0.4:1"}, {"name", "L1"}}})}}}};
    }
    // The flags are set before the screen joins the tree, so they already hold when it enters. The
    // tree owns the screen; the returned pointer is good only while the screen stays there.
    SpaceView* open(bool nav = true, bool read_only = false) {
        auto view = std::make_unique<SpaceView>();
        view->nav_mode = nav;
        view->read_only = read_only;
        return static_cast<SpaceView*>(tree.root()->add_child(std::move(view)));
    }
    // Moves the fixture's clock and the tree together, since arrivals are compared with the clock
    // while the screen's timers run on frames. Adding up 0.05 rounds, so a call may run one frame
    // more than expected; keep margins around time limits in the tests.
    void advance(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            now += 0.05;
            tree.advance(0.05);
        }
    }
    // Writes the journey without emitting journey_updated; a test that wants an open screen to
    // react must emit it. The total duration stays 120 whatever time remains.
    void in_transit_to(int planet, double remaining) {
        um->journey = {{"in_transit", true}, {"local_arrival", now + remaining}, {"duration_seconds", 120},
                       {"from_planet_id", 1}, {"to_planet_id", planet}};
    }
    static std::vector<std::string> list_texts(SpaceView& v) {
        std::vector<std::string> out;
        AccessKey::_list(v)->walk([&](eng::Node* n) {
            if (auto* l = dynamic_cast<eng::Label*>(n)) out.push_back(l->text());
            if (auto* b = dynamic_cast<eng::Button*>(n); b && !b->text().empty()) out.push_back(b->text());
        });
        return out;
    }
    // The whole text must match, line break included: a nearby system's entry holds its name and
    // its distance in one string.
    static bool lists(SpaceView& v, const std::string& text) {
        auto all = list_texts(v);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST(TravelTime, MinutesAndSecondsRoundedUp) {
    // Seconds are rounded up before being split: 125.2 becomes 126, so 2:06, and 59.01 becomes 60,
    // so 1:00 rather than 0:60. Negative and undefined times read as zero.
    const std::pair<double, const char*> cases[] = {{125.2, "2:06"}, {0.0, "0:00"},  {59.01, "1:00"},
                                                    {600.0, "10:00"}, {-3.0, "0:00"}, {std::nan(""), "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(tv::AccessKey::_fmt(seconds), text) << seconds;
}

TEST_F(TravelScreen, EstimatesWithinASystemBetweenSystemsAndTheirCap) {
    SpaceView* v = open();
    struct Case {
        int target, seconds, within;
    };
    // Between systems the planets' own places around their stars move it by a few map units.
    const Case cases[] = {{2, 26, 0}, {3, 20 + int(3 * std::hypot(60.0, 50.0)), 20}, {4, 900, 0}, {99, 0, 0}};
    for (const Case& c : cases) EXPECT_NEAR(AccessKey::_estimate(*v, c.target), c.seconds, c.within) << c.target;
    v->selected_key = "0.0.0.2:1";  // 100 ly: 60 s + 3 s per ly
    EXPECT_EQ(AccessKey::_key_estimate(*v), 360);
    v->selected_key = "0.0.0.9:1";
    EXPECT_EQ(AccessKey::_key_estimate(*v), 0);
}

TEST_F(TravelScreen, WhoMayTravel) {
    struct Case {
        const char* what;
        Phase phase;
        int selected;
        std::string key;
        bool online, read_only;
        int here;
        bool expected;
    };
    const Case cases[] = {
        {"another planet in orbit", Phase::ORBIT, 2, "", true, false, 1, true},
        {"a galaxy planet in orbit", Phase::ORBIT, 0, "0.0.0.2:1", true, false, 1, true},
        {"the current planet", Phase::ORBIT, 1, "", true, false, 1, false},
        {"a planet the universe does not know", Phase::ORBIT, 77, "", true, false, 1, false},
        {"offline", Phase::ORBIT, 2, "", false, false, 1, false},
        {"a crew member", Phase::ORBIT, 2, "", true, true, 1, false},
        {"the current planet unknown", Phase::ORBIT, 2, "", true, false, 0, false},
        {"a change of course", Phase::TRAVEL, 3, "", true, false, 1, true},
        {"the journey's own destination", Phase::TRAVEL, 2, "", true, false, 1, false},
        {"while arriving", Phase::ARRIVING, 3, "", true, false, 1, false},
    };
    for (const Case& c : cases) {
        // A journey to planet 2 is set in every case, even those in orbit, so the phase decides:
        // planet 2 may be chosen in ORBIT but not in TRAVEL, where it is already the destination.
        // The phase is then forced, whatever the screen chose on opening.
        in_transit_to(2, 60);
        SpaceView* v = open(true, c.read_only);
        v->phase = c.phase;
        v->selected = c.selected;
        v->selected_key = c.key;
        um->planet_id = c.here;
        nm->status = c.online ? tv::NetworkManager::ONLINE : tv::NetworkManager::OFFLINE;
        EXPECT_EQ(v->can_travel(), c.expected) << c.what;
        tree.root()->remove_child(v);
        // The next screen must open with a known current planet; a case that left 0 or another
        // value here would change the start of the following one.
        um->planet_id = 1;
    }
}

TEST_F(TravelScreen, TheStatusHintSaysWhyOrHowLong) {
    struct Case {
        const char* what;
        bool planets, online, read_only;
        int here, selected;
        std::string key;
        std::string hint;
    };
    // The cases also fix which reason wins: a missing star map is reported before anything else,
    // with the planet named by its number because its name is unknown. A crew member's galaxy pick
    // gets the offline wording although the network is online.
    const Case cases[] = {
        {"no star map", false, true, false, 1, 2, "",
         "Carte stellaire non synchronisée. Connectez-vous à l'Vevazudevaru (touche N) pour voyager ; vous pouvez "
         "continuer d'explorer Planète 1."},
        {"offline", true, false, false, 1, 2, "",
         "Hors ligne : les voyages sont validés par l'Vevazudevaru. Exploration possible sur Vuded."},
        {"position unknown", true, true, false, 0, 2, "", "Position en cours de confirmation par l'Vevazudevaru…"},
        {"here", true, true, false, 1, 1, "", "Vous êtes ici."},
        {"a galaxy planet, not allowed", true, true, true, 1, 0, "0.0.0.2:1",
         "Hors ligne : voyage interdit, les sauts sont validés par l'Vevazudevaru. Systèmes proches issus du cache."},
        {"a planet of the system", true, true, false, 1, 2, "",
         "Durée calculée par l'Vevazudevaru au départ (estimation ~26 s)."},
    };
    for (const Case& c : cases) {
        um->universe = c.planets ? travel_universe() : Variant::object();
        nm->status = c.online ? tv::NetworkManager::ONLINE : tv::NetworkManager::OFFLINE;
        SpaceView* v = open(true, c.read_only);
        um->planet_id = c.here;
        if (c.key.empty()) AccessKey::_select(*v, c.selected);
        else AccessKey::_select_key(*v, c.key);
        EXPECT_EQ(AccessKey::_hint(*v), c.hint) << c.what;
        // Checked for the refused cases too: the button must follow can_travel() and not the
        // hint's text.
        EXPECT_EQ(AccessKey::_travel_btn(*v)->visible(), v->can_travel()) << c.what;
        tree.root()->remove_child(v);
        um->planet_id = 1;
    }
}

TEST_F(TravelScreen, TheNavigationTerminalOpensInOrbitOnTheGalaxyMap) {
    SpaceView* v = open();
    EXPECT_EQ(v->phase, Phase::ORBIT);
    EXPECT_TRUE(v->galaxy_mode);  // the galaxy position is known
    EXPECT_EQ(AccessKey::_title(*v)->text(), "Navigation · Vuded");
    EXPECT_FALSE(AccessKey::_land_btn(*v)->visible());
    EXPECT_TRUE(AccessKey::_close_btn(*v)->visible());
    // The button names the map it would switch to, not the one shown, so in galaxy mode it offers
    // the system map.
    EXPECT_EQ(AccessKey::_mode_btn(*v)->text(), "Carte : système");
    EXPECT_TRUE(lists(*v, "Cliquez un système sur la carte."));
    EXPECT_TRUE(lists(*v, "Proche · étoile K\n100 al · ~6:00"));  // nearby within one jump
    // rfind with position 0 tests only the start of the text, so a result of 0 would mean an entry
    // beginning with Relais.
    for (const std::string& text : list_texts(*v)) EXPECT_NE(text.rfind("Relais", 0), 0u) << "no planets, not listed";
    const auto asked = paths();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "GET universe"), asked.end());
    v->set_galaxy_mode(false);
    EXPECT_FALSE(AccessKey::_gmap(*v)->visible());
    EXPECT_EQ(AccessKey::_mode_btn(*v)->text(), "Carte : galaxie");
}

TEST_F(TravelScreen, GalaxyPicksBeyondOneJumpAdviseAStep) {
    SpaceView* v = open();
    // At 900 light years nothing gets selected. Relais is advised rather than Proche, being nearer
    // the goal (650 left instead of 800), and its lack of planets does not rule it out as a step.
    AccessKey::_pick_system(*v, "0.0.0.4");
    EXPECT_EQ(v->selected_key, "");
    EXPECT_EQ(AccessKey::_hop_key(*v), "0.0.0.3");
    EXPECT_TRUE(lists(*v, "Hors de portée d'un saut : voyagez par étapes."));
    EXPECT_TRUE(lists(*v, "Étape conseillée : Relais (250 al)"));
    EXPECT_FALSE(v->can_travel());
    EXPECT_FALSE(tv::UniverseManager::is_none(AccessKey::_gmap(*v)->hop_pos));

    // A pick within reach selects the system's first planet and must also clear the step marked by
    // the pick before, or the map would keep pointing at Relais.
    AccessKey::_pick_system(*v, "0.0.0.2");
    EXPECT_EQ(v->selected_key, "0.0.0.2:1");
    EXPECT_TRUE(tv::UniverseManager::is_none(AccessKey::_gmap(*v)->hop_pos));
    EXPECT_TRUE(lists(*v, "P1 · orbite 1"));
    EXPECT_TRUE(v->can_travel());

    AccessKey::_pick_system(*v, "u:10");  // the universe's own: any distance, first planet not here
    EXPECT_EQ(v->selected, 2);
    EXPECT_EQ(v->selected_key, "");
    EXPECT_TRUE(lists(*v, "Vimel (Vevazudevaru)"));

    // With the goal alone in the cache there is no system to stop at, so the list must say so
    // instead of naming a step.
    um->galaxy.systems = Variant::object();  // nothing cached within range of the goal
    um->galaxy.systems["0.0.0.4"] = {{"x", 900}, {"y", 0}, {"z", 0}, {"name", "Lointain"}};
    AccessKey::_pick_system(*v, "0.0.0.4");
    EXPECT_TRUE(lists(*v, "Aucune étape connue : déplacez la carte vers la cible pour charger les secteurs."));
}

TEST_F(TravelScreen, TheSystemMapPicksWithin26Pixels) {
    SpaceView* v = open();
    v->set_galaxy_mode(false);
    tree.advance(0.01);  // laid out
    const eng::Vec2 talmis = AccessKey::_map_point(*v, um->planet_info(3));
    // The event is handed straight to the screen, so the point is in the same coordinates as
    // _map_point, which needs the layout frame above.
    auto click = [&](eng::Vec2 at) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::MouseButton;
        ev.button = 1;
        ev.pressed = true;
        ev.x = at.x;
        ev.y = at.y;
        v->gui_input(ev);
    };
    // 27 pixels straight down is just out of reach and leaves the current planet 1 selected. The
    // next click is hypot(20, 12) = 23.3 pixels away, so the distance is measured as a circle and
    // it takes planet 3.
    click(talmis + eng::Vec2(0, 27));
    EXPECT_EQ(v->selected, 1);
    click(talmis + eng::Vec2(20, 12));
    EXPECT_EQ(v->selected, 3);
    EXPECT_EQ(AccessKey::_info(*v)->text(), "Sélection : Talmis · rocheuse · planète moyenne");
}

// Once the service has timed a trip from here, the estimate of that trip is the service's figure;
// a new course taken mid-way or a refusal teaches nothing.
TEST_F(TravelScreen, TheEstimateOfATripTheServiceTimedIsItsDuration) {
    struct Case {
        const char* what;
        std::string key;  // a galaxy planet, else planet 2
        bool redirect;
        int code;
        int before, after;
    } cases[] = {
        {"a planet of the system", "", false, 200, 26, 80},
        {"a galaxy planet", "0.0.0.2:1", false, 200, 360, 80},
        {"a new course", "", true, 200, 26, 26},
        {"a refusal", "", false, 422, 26, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Timed trips are remembered by the manager, so without a fresh one the 80 s learnt in the
        // first case would spoil the later 26 s estimates. The screen has to be opened after this,
        // on the new manager.
        start_universe();  // one that has timed no trip yet
        set_universe();
        SpaceView* v = open();
        if (c.key.empty()) AccessKey::_select(*v, 2);
        else AccessKey::_select_key(*v, c.key);
        auto estimate = [&] { return c.key.empty() ? AccessKey::_estimate(*v, 2) : AccessKey::_key_estimate(*v); };
        EXPECT_EQ(estimate(), c.before);
        if (c.redirect) um->redirect_journey(2);
        else if (c.key.empty()) um->start_journey(2);
        else um->start_journey_key(c.key);
        // The same body is sent in every case: the refusal differs only by its code 422, so the
        // duration in it must be ignored. The body names planet 2 even for the galaxy trip, yet
        // the estimate of the chosen key must become 80.
        answer("uni_journey", c.code,
               {{"in_transit", true}, {"from_planet_id", 1}, {"to_planet_id", 2}, {"duration_seconds", 80},
                {"remaining_seconds", 80}});
        EXPECT_EQ(estimate(), c.after);
        tree.root()->remove_child(v);
    }
}

TEST_F(TravelScreen, ARefusalStaysReadableFiveSeconds) {
    SpaceView* v = open();
    AccessKey::_select(*v, 2);
    // Asking hides the button until an answer comes, which prevents a second request for the same
    // trip. The refusal below ends the waiting at once, while its message stays.
    AccessKey::_travel(*v);
    EXPECT_TRUE(AccessKey::_requested(*v));
    EXPECT_FALSE(AccessKey::_travel_btn(*v)->visible());
    EXPECT_EQ(paths().back(), "POST journeys");
    um->journey_refused.emit("Trop loin.");
    EXPECT_FALSE(AccessKey::_requested(*v));
    EXPECT_EQ(AccessKey::_status(*v)->text(), "Voyage refusé : Trop loin.");
    um->universe_changed.emit();  // a refresh keeps it
    // 4.8 s and then 0.4 s more fall on either side of the five-second limit, with room for the
    // rounding of the frame steps.
    advance(4.8);
    EXPECT_EQ(AccessKey::_status(*v)->text(), "Voyage refusé : Trop loin.");
    EXPECT_EQ(AccessKey::_hint_color(*v), tv::UITheme::DANGER);
    advance(0.4);
    EXPECT_EQ(AccessKey::_status(*v)->text(), "Durée calculée par l'Vevazudevaru au départ (estimation ~26 s).");
    EXPECT_EQ(AccessKey::_hint_color(*v), tv::UITheme::MUTED);
    EXPECT_TRUE(AccessKey::_travel_btn(*v)->visible());
}

TEST_F(TravelScreen, OnlyTheScreenThatAskedClosesOnTheAnswer) {
    SpaceView* asking = open();
    SpaceView* wall = open();
    wall->embedded = true;
    AccessKey::_select(*asking, 2);
    AccessKey::_travel(*asking);
    // The journey is written before the signal, as both screens are on the same manager. No frame
    // runs after it, so the closing screen is only queued for deletion and its pointer can still
    // be read.
    in_transit_to(2, 90);
    um->journey_updated.emit(um->journey);
    EXPECT_TRUE(asking->is_queued_for_deletion());
    EXPECT_FALSE(wall->is_queued_for_deletion());
    EXPECT_EQ(wall->phase, Phase::TRAVEL);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().text, "Cap sur Zuruzid : prenez les commandes au siège de pilotage.");
    // Closing the wall's screen returns it to its travel view.
    wall->start(AccessKey::_close_view(*wall));
    EXPECT_EQ(wall->phase, Phase::TRAVEL);
    EXPECT_FALSE(AccessKey::_close_btn(*wall)->visible());
}

TEST_F(TravelScreen, ArrivingLandsOnlyOnTheDestinationsOwnManifest) {
    struct Case {
        const char* what;
        bool in_transit;
        int here, manifest_of;
        Phase expected;
    };
    const Case cases[] = {
        {"the origin's manifest again mid-journey", true, 1, 1, Phase::ARRIVING},
        {"the origin's manifest after the journey", false, 1, 1, Phase::ARRIVING},
        {"another planet's manifest", false, 2, 3, Phase::ARRIVING},
        {"the destination's manifest", false, 2, 2, Phase::LANDING},
    };
    for (const Case& c : cases) {
        // The previous case left a journey behind; it is emptied before opening so that the screen
        // starts in ORBIT, as asserted.
        um->journey = Variant::object();
        SpaceView* v = open(false);  // no parked ship: the orbit at once
        ASSERT_EQ(v->phase, Phase::ORBIT) << c.what;
        v->phase = Phase::ARRIVING;
        in_transit_to(2, c.in_transit ? 30 : 0);
        // in_transit_to() always writes true, so the flag is replaced afterwards. The destination
        // stays 2 in every case, and landing needs both the current planet and the announced
        // manifest to be 2.
        um->journey["in_transit"] = c.in_transit;
        um->planet_id = c.here;
        um->manifest_ready.emit(c.manifest_of);
        EXPECT_EQ(v->phase, c.expected) << c.what;
        tree.root()->remove_child(v);
        um->planet_id = 1;
    }
}

TEST_F(TravelScreen, AJourneyScreenCountsDownThenAsksEveryThreeSeconds) {
    SpaceView* v = open(false);
    tree.advance(0.01);
    AccessKey::_select(*v, 2);
    AccessKey::_travel(*v);
    // Drops the requests made by opening and by the departure, so that only those of the journey
    // itself are counted.
    tv::AccessKey::_queue(*nm).clear();
    in_transit_to(2, 4);
    um->journey_updated.emit(um->journey);
    // Unlike the navigation terminal, which closes once its trip is accepted, a screen opened
    // without nav_mode stays and shows the countdown.
    EXPECT_EQ(v->phase, Phase::TRAVEL);
    EXPECT_TRUE(AccessKey::_wait_btn(*v)->visible());
    EXPECT_EQ(AccessKey::_title(*v)->text(), "En route vers Zuruzid");
    // Of the 4 s about 2.8 remain, shown rounded up as 0:03.
    advance(1.2);
    EXPECT_EQ(AccessKey::_status(*v)->text(), "Arrivée dans 0:03");
    // The client would merge repeated asks while none is sent: count them one frame at a time.
    int asked = 0;
    auto count_and_clear = [&] {
        for (const std::string& p : paths()) asked += p == "GET me/journey" ? 1 : 0;
        tv::AccessKey::_queue(*nm).clear();
    };
    count_and_clear();
    EXPECT_EQ(asked, 0);  // no asking while the time runs
    // 60 frames add 3 s to the 1.2 already gone, passing the arrival at 4 s by about 0.2 s: time
    // for the first question but not for a second.
    for (int i = 0; i < 60; ++i) {
        advance(0.05);
        count_and_clear();
    }
    EXPECT_EQ(v->phase, Phase::ARRIVING);
    EXPECT_EQ(AccessKey::_status(*v)->text(), "Confirmation de l'arrivée par l'Vevazudevaru…");
    EXPECT_EQ(asked, 1);
    // 122 frames are 6.1 s, so about 6.3 s have passed since the first question: the ones due
    // after 3 s and 6 s have gone out, and the one due after 9 s has not.
    for (int i = 0; i < 122; ++i) {
        advance(0.05);
        count_and_clear();
    }
    EXPECT_EQ(asked, 3);  // at once, then every 3 s
}

}  // namespace
