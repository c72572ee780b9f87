// The parked ship on a real planet scene: the catalogue, where the scene puts it, the model
// standing 0.45 m up on its legs and scaled to its length or its width cap, a rebuild only for a
// new ship number, a broken model file giving the primitive hull, the lift and the descent with
// the flame, the boarding prompt and the boarding after a journey.
#include "game/ship/ship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/player/appearance_manager.h"
#include "game/player/ship_catalogue.h"
#include "game/ship/engine_flame.h"
#include "game/ship/ship_scenes.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using tv::AccessKey;
using tv::Ship;

// Scene setup shared by the tests: the appearance manager is in place with the default ship before
// the world builds its parked ship, so a fresh ParkedShip already has a hull to inspect.
class ParkedShip : public tvtest::PlanetScene {
public:
    // The before hook runs last in the setup, so it can override the default look or set game
    // state that the scene reads while it is being built.
    explicit ParkedShip(std::function<void(tvtest::PlanetScene&)> before = {})
        : tvtest::PlanetScene({"--tv-fresh"}, [before](tvtest::PlanetScene& s) {
              tv::register_ship_scenes();
              auto* am = s.tree.root()->add_new_child<tv::AppearanceManager>();
              am->start({"--tv-fresh"});
              am->ship = tv::AppearanceManager::DEFAULT_SHIP;
              if (before) before(s);
          }) {}
    Ship& ship() { return *Ship::parked(world); }
    tv::AppearanceManager& looks() { return *tv::AppearanceManager::get(); }
    // Finds the loaded model by its "norm" metadata among the body's direct children. Null is a
    // meaningful answer: the primitive hull carries no such node, and the broken-file test relies
    // on that.
    eng::Node3D* pivot() {
        for (eng::Node* c : ship().body()->children())
            if (c->has_meta("norm")) return dynamic_cast<eng::Node3D*>(c);
        return nullptr;
    }
    // The model's box in the ship's own frame.
    eng::Aabb model_box() { return Ship::model_aabb(*pivot(), ship().body()->transform()); }
};

TEST(ShipCatalogue, NamesPathsAndTheFallbackModel) {
    ParkedShip s;
    EXPECT_EQ(tv::ShipCatalogue::NAMES().size(), 35u);
    EXPECT_EQ(Ship::ship_name(16), "Transport");
    EXPECT_EQ(Ship::ship_name(35), "Horizon");
    // Ship numbers run from 1 to 35; 0 and 36 sit just outside and get a generic name built from
    // the number.
    EXPECT_EQ(Ship::ship_name(0), "Vaisseau 0");
    EXPECT_EQ(Ship::ship_name(36), "Vaisseau 36");
    EXPECT_EQ(Ship::model_path(3), "assets/ships/ship_3.glb");
    EXPECT_EQ(Ship::model_path(999), Ship::MODEL_PATH);
    // Each number in the catalogue needs both a model and a thumbnail on disk. The bound repeats
    // the 35 checked above, so the two change together.
    for (int n = 1; n <= 35; ++n) {
        EXPECT_TRUE(eng::fs::exists(eng::fs::res_path(eng::format("assets/ships/ship_%d.glb", n)))) << n;
        EXPECT_TRUE(eng::fs::exists(eng::fs::res_path(eng::format("assets/ships/thumbs/%d.png", n)))) << n;
    }
}

TEST(ParkedShip, StandsAtTheDefaultSpotTurnedAndBuiltOnItsLegs) {
    ParkedShip s;
    Ship& ship = s.ship();
    EXPECT_EQ(ship.name(), "Ship");
    EXPECT_TRUE(ship.is_in_group("ship"));
    const eng::Vec3 at = ship.global_position();
    EXPECT_NEAR(at.x, 10.0f, 1e-4);
    EXPECT_NEAR(at.z, -12.0f, 1e-4);
    EXPECT_NEAR(at.y, s.world->height_at(10.0f, -12.0f), 1e-3);
    EXPECT_NEAR(ship.rotation().y, 0.6f, 1e-5);
    EXPECT_EQ(ship.built_ship(), 16);

    ASSERT_NE(s.pivot(), nullptr);
    const eng::Aabb box = s.model_box();
    EXPECT_NEAR(box.position.y, 0.45f, 0.01f);
    // An upper bound, not an equality, because the width cap can leave a model shorter than the
    // full length.
    EXPECT_LE(box.size.z, 6.6f);
    EXPECT_NEAR(std::fabs(box.center().x), 0.0f, 1e-3);
    // Flame at the model's tail, hidden, at power 0; collider and light on the ship node itself.
    tv::EngineFlame* flame = ship.flame();
    ASSERT_NE(flame, nullptr);
    EXPECT_FALSE(flame->visible());
    EXPECT_FLOAT_EQ(flame->power, 0.0f);
    // The tail lies towards negative z: half of the 6.6 m length puts the flame at -3.3.
    EXPECT_EQ(flame->position(), eng::Vec3(0.0f, 1.6f, -3.3f));
    EXPECT_NE(ship.find_child_of_type<eng::StaticBody3D>(false), nullptr);
    EXPECT_NE(ship.find_child_of_type<eng::OmniLight3D>(false), nullptr);
}

