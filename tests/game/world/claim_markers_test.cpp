// The land-claim markers in a real planet scene: perimeter, posts, tint and label of each claim,
// the tower of the own claim and its call of the ship, and a picture at dusk (test-output/looks/).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/decal.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/player/character_manager.h"
#include "game/world/base_tower.h"
#include "game/world/claim_markers.h"
#include "game/world/day_night.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using eng::Variant;
using tv::CharacterManager;
using tv::ClaimMarkers;

// Gives a claim on planet 0, the one the scene shows, with no tower data of its own.
Variant claim_at(int64_t id, int64_t cx, int64_t cz, int64_t size, const std::string& name) {
    return {{"id", id}, {"planet_id", 0}, {"chunk_x", cx}, {"chunk_z", cz}, {"size", size}, {"name", name},
            {"tower", nullptr}};
}

// The character service on the tree first, then the planet scene built as the game builds it.
struct ClaimedScene {
    // Characters and claims are filled in before the planet scene is set, because the markers are
    // built along with it. A null own_claim leaves the service without the test character, and so
    // without an own claim.
    explicit ClaimedScene(const Variant& own_claim, const Variant& others = Variant::array()) {
        cm = services.tree.root()->add_new_child<CharacterManager>();
        cm->start({"--tv-test"});
        if (!own_claim.is_null()) {
            cm->characters = Variant::array({{{"id", -1}, {"name", "Testeur"}, {"local", true}, {"claim", own_claim}}});
            cm->active_id = -1;
        }
        cm->planet_claims["0"] = others;
        world = static_cast<tv::World*>(services.tree.set_current_scene(std::make_unique<tv::World>()));
        markers = world->claim_markers.get();
    }
    // Takes the scene down while the services and the character service are still alive; the
    // members are destroyed only after this body.
    ~ClaimedScene() { services.tree.set_current_scene(nullptr); }
    // Null when the claim has no marker, which several tests rely on.
    eng::Node* marker(const std::string& id) { return markers->find_child("Claim_" + id); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) services.tree.advance(1.0 / 60.0);
    }

    tvtest::ExplorationWorld services;
    CharacterManager* cm = nullptr;
    tv::World* world = nullptr;
    ClaimMarkers* markers = nullptr;
};

// Despite the name, only claim 2 is hostile; claim 3 is a neutral neighbour, so that both tints of
// foreign claims are covered.
const Variant HOSTILE = Variant::array(
    {{{"id", 2}, {"planet_id", 0}, {"chunk_x", -2}, {"chunk_z", 0}, {"size", 1}, {"name", "Comptoir des Brumes"},
      {"owner", "sylvane"}, {"hostile", true}},
     {{"id", 3}, {"planet_id", 0}, {"chunk_x", 3}, {"chunk_z", 3}, {"size", 1}, {"name", "[b]Halte[/b]"},
      {"owner", "oren"}, {"hostile", false}}});

