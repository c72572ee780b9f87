// Pictures of crewmates in the cabin for the eye (test-output/ship/), at the window's size: two
// crewmates in their looks with their names, and a crew member's cabin in flight with the host
// standing at the controls as a ghost.
#include <gtest/gtest.h>

#include "game/player/appearance_manager.h"
#include "game/ship/ship_ghost.h"
#include "tests/game/ship/shared_cabin_fixture.h"
#include "tests/support/headless_app.h"

namespace {

const eng::Variant ALINE_LOOK = {{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"},
                                 {"helmet", "dome"},  {"bag", "tank"},      {"accessory", "halo"}};
const eng::Variant BASTIEN_LOOK = {{"suit", "#202a36"}, {"visor", "#ff6b8a"}, {"light", "#c084fc"},
                                   {"helmet", "crest"}, {"bag", "lantern"},   {"accessory", "shoulder_pad"}};

TEST(CrewPictures, TwoCrewmatesInTheCabin) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::CabinScene s;
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    struct Crewmate {
        const char* name;
        const eng::Variant& look;
        eng::Vec3 at;
        float yaw;  // first-person yaw: 0 looks toward the windshield, at the camera here
    };
    for (const Crewmate& c : {Crewmate{"Aline", ALINE_LOOK, {-1.1f, 0.1f, -1.2f}, 0.3f},
                              Crewmate{"Bastien", BASTIEN_LOOK, {1.2f, 0.1f, 0.2f}, -0.4f}}) {
        auto ghost = std::make_unique<tv::ShipGhost>();
        ghost->username = c.name;
        ghost->look = tv::AppearanceManager::pack(c.look, "");
        ghost->target = c.at;
        ghost->yaw = c.yaw;
        cabin->add_child(std::move(ghost));
    }
    s.stand({0.0f, 0.1f, -4.2f}, {0.0f, 1.3f, 1.0f});
    for (int f = 0; f < 20; ++f) app->step_frame(s.tree, 1.0 / 30.0);
    EXPECT_TRUE(tvtest::save_frame(*app, "ship", "cabin_two_crewmates"));
}

TEST(CrewPictures, ACrewMembersCabinInFlightWithTheHostAsAGhost) {
    auto app = tvtest::open_headless_app();
    if (!app) GTEST_SKIP() << "no GL context";
    tvtest::SharedCabin s;
    ASSERT_TRUE(s.join_as_crew());
    tv::ShipInterior* cabin = s.board();
    ASSERT_NE(cabin, nullptr);
    tv::ShipState st = s.crew_state("flight");
    st.locals[1] = {{0.3f, 0.1f, -3.0f}, 0.0f};  // the host at the controls, facing the windshield
    st.thrust = 0.5;
    s.tell(st);
    s.run(0.3);
    ASSERT_EQ(cabin->ghosts().count(1), 1u);
    tv::Flight* flight = cabin->flight.get();
    ASSERT_NE(flight, nullptr);
    // The host's ship high above the departure planet, as the host would report it.
    const eng::Vec3 above = flight->origin_pos + eng::Vec3(0.0f, 3.0f * tv::Flight::R_ORIGIN, 0.0f);
    st.abs_pos = flight->abs_vec() + eng::DVec3(above);
    s.tell(st);
    s.run(1.5);
    EXPECT_LT(glm::length(glm::dvec3(flight->abs_pos() - st.abs_pos)), 1.0);
    s.stand({-1.3f, 0.1f, 0.8f}, {0.2f, 1.4f, -5.5f});
    // Drawn frames are slow on software GL: the host keeps answering between them, or the session
    // would time out before the picture.
    for (int f = 0; f < 24; ++f) {
        app->step_frame(s.tree, 1.0 / 30.0);
        s.other.mp.poll();
    }
    EXPECT_TRUE(s.mm->active);
    EXPECT_TRUE(tvtest::save_frame(*app, "ship", "crew_cabin_in_flight"));
}

}  // namespace