TEST(ParkedShip, AModelWiderThanItsShareIsCappedAtNineMetres) {
    ParkedShip s([](tvtest::PlanetScene&) {});
    s.looks().set_ship(7);  // a flying wing
    ASSERT_NE(s.pivot(), nullptr);
    const eng::Aabb box = s.model_box();
    // Width exactly on the cap with the length under 6.5 m shows that the width, not the length,
    // decided the scale.
    EXPECT_NEAR(box.size.x, 9.0f, 0.01f);
    EXPECT_LT(box.size.z, 6.5f);
}

TEST(ParkedShip, RebuildsForANewShipNumberOnly) {
    ParkedShip s;
    Ship& ship = s.ship();
    eng::Node3D* first = s.pivot();
    // Neither a suit colour nor a bare changed signal alters the ship number, so the very same
    // pivot node must still be there.
    s.looks().set_option("suit", "#ffffff");
    s.looks().changed.emit();
    EXPECT_EQ(s.pivot(), first);
    EXPECT_EQ(ship.built_ship(), 16);

    // Raised by hand before the swap: a rebuild that replaced or reset the body would bring y back
    // from 3 to 0.
    const float lifted = 3.0f;
    ship.body()->set_position({0.0f, lifted, 0.0f});
    s.looks().set_ship(3);
    EXPECT_EQ(ship.built_ship(), 3);
    ASSERT_NE(s.pivot(), nullptr);
    // Only the address of first is compared; the rebuild may have freed that node, so it must not
    // be dereferenced from here on.
    EXPECT_NE(s.pivot(), first);
    EXPECT_TRUE(s.pivot()->has_meta("norm"));
    // The body itself stays, and with it its height; one collider, one light.
    EXPECT_FLOAT_EQ(ship.body()->position().y, lifted);
    // Two frames let any deferred removal of old nodes finish before the count.
    s.advance(2.0 / 60.0);
    int colliders = 0;
    // Counts over all direct children, since find_child_of_type returns a single node and would
    // hide a duplicate.
    for (eng::Node* c : ship.children()) colliders += dynamic_cast<eng::StaticBody3D*>(c) ? 1 : 0;
    EXPECT_EQ(colliders, 1);
}

TEST(ParkedShip, ABrokenModelFileGivesThePrimitiveHull) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string glb;
    eng::fs::read_text(eng::fs::res_path(Ship::MODEL_PATH), glb);
    // Guards the truncated case: if the real model could not be read, its half would be empty too
    // and repeat the next case.
    ASSERT_GT(glb.size(), 100u);
    for (const Case& c : {Case{"truncated", glb.substr(0, glb.size() / 2)}, Case{"empty", ""},
                          Case{"not a model", "{\"asset\": 12"}}) {
        const std::string overlay = tvtest::make_temp_dir("ship-patch");
        std::filesystem::create_directories(overlay + "/assets/ships");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the scene loads them.
        std::ofstream(overlay + "/assets/ships/ship_16.glb", std::ios::binary) << c.bytes;
        // Must come before the fixture, whose constructor loads ship 16; the overlay is needed no
        // longer than that.
        eng::fs::set_overlay_dir(overlay);
        ParkedShip s;
        eng::fs::set_overlay_dir("");
        EXPECT_EQ(s.pivot(), nullptr) << c.what;
        ASSERT_NE(s.ship().flame(), nullptr) << c.what;
        // The primitive hull has its own flame position, 0.55 m further forward than the model's
        // -3.3.
        EXPECT_EQ(s.ship().flame()->position(), eng::Vec3(0.0f, 1.6f, -2.75f)) << c.what;
        // Fuselage, canopy, two wings, four legs, the fin and the flame.
        EXPECT_EQ(s.ship().body()->child_count(), 10) << c.what;
    }
}

