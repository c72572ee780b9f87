/*
 * Exercises BuildingPlacer from its snapping arithmetic up to a finished placement and its
 * preview. The check method answers with an empty string for a good spot and otherwise with the
 * reason shown to the player. The placing tests follow the sequence start, place_at, then the end
 * signal, and watch the bag, the building list, the host's spawn count and the toasts. Each test
 * builds its own PlacerWorld, but the request_build hook is static and has to be cleared by the
 * test that sets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/math/variant_math.h"
#include "game/building/building_placer.h"
#include "game/player/character_manager.h"
#include "tests/game/building/placer_host.h"

namespace {

using tv::BuildingPlacer;
constexpr float PI = std::numbers::pi_v<float>;

// The active character owns the claim of chunks (5, 5) to (7, 7) of the local planet.
void claim_home(tvtest::PlacerWorld& w) {
    auto* cm = w.tree.root()->add_new_child<tv::CharacterManager>();
    cm->start({"--tv-test"});
    // The claim starts at chunk 5 and is three chunks wide, so the last one inside is 5 + 3 - 1 =
    // 7 on both axes.
    const eng::Variant claim = {{"id", -1}, {"planet_id", 0}, {"chunk_x", 5}, {"chunk_z", 5},
                                {"size", 3}, {"name", "Base test"}, {"tower", nullptr}};
    cm->characters = eng::Variant::array({eng::Variant{{"id", -1}, {"name", "Testeur"}, {"claim", claim}, {"local", true}}});
    // Must equal the id in the list above, since that is how the active character, and through it
    // the claim, is found.
    cm->active_id = -1;
}

TEST(PlacerSnapping, GridAndRotationSnapsAndFootprintHalves) {
    // Each horizontal axis goes to the nearest multiple of the step and y is left alone: 5.3 / 4 =
    // 1.325 gives 4, and -6.9 / 4 = -1.725 gives -8. A step of 0 turns snapping off.
    EXPECT_EQ(BuildingPlacer::snap_xz({5.3f, 1.0f, -6.9f}, 4.0), eng::Vec3(4.0f, 1.0f, -8.0f));
    EXPECT_EQ(BuildingPlacer::snap_xz({5.3f, 1.0f, -6.9f}, 0.0), eng::Vec3(5.3f, 1.0f, -6.9f));
    EXPECT_EQ(BuildingPlacer::snap_xz({0.74f, 2.0f, 0.26f}, 0.5), eng::Vec3(0.5f, 2.0f, 0.5f));
    struct Turn {
        float in, out;
    };
    // Angles go to the nearest quarter turn and are brought into the range from 0 up to, but not
    // including, a full turn: -1.6 becomes -PI/2 and so 3 PI/2, while 6.2 rounds to a full turn
    // and so to 0.
    for (Turn t : {Turn{1.4f, PI / 2}, Turn{-0.2f, 0.0f}, Turn{3.1f, PI}, Turn{-1.6f, 3 * PI / 2}, Turn{6.2f, 0.0f}})
        EXPECT_NEAR(BuildingPlacer::snap_rot(t.in), t.out, 1e-5) << t.in;
    tv::BuildingData d;
    d.footprint = {4.0, 2.0};
    // A quarter turn swaps the two halves, and a half turn brings them back.
    EXPECT_EQ(BuildingPlacer::half_extents(d, 0.0f), eng::Vec2(2.0f, 1.0f));
    EXPECT_EQ(BuildingPlacer::half_extents(d, PI / 2), eng::Vec2(1.0f, 2.0f));
    EXPECT_EQ(BuildingPlacer::half_extents(d, PI), eng::Vec2(2.0f, 1.0f));
}

// One classic-building spot per row: what stands around it and the reason expected.
TEST(PlacerChecks, ClassicBuildingReasonsInTheirOrder) {
    // The rows come mostly in pairs on either side of a limit, such as a slope of 0.3 refused and
    // 0.2 accepted, or a laboratory 7.0 m away refused and 7.8 m accepted. The last row breaks two
    // rules at once and fixes their order: the claim is reported before the missing resources.
    struct Case {
        const char* what;
        std::function<void(tvtest::PlacerWorld&)> arrange;
        eng::Vec3 at;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"flat open ground", [](auto&) {}, {0, 0, 0}, ""},
        {"too poor", [](auto& w) { w.inv->reset(); }, {0, 0, 0}, "Il manque : "},
        {"steep", [](auto& w) { w.host.ground = [](float x, float) { return x * 0.3f; }; }, {0, 0, 0},
         "Terrain trop pentu"},
        {"gentle slope", [](auto& w) { w.host.ground = [](float x, float) { return x * 0.2f; }; }, {0, 0, 0}, ""},
        {"under the lake level", [](auto&) {}, {0, -3.0f, 0}, "Impossible dans la saumure"},
        {"just above it", [](auto&) {}, {0, -2.8f, 0}, ""},
        {"near a classic building", [](auto& w) { w.gm->add_building("laboratoire", {7.0f, 0, 0}, 0); }, {0, 0, 0},
         "Trop proche d'un autre bâtiment"},
        {"2.2 radii from it", [](auto& w) { w.gm->add_building("laboratoire", {7.8f, 0, 0}, 0); }, {0, 0, 0}, ""},
        {"near a building of another planet",
         [](auto& w) {
             // At 2 m this laboratory would refuse the spot if it stood on the local planet.
             // Moving its entry to planet 5 afterwards must take it out of the check.
             w.gm->add_building("laboratoire", {2.0f, 0, 0}, 0);
             w.gm->buildings.back()["planet"] = 5;
         },
         {0, 0, 0}, ""},
        {"near a modular piece", [](auto& w) { w.gm->add_building("mod_couloir", {6.0f, 0, 0}, 0); }, {0, 0, 0},
         "Trop proche d'un autre bâtiment"},
        {"beyond the two radii", [](auto& w) { w.gm->add_building("mod_couloir", {6.6f, 0, 0}, 0); }, {0, 0, 0}, ""},
        {"player on the spot", [](auto& w) { w.host.player = eng::Vec3(1.0f, 0, 0); }, {0, 0, 0},
         "Reculez : vous êtes sur l'emplacement"},
        {"player a metre beyond the radius", [](auto& w) { w.host.player = eng::Vec3(4.5f, 0, 0); }, {0, 0, 0}, ""},
        {"outside the own claim", claim_home, {0, 0, 0}, "Construction réservée à votre zone : Base test"},
        {"inside the own claim", claim_home, {352.0f, 0, 352.0f}, ""},
        {"outside the claim, too poor as well", [](auto& w) { claim_home(w); w.inv->reset(); }, {0, 0, 0},
         "Construction réservée à votre zone"},
    };
    for (const Case& c : cases) {
        tvtest::PlacerWorld w;
        w.rich();
        w.select("laboratoire");
        // Runs after rich and select, because some rows undo them: the poor ones empty the bag
        // that rich has just filled.
        c.arrange(w);
        const std::string got = w.placer->check(c.at);
        // Compares only the start of the text, since some reasons go on with details such as the
        // list of missing items.
        EXPECT_EQ(got.rfind(c.reason, 0), 0u) << c.what << ": " << got;
        // An empty prefix matches any text, so rows that expect no refusal need this exact
        // comparison.
        if (std::string(c.reason).empty()) EXPECT_EQ(got, "") << c.what;
    }
}

TEST(PlacerChecks, ModularPiecesSnapLevelAndOverlapOnlyAcrossLayers) {
    // Pieces collide only within their own layer, so a crate may stand inside a corridor but not
    // in another crate. Touching edges do not count as overlap: two 4 m corridors need 2 + 2 = 4 m
    // between centres, so 4 passes and 2 fails. The level rule binds corridors, not furniture, and
    // a player on the spot does not stop a module as it stops a laboratory.
    struct Case {
        const char* what;
        const char* placed;  // already standing at (0, 0, 0), rotation 0; "" for none
        const char* piece;
        eng::Vec3 at;
        float rot;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"same layer, same spot", "mod_couloir", "mod_couloir", {0, 0, 0}, 0, "Emplacement occupé"},
        {"same layer, next cell", "mod_couloir", "mod_couloir", {4, 0, 0}, 0, ""},
        {"same layer, half overlapping", "mod_couloir", "mod_couloir", {2, 0, 0}, 0, "Emplacement occupé"},
        {"furniture inside a corridor", "mod_couloir", "mod_caisse", {0.5f, 0, 0.5f}, 0, ""},
        {"furniture on furniture", "mod_caisse", "mod_caisse", {0.5f, 0, 0}, 0, "Emplacement occupé"},
        {"beside a laboratory", "laboratoire", "mod_couloir", {4, 0, 0}, 0, "Trop proche d'un autre bâtiment"},
        {"under the lake", "", "mod_caisse", {0, -3.0f, 0}, 0, "Impossible dans la saumure"},
        {"floor far above the ground", "", "mod_couloir", {0, 2.0f, 0}, 0, "Trop loin du niveau du terrain"},
        {"furniture far above the ground", "", "mod_caisse", {0, 2.0f, 0}, 0, ""},
        {"player standing on the spot", "", "mod_couloir", {50, 0, 50}, 0, ""},
    };
    for (const Case& c : cases) {
        tvtest::PlacerWorld w;
        w.rich();
        // An empty string starts with the null character, so rows with nothing standing there skip
        // this.
        if (*c.placed) w.gm->add_building(c.placed, {0, 0, 0}, 0);
        w.select(c.piece);
        EXPECT_EQ(w.placer->check(c.at, c.rot), c.reason) << c.what;
    }
}

TEST(PlacerChecks, APieceTurnedAQuarterSwapsItsFootprint) {
    tvtest::PlacerWorld w;
    w.rich();
    tv::BuildingData slab = w.building("mod_couloir");
    // A long, narrow footprint makes the turn visible, which the packaged square one could not.
    // Its halves are 4 and 1 along x and z, and 1 and 4 once turned.
    slab.footprint = {8.0, 2.0};
    slab.id = "mod_couloir";
    w.gm->add_building("mod_couloir", {0, 0, 0}, PI / 2);  // the packaged 4 × 4 standing there
    // Set directly, without start, so that check measures the altered copy while the piece already
    // standing keeps its packaged footprint.
    w.placer->data = slab;
    EXPECT_EQ(w.placer->check({5.5f, 0, 0}, 0.0f), "Emplacement occupé");  // 4 + 2 reaches past 5.5
    EXPECT_EQ(w.placer->check({5.5f, 0, 0}, PI / 2), "");                  // 1 + 2 does not
}

TEST(PlacerPlacing, CorridorsSnapToTheGridAndShareOneFloor) {
    tvtest::PlacerWorld w;
    w.rich();
    // The ground rises by 5 cm per metre. The snapped x values 0, 4 and 8 lie on ground at 0, 0.2
    // and 0.4 m, so pieces that each took their own ground height would not line up.
    w.host.ground = [](float x, float) { return 0.05f * x; };
    struct Step {
        const char* type;
        eng::Vec3 at;
        float rot, want_rot;
    };
    const std::vector<Step> steps = {{"mod_couloir", {0.7f, 0, -0.6f}, 1.4f, PI / 2},
                                     {"mod_couloir_angle", {4.7f, 0, -0.6f}, 0.0f, 0.0f},
                                     {"mod_couloir_t", {8.7f, 0, -0.6f}, 3.1f, PI}};
    for (const Step& s : steps) {
        // Needed for every piece, because a successful placement switches the placer off.
        w.placer->start(w.building(s.type));
        ASSERT_TRUE(w.placer->active) << s.type;
        ASSERT_TRUE(w.placer->place_at(s.at, s.rot)) << s.type << ": " << w.placer->check(s.at);
    }
    // Stops the test here if an entry is missing, since the loop below reads the list by index.
    ASSERT_EQ(w.gm->buildings.size(), 3u);
    float floor = 0.0f;
    for (size_t i = 0; i < steps.size(); ++i) {
        const eng::Variant& e = w.gm->buildings[i];
        eng::Vec3 p;
        eng::variant_to_vec3(eng::get_list(e, "pos"), p);
        // The remainder is 0 only on the 4 m grid: the raw x values 0.7, 4.7 and 8.7 must have
        // been stored as 0, 4 and 8.
        EXPECT_FLOAT_EQ(std::fmod(std::fabs(p.x), 4.0f), 0.0f) << i;
        EXPECT_FLOAT_EQ(std::fmod(std::fabs(p.z), 4.0f), 0.0f) << i;
        EXPECT_NEAR(eng::get_number(e, "rot"), steps[i].want_rot, 1e-5) << i;
        if (i == 0) floor = p.y;
        EXPECT_FLOAT_EQ(p.y, floor) << "pieces within 8 m share the first one's level";
    }
    EXPECT_EQ(w.host.spawned, 3);
}

TEST(PlacerPlacing, StartRefusalsLeavePlacementOff) {
    tvtest::PlacerWorld w;
    // The bag has not been filled yet, so the cost alone refuses the start.
    w.placer->start(w.building("laboratoire"));
    EXPECT_FALSE(w.placer->active);
    // An assertion that ends the test, because back() on an empty list is undefined.
    ASSERT_FALSE(w.toasts.empty());
    EXPECT_EQ(w.toasts.back().text.rfind("Ressources insuffisantes : il manque ", 0), 0u) << w.toasts.back().text;
    EXPECT_EQ(w.toasts.back().kind, "warning");

    // With the cost now covered, the required item is the one thing left to refuse the start.
    w.rich();
    tv::BuildingData locked = w.building("laboratoire");
    locked.requires_item = "fougere_doree";
    w.placer->start(locked);
    EXPECT_FALSE(w.placer->active);
    EXPECT_EQ(w.toasts.back().text.rfind("Nécessite : ", 0), 0u) << w.toasts.back().text;
}

TEST(PlacerPlacing, ASuccessfulPlacementPaysExactlyOnceAndEnds) {
    tvtest::PlacerWorld w;
    w.rich();
    std::vector<bool> ended;
    int started = 0;
    // Connected before start, so that the very first signal is counted. The bool of
    // placement_ended tells a placed building from a cancelled one.
    w.placer->placement_started.connect([&] { ++started; });
    w.placer->placement_ended.connect([&](bool placed) { ended.push_back(placed); });
    // Only the difference is compared later, so the test does not depend on how much rich hands
    // out.
    const int64_t quartz = w.inv->count("quartz");
    w.placer->start(w.building("laboratoire"));
    ASSERT_TRUE(w.placer->active);
    ASSERT_NE(w.placer->ghost(), nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(w.placer->place_at({0, 0, 0}, 0.0f));
    EXPECT_EQ(w.inv->count("quartz"), quartz - 6);
    EXPECT_EQ(w.gm->buildings.size(), 1u);
    EXPECT_EQ(eng::get_string(w.gm->buildings[0], "type"), "laboratoire");
    EXPECT_EQ(w.host.spawned, 1);
    EXPECT_FALSE(w.placer->active);
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_EQ(w.toasts.back().text, "Laboratoire construit !");

    // A refused spot costs nothing and keeps placement on.
    w.placer->start(w.building("laboratoire"));
    // One metre from the laboratory just built, so the distance rule refuses it. The quartz count
    // must still be down by 6 in all, not 12.
    EXPECT_FALSE(w.placer->place_at({1, 0, 0}, 0.0f));
    EXPECT_EQ(w.toasts.back().text, "Placement impossible : Trop proche d'un autre bâtiment");
    EXPECT_EQ(w.inv->count("quartz"), quartz - 6);
    EXPECT_TRUE(w.placer->active);
    // Cancelling sends the end signal as well, this time with false.
    w.placer->cancel();
    EXPECT_EQ(ended, (std::vector<bool>{true, false}));
}

TEST(PlacerPlacing, PlacingWithNothingChosenDoesNothingAndSaysSo) {
    tvtest::PlacerWorld w;
    w.rich();
    // Neither start nor select has run, so there is no building to place. Both calls must return
    // false rather than build something.
    EXPECT_FALSE(w.placer->place_at({0, 0, 0}, 0.0f));
    EXPECT_FALSE(w.placer->confirm());
    EXPECT_TRUE(w.gm->buildings.empty());
    ASSERT_FALSE(w.toasts.empty());
    EXPECT_EQ(w.toasts.back().text, "Placement impossible : aucun bâtiment choisi");
}

TEST(PlacerPlacing, TheBagChangingMeanwhileIsCaughtAtConfirmation) {
    tvtest::PlacerWorld w;
    w.rich();
    w.placer->start(w.building("laboratoire"));
    // The cost was covered at start and is gone now, so placing has to check it again instead of
    // relying on the earlier answer.
    w.inv->reset();
    EXPECT_FALSE(w.placer->place_at({0, 0, 0}, 0.0f));
    EXPECT_EQ(w.toasts.back().text.rfind("Placement impossible : Il manque : ", 0), 0u) << w.toasts.back().text;
}

// In a shared world of a dedicated server the server builds: the cost is paid with the request,
// and given back at once when the request cannot leave.
TEST(PlacerPlacing, SharedWorldPlacementNeverLosesTheCost) {
    // The two rows differ only in whether the request leaves. If it does, six quartz are spent; if
    // not, the count ends where it began. In both, the local list and the scene stay untouched.
    struct Case {
        bool server_reached;
        int64_t quartz_spent;
        const char* toast;
    };
    for (Case c : {Case{true, 6, "Laboratoire : envoyé au serveur…"},
                   Case{false, 0, "Placement impossible : le serveur ne répond pas"}}) {
        tvtest::PlacerWorld w;
        w.rich();
        w.gm->shared_world = true;
        int requests = 0;
        // Takes the place of the network: it counts the calls and answers with the row's result,
        // which place_at must pass on as its own.
        BuildingPlacer::request_build = [&](const std::string& type, const eng::Vec3&, float) {
            ++requests;
            EXPECT_EQ(type, "laboratoire");
            return c.server_reached;
        };
        const int64_t quartz = w.inv->count("quartz");
        w.placer->start(w.building("laboratoire"));
        EXPECT_EQ(w.placer->place_at({0, 0, 0}, 0.0f), c.server_reached);
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(w.inv->count("quartz"), quartz - c.quartz_spent);
        EXPECT_TRUE(w.gm->buildings.empty()) << "the server adds the entry";
        EXPECT_EQ(w.host.spawned, 0);
        EXPECT_EQ(w.toasts.back().text, c.toast);
        // The hook is static and refers to locals of this pass, so it must be cleared before they
        // go. The checks above are all of the kind that carries on after a failure, so this line
        // is still reached.
        BuildingPlacer::request_build = nullptr;
    }
}

TEST(PlacerPreview, GhostFollowsTheMouseOrStandsInFrontAndTakesItsColour) {
    tvtest::PlacerWorld w;
    w.rich();
    w.placer->start(w.building("laboratoire"));
    w.host.mouse = eng::Vec3(60.0f, 0.0f, 50.0f);
    // preview_position follows the mouse as soon as it moves, without a frame in between.
    EXPECT_EQ(w.placer->preview_position(), eng::Vec3(60.0f, 0.0f, 50.0f));
    w.host.mouse = eng::Vec3(80.0f, 0.0f, 50.0f);  // beyond 25 m: in front of the player instead
    // The fallback point lies 6 m in front of the player along z and ignores the mouse entirely.
    EXPECT_EQ(w.placer->preview_position(), eng::Vec3(50.0f, 0.0f, 56.0f));
    // The verdict and the ghost's colour are read after a frame has run, unlike the position
    // above.
    w.tree.advance(1.0 / 60.0);
    EXPECT_TRUE(w.placer->valid);
    EXPECT_EQ(w.placer->ghost_material()->albedo, BuildingPlacer::VALID_COLOR);
    // Stands 4 m from the ghost at z = 56, well inside the distance a laboratory needs, so the
    // next frame turns the verdict.
    w.gm->add_building("laboratoire", {50.0f, 0.0f, 60.0f}, 0);
    w.tree.advance(1.0 / 60.0);
    EXPECT_FALSE(w.placer->valid);
    EXPECT_EQ(w.placer->reason, "Trop proche d'un autre bâtiment");
    EXPECT_EQ(w.placer->ghost_material()->albedo, BuildingPlacer::REFUSED_COLOR);
}

TEST(PlacerPreview, RotationStepsByFamilyAndIsKept) {
    tvtest::PlacerWorld w;
    w.rich();
    w.placer->start(w.building("laboratoire"));
    // Classic buildings turn by PI/4 a step. Nine steps make 9 PI/4, which wraps past the full
    // turn to PI/4.
    for (int i = 0; i < 9; ++i) w.placer->rotate_ghost();
    EXPECT_NEAR(w.placer->rotation(), PI / 4, 1e-5);
    w.placer->start(w.building("mod_couloir"));
    EXPECT_NEAR(w.placer->rotation(), PI / 4, 1e-5) << "kept from one placement to the next";
    w.placer->rotate_ghost();
    // A module turns by a quarter at a time, starting from the kept angle: PI/4 + PI/2 = 3 PI/4.
    EXPECT_NEAR(w.placer->rotation(), 3 * PI / 4, 1e-5);
}

}  // namespace