TEST(ClaimMarkers, OneMarkerPerClaimWithItsParts) {
    ClaimedScene s(claim_at(-1, 5, 5, 3, "Base test"), HOSTILE);
    ASSERT_NE(s.markers, nullptr);
    EXPECT_EQ(s.markers->name(), "ClaimMarkers");
    struct Case {
        std::string id;
        size_t vertices;
        std::string label;
        float green;  // of the ground tint
        bool own;
    };
    // Each chunk of side length has 16 segments, and one more point closes the line: size 3 gives
    // 4 x 48 + 1 = 193 points, size 1 gives 65. The label joins the claim's name and its owner,
    // which for the own claim is the character's name. Green is 1.0 for the own claim, 0.2 for a
    // hostile one and 0.6 for a neutral one.
    const Case cases[] = {
        {"-1", 4 * 48 + 1, "Base test — Testeur", 1.0f, true},
        {"2", 4 * 16 + 1, "Comptoir des Brumes — sylvane", 0.2f, false},
        {"3", 4 * 16 + 1, "[b]Halte[/b] — oren", 0.6f, false},  // shown as it is, never as markup
    };
    for (const Case& c : cases) {
        eng::Node* holder = s.marker(c.id);
        ASSERT_NE(holder, nullptr) << c.id;
        auto* perimeter = dynamic_cast<eng::MeshInstance3D*>(holder->find_child("Perimeter"));
        ASSERT_NE(perimeter, nullptr);
        EXPECT_EQ(perimeter->mesh->surfaces()[0].positions.size(), c.vertices) << c.id;
        EXPECT_EQ(perimeter->mesh->surfaces()[0].primitive, eng::PrimitiveType::LineStrip);
        int posts = 0;
        // Counts the posts found by name, Corner0 to Corner3, so a missing one shows up as a lower
        // total.
        for (int i = 0; i < 4; ++i) posts += holder->find_child("Corner" + std::to_string(i)) ? 1 : 0;
        EXPECT_EQ(posts, 4);
        auto* label = dynamic_cast<eng::Label3D*>(holder->find_child("Label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.label);
        auto* decal = dynamic_cast<eng::Decal*>(holder->find_child("Sol"));
        ASSERT_NE(decal, nullptr);
        EXPECT_FLOAT_EQ(decal->modulate.y, c.green) << c.id;
        EXPECT_EQ(holder->get_meta("own", false), c.own);
    }
    // The perimeter follows the ground, half a metre above it.
    auto* perimeter = dynamic_cast<eng::MeshInstance3D*>(s.marker("-1")->find_child("Perimeter"));
    // Every point is compared with the ground under itself, so a flat outline at one height would
    // fail on uneven ground.
    for (const eng::Vec3& p : perimeter->mesh->surfaces()[0].positions)
        EXPECT_NEAR(p.y, s.world->height_at(p.x, p.z) + 0.5f, 1e-3);
    ASSERT_NE(s.markers->tower.get(), nullptr);
    eng::Vec3 at = s.markers->tower->global_position();
    // The tower stands in the middle of the claim's own chunk: with chunks 64 wide, 5 x 64 + 32 =
    // 352. The size of 3 does not shift it.
    EXPECT_NEAR(at.x, 352.0f, 1e-3);
    EXPECT_NEAR(at.z, 352.0f, 1e-3);
}

TEST(ClaimMarkers, NoOwnClaimNoTower) {
    ClaimedScene s(Variant(), HOSTILE);
    EXPECT_EQ(s.markers->tower.get(), nullptr);
    EXPECT_NE(s.marker("2"), nullptr);
}

TEST(ClaimMarkers, AnOwnClaimOnAnotherPlanetIsNotShown) {
    // The id is that of the active character's claim, but planet 5 is not the planet of the scene,
    // so neither marker nor tower may appear.
    ClaimedScene s(Variant{{"id", -1}, {"planet_id", 5}, {"chunk_x", 0}, {"chunk_z", 0}});
    EXPECT_EQ(s.markers->tower.get(), nullptr);
    EXPECT_EQ(s.marker("-1"), nullptr);
}

TEST(ClaimMarkers, RebuildFollowsTheCharacterService) {
    ClaimedScene s(claim_at(-1, 5, 5, 3, "Base test"));
    ASSERT_NE(s.marker("-1"), nullptr);
    s.cm->characters = Variant::array();
    s.cm->select(0);  // changed: the markers are built again
    // The rebuilt markers are looked at after a frame, not straight after the signal.
    s.frames(1);
    EXPECT_EQ(s.marker("-1"), nullptr);
    EXPECT_EQ(s.markers->tower.get(), nullptr);
    s.cm->planet_claims["0"] = HOSTILE;
    // Writing to planet_claims tells nobody; the signal has to be emitted by hand for the markers
    // to follow.
    s.cm->claims_changed.emit();
    s.frames(1);
    EXPECT_NE(s.marker("2"), nullptr);
    // Exactly the two foreign claims are left, so nothing of the earlier build stays behind as a
    // child.
    EXPECT_EQ(s.markers->children().size(), 2u);
}

TEST(ClaimMarkers, GroundTintPulses) {
    ClaimedScene s(claim_at(-1, 0, 0, 3, "Base test"));
    // The start values lie outside the expected range on the wrong side, so the first sample
    // replaces both.
    float low = 1.0f, high = 0.0f;
    // 240 frames of 1/60 s make four seconds, long enough for the alpha to reach both ends of its
    // swing, 0.08 and 0.22.
    for (int i = 0; i < 240; ++i) {
        s.frames(1);
        float a = s.markers->decals()[0]->modulate.w;
        low = std::min(low, a);
        high = std::max(high, a);
    }
    EXPECT_NEAR(low, 0.08f, 0.01f);
    EXPECT_NEAR(high, 0.22f, 0.01f);
}

TEST(BaseTower, HintAndShipCallNearTheTower) {
    ClaimedScene s(claim_at(-1, 0, 0, 3, "Base test"));
    tv::BaseTower* tower = s.markers->tower.get();
    ASSERT_NE(tower, nullptr);
    auto* ship = s.world->add_new_child<eng::Node3D>("Ship");
    // An unusual angle, so that the check below can tell whether calling the ship also turned it;
    // only its position may change.
    ship->set_rotation({0.0f, 0.6f, 0.0f});
    s.world->ship = ship;
    const eng::Vec3 base = tower->global_position();
    struct Case {
        float distance;
        bool hint, ship_moves;
    };
    // The two distances lie on either side of the tower's reach: at 6 there is no offer, at 4
    // there is one.
    const Case cases[] = {{6.0f, false, false}, {4.0f, true, true}};
    for (const Case& c : cases) {
        // The ship goes back to its far place for each case, otherwise an earlier call could pass
        // for a new one.
        ship->set_position({-40.0f, 0.0f, -40.0f});
        s.world->player->set_global_position(base + eng::Vec3(0.0f, 0.0f, c.distance));
        s.world->player->velocity = eng::Vec3(0.0f);
        s.frames(1);
        // The player can move during the first frame, so it is put back before the frame whose
        // result is checked.
        s.world->player->set_global_position(base + eng::Vec3(0.0f, 0.0f, c.distance));
        s.frames(1);
        EXPECT_EQ(tower->hint()->visible(), c.hint) << c.distance;
        // The HUD's "interact" calls the ship while the tower is offered (tests/game/ui/hud_tower_test.cpp).
        EXPECT_EQ(tower->offered(), c.hint) << c.distance;
        if (tower->offered()) tower->call_ship();
        eng::Vec3 p = ship->global_position();
        // A called ship lands 7 units from the tower along x, at the same z. Height is left out of
        // the check.
        const bool moved = std::abs(p.x - (base.x + 7.0f)) < 1e-3 && std::abs(p.z - base.z) < 1e-3;
        EXPECT_EQ(moved, c.ship_moves) << c.distance;
        EXPECT_NEAR(ship->rotation().y, 0.6f, 1e-4);
    }
    int arrivals = 0;
    // Adds 1 for each toast that matches in both text and kind.
    for (const auto& t : s.services.toasts) arrivals += t.text == tv::BaseTower::ARRIVAL_TOAST && t.kind == "info";
    EXPECT_GE(arrivals, 1);
    EXPECT_EQ(tower->hint()->text, "Appeler mon vaisseau  [F]");
}

TEST(ClaimPictures, ClaimAtDusk) {
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    eng::App app(options);
    ASSERT_TRUE(app.init());
    // A one-chunk base beside a hostile one, so that both fit in the frame.
    Variant neighbours = HOSTILE;
    // Moves the hostile claim from chunk -2 to chunk -1, directly beside the own claim in chunk 0.
    neighbours[0]["chunk_x"] = -1;
    ClaimedScene s(claim_at(-1, 0, 0, 1, "Base des Lueurs"), neighbours);
    auto* dn = s.world->day_night.get();
    dn->time = 0.455;
    // Forced, because apply() may otherwise skip a change in daylight that it finds too small. The
    // time 0.455 reads as 16:55 on the game clock.
    dn->apply(true);
    auto* camera = s.world->add_new_child<eng::Camera3D>();
    camera->fov = 60;
    const eng::Vec3 tower = s.markers->tower->global_position();
    camera->set_position(tower + eng::Vec3(48.0f, 26.0f, -62.0f));
    camera->look_at(tower + eng::Vec3(-22.0f, 0.0f, 6.0f));
    camera->make_current();
    // Twenty frames of 1/30 s let the scene run before the capture. They move the clock by only
    // about 0.0014 of a day, so the light stays close to the time set above.
    for (int f = 0; f < 20; ++f) app.step_frame(s.services.tree, 1.0 / 30.0);
    eng::Image img = app.capture_frame();
    ASSERT_EQ(img.width(), 1280);
    ASSERT_EQ(img.height(), 720);
    // Only the size and the saving are checked; how the picture looks is left to the eye.
    EXPECT_TRUE(img.save_png(tvtest::output_dir("looks") + "/claim_dusk.png"));
}

}  // namespace