TEST(ParkedShip, TakeOffLiftsTheBodyWhileColliderAndLightStay) {
    ParkedShip s;
    Ship& ship = s.ship();
    auto* collider = ship.find_child_of_type<eng::StaticBody3D>(false);
    const float ground = collider->global_position().y;
    ship.take_off();
    EXPECT_TRUE(ship.flame()->visible());
    EXPECT_FLOAT_EQ(ship.flame()->power, 1.2f);
    // At constant speed the 40 m lift would be at about 20 m by now; the total of 1.65 s below is
    // enough to complete it.
    s.advance(0.8);
    EXPECT_LT(ship.body()->position().y, 20.0f);  // eased in: slow first
    s.advance(0.85);
    EXPECT_NEAR(ship.body()->position().y, 40.0f, 1e-3);
    EXPECT_FLOAT_EQ(collider->global_position().y, ground);

    ship.touch_down();
    // The flame burns through the descent and goes out only once the body is down, between 1.0 and
    // 1.25 s.
    s.advance(1.0);
    EXPECT_TRUE(ship.flame()->visible());
    s.advance(0.25);
    EXPECT_NEAR(ship.body()->position().y, 0.0f, 1e-3);
    EXPECT_FALSE(ship.flame()->visible());
}

TEST(ParkedShip, OffersBoardingWithinReach) {
    ParkedShip s;
    const eng::Vec3 at = s.ship().global_position();
    s.player().set_global_position(s.world->ground(at.x + 2.5f, at.z) + eng::Vec3(0, 1.0f, 0));
    s.advance(2.0 / 60.0);
    eng::Node3D* found = s.player().find_interactable();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(s.player().interaction_label(found), "Embarquer dans le vaisseau");
}

TEST(ParkedShip, AfterAJourneyThePlayerStandsAtTheRampAndIsBoardedNextFrame) {
    // Declared before the scene because the hook holds a reference to it.
    int boarded = 0;
    ParkedShip s([&boarded](tvtest::PlanetScene& p) {
        p.gm->board_on_arrival = true;
        tv::UpwardHooks::get().board_ship = [&boarded] { ++boarded; };
    });
    // Boarding waits for a HUD; stand one in.
    s.world->hud = s.world->add_new_child<eng::Node>("Hud");
    EXPECT_FALSE(s.gm->board_on_arrival);
    // Taken through the ship's transform because the ship is turned: with yaw 0.6 at (10, -12),
    // 6.4 m behind it is about (6.4, -17.3).
    const eng::Vec3 ramp = s.ship().global_transform().xform({0.0f, 0.0f, -6.4f});
    EXPECT_NEAR(s.player().global_position().x, ramp.x, 1e-3);
    EXPECT_NEAR(s.player().global_position().z, ramp.z, 1e-3);
    EXPECT_EQ(boarded, 0);
    s.advance(2.0 / 60.0);
    EXPECT_EQ(boarded, 1);
}

TEST(EngineFlame, PowerIsClampedAndShapesTheFlame) {
    eng::SceneTree tree;
    auto early = std::make_unique<tv::EngineFlame>(2.6f, 0.42f, 1);
    // Power is set while the flame is still outside the tree; the value is clamped and stored at
    // once, and the shape follows on entry.
    early->set_power(2.0f);
    EXPECT_FLOAT_EQ(early->power, 1.5f);
    auto* flame = static_cast<tv::EngineFlame*>(tree.root()->add_child(std::move(early)));
    // Applied once the pieces exist.
    EXPECT_NEAR(flame->scale().z, 0.35f + 1.6f * 1.5f, 1e-5);
    flame->set_power(-1.0f);
    EXPECT_FLOAT_EQ(flame->power, 0.0f);
    // Zero power still leaves a small flame shape, so hiding it is a matter of visibility, not of
    // scale.
    EXPECT_NEAR(flame->scale().x, 0.8f, 1e-5);
    EXPECT_NEAR(flame->scale().y, 0.8f, 1e-5);
    EXPECT_NEAR(flame->scale().z, 0.35f, 1e-5);
    const float expected[3] = {0.5f, 0.5f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        // get_if gives null when the parameter is not a float, which the assertion catches before
        // the read.
        const auto* energy = std::get_if<float>(AccessKey::_mats(*flame)[i]->get_shader_parameter("energy"));
        ASSERT_NE(energy, nullptr);
        EXPECT_NEAR(*energy, expected[i], 1e-5) << i;
    }
}

}  // namespace
