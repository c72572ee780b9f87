/*
 * Checks the life of a scannable object in a streamed world: harvesting and regrowth, the ping
 * marker, the model with its collider, and the movement of fauna. Objects are spawned from the
 * discovery catalogue under a node id, which keys their depleted state and seeds their look. Tests
 * call process() by hand with a chosen time step. Regrowth follows a replaceable wall clock
 * instead, so the two kinds of time advance separately.
 */
#include "game/diagnostics/access_key.h"
#include "game/scanner/scannable_object.h"

#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "tests/game/world/world_fixture.h"

namespace {

using tv::ScannableObject;

struct Scannables : ::testing::Test {
    tvtest::StreamingWorld w;
    double clock = 1.0e9;
    void SetUp() override {
        w.start();
        ScannableObject::unix_now = [this] { return clock; };
    }
    // unix_now is shared by all objects and SetUp's lambda holds this fixture's address. Putting
    // the system clock back keeps later tests from calling into a destroyed fixture.
    void TearDown() override {
        ScannableObject::unix_now = [] { return double(std::time(nullptr)); };
    }
    ScannableObject* spawn(const std::string& code, eng::Vec3 at = {3, 0, 4}, const std::string& id = "n001") {
        auto data = tv::DiscoveryManager::get()->local_data.at(code);
        return w.world->spawn(data, at, id, nullptr);
    }
};

TEST_F(Scannables, HarvestsSpendChargesThenDeplete) {
    ScannableObject* o = spawn("FLO-0001");  // yields 2 "fougere"
    o->regrow_seconds = 42;
    // Three charges of 2 fougères each make the 6 counted below. The last one stores the regrowth
    // time under the node id and shrinks the model.
    for (int expect : {2, 1, 0}) {
        EXPECT_EQ(o->harvest(), 2);
        EXPECT_EQ(o->charges, expect);
    }
    EXPECT_EQ(tv::InventoryManager::get()->count("fougere"), 6);
    EXPECT_EQ(w.services.gm->depleted["n001"].get<double>(), clock + 42);
    EXPECT_NEAR(o->model->scale().x, 0.35f, 1e-5f);
    EXPECT_EQ(o->harvest(), 0);
    EXPECT_FALSE(o->can_harvest());

    // 41 s is one second short of the 42 s regrowth. One more makes the clock equal to the stored
    // time, which already counts as due. The 0.1 s steps only give the object a chance to look at
    // the clock.
    clock += 41;
    o->process(0.1);
    EXPECT_EQ(o->charges, 0);
    clock += 1;
    o->process(0.1);
    EXPECT_EQ(o->charges, ScannableObject::MAX_CHARGES);
    EXPECT_FALSE(w.services.gm->depleted.contains("n001"));
    EXPECT_NEAR(o->model->scale().x, 1.0f, 1e-5f);
}

TEST_F(Scannables, NothingToHarvestWithoutAYield) {
    ScannableObject* o = spawn("ANO-0001");
    EXPECT_FALSE(o->can_harvest());
    // Without a yield the call returns 0 and must not spend a charge.
    EXPECT_EQ(o->harvest(), 0);
    EXPECT_EQ(o->charges, ScannableObject::MAX_CHARGES);
}

TEST_F(Scannables, ARestoredDepletedObjectShowsSmallAndComesBack) {
    auto data = tv::DiscoveryManager::get()->local_data.at("MIN-0001");
    auto obj = std::make_unique<ScannableObject>();
    // The saved state is set before the node enters the world, because the model's size is already
    // expected to reflect it right after add_child, before any process() call.
    obj->data = data;
    obj->node_id = "k0:0:0:r01";
    obj->charges = 0;
    obj->regrow_at = clock - 5;  // already past
    auto* o = static_cast<ScannableObject*>(w.world->add_child(std::move(obj)));
    EXPECT_NEAR(o->model->scale().x, 0.35f, 1e-5f);
    o->process(0.016);
    EXPECT_EQ(o->charges, 3);
    EXPECT_EQ(o->regrow_at, 0.0);
}

TEST_F(Scannables, PingTextAndColour) {
    auto* dm = tv::DiscoveryManager::get();
    // 0.379 must read 37%, so the percentage is cut, not rounded.
    dm->add_progress("MIN-0001", 0.379);
    dm->add_progress("FLO-0003", 1.0);
    dm->add_progress("MIN-0003", 1.0);
    struct Case { const char* code; std::string text; const char* color; };
    const Case cases[] = {
        {"MIN-0001", "◇ Signal  37%", "#2dd4e0"},
        {"FLO-0003", "◆ " + dm->local_data.at("FLO-0003")->display_name, "#2dd4e0"},
        {"MIN-0003", "◆ " + dm->local_data.at("MIN-0003")->display_name, "#b28cff"},
    };
    for (const Case& c : cases) {
        // The code doubles as the node id, which keeps the ids of the objects in this loop
        // distinct.
        ScannableObject* o = spawn(c.code, {0, 0, 0}, c.code);
        int pings = 0;
        o->pinged.connect([&] { ++pings; });
        o->ping();
        EXPECT_EQ(tv::AccessKey::_marker(*o)->text, c.text);
        EXPECT_EQ(tv::AccessKey::_marker(*o)->text_color, eng::Color::hex(c.color).to_vec4()) << c.code;
        EXPECT_TRUE(tv::AccessKey::_marker(*o)->visible());
        EXPECT_EQ(pings, 1);
        // At 5.5 s the marker is half transparent and at 6.1 s it is hidden, which fits a fade
        // over the last of 6 seconds.
        o->process(5.5);
        EXPECT_NEAR(tv::AccessKey::_marker(*o)->modulate.a, 0.5f, 1e-5f);
        o->process(0.6);
        EXPECT_FALSE(tv::AccessKey::_marker(*o)->visible());
    }
}

TEST_F(Scannables, ModelsCarryTheirColliderAndMarkerHeight) {
    struct Case { const char* code; float marker; };
    for (Case c : {Case{"STR-0001", 11.0f}, Case{"FAU-0002", 3.4f}, Case{"ANO-0001", 4.8f}, Case{"FAU-0003", 2.0f},
                   Case{"FLO-0001", 2.0f}}) {
        ScannableObject* o = spawn(c.code, {0, 0, 0}, c.code);
        EXPECT_EQ(o->marker_height(), c.marker) << c.code;
        EXPECT_EQ(tv::AccessKey::_marker(*o)->position().y, c.marker);
        EXPECT_TRUE(o->is_in_group("scannable"));
        // The model states through its "solid" metadata whether it blocks the way. A missing entry
        // reads as 0, and the body must exist exactly when the value is positive.
        double solid = o->model->get_meta("solid", 0.0).get<double>();
        EXPECT_EQ(o->find_child_of_type<eng::StaticBody3D>() != nullptr, solid > 0.0) << c.code;
        if (o->is_fauna()) {
            EXPECT_EQ(o->find_child_of_type<eng::OmniLight3D>(), nullptr);
        }
    }
}

TEST_F(Scannables, TheSameNodeIdBuildsTheSameObject) {
    // Data and position are the same for all three, so only the node id can make the third model's
    // basis differ.
    ScannableObject* a = spawn("MIN-0001", {0, 0, 0}, "k0:1:2:r03");
    ScannableObject* b = spawn("MIN-0001", {0, 0, 0}, "k0:1:2:r03");
    ScannableObject* c = spawn("MIN-0001", {0, 0, 0}, "k0:1:2:r04");
    EXPECT_EQ(a->model->transform().basis, b->model->transform().basis);
    EXPECT_NE(a->model->transform().basis, c->model->transform().basis);
}

TEST_F(Scannables, GlidersFleeThePlayerAndOtherwiseWander) {
    w.services.gm->world = eng::Ref<eng::Node>(w.world);
    struct Case { float distance; float speed; };
    for (Case c : {Case{5.0f, 4.0f}, Case{7.0f, 1.6f}}) {
        ScannableObject* o = spawn("FAU-0001", {100, w.world->terrain.height_at(100, 100), 100}, "glider");
        float ground = w.world->terrain.height_at(100 - c.distance, 100);
        // The player stands on the -x side, so fleeing means moving toward +x. At 5 m the glider
        // runs at 4 m/s, 0.4 m in a 0.1 s step; at 7 m it strolls at 1.6 m/s, 0.16 m.
        w.services.gm->local_player_state->position = {100 - c.distance, ground, 100};
        o->process(0.1);  // first frame draws the first target
        eng::Vec3 before = o->position();
        o->process(0.1);
        eng::Vec3 step = o->position() - before;
        // Only the horizontal part is measured, since following the ground also changes the
        // height.
        EXPECT_NEAR(glm::length(eng::Vec2(step.x, step.z)), c.speed * 0.1f, 1e-3f) << c.distance;
        if (c.distance < 6.0f) {
            EXPECT_GT(step.x, 0.0f);  // away from the player, along +x
        }
        EXPECT_NEAR(o->position().y, w.world->terrain.height_at(o->position().x, o->position().z), 0.04f);
    }
}

TEST_F(Scannables, CreaturesAndWorldlessScenesKeepFaunaStill) {
    w.services.gm->world = eng::Ref<eng::Node>(w.world);
    ScannableObject* driven = spawn("FAU-0002", {50, 0, 50}, "driven");
    // The flag stops the object's own wandering. Its position must stay exactly as set, with not
    // even the height adjusted to the terrain.
    driven->creature = true;
    driven->process(0.5);
    EXPECT_EQ(driven->position(), eng::Vec3(50, 0, 50));
    // The object still sits in a world node; what is absent is the game manager's reference to it.
    w.services.gm->world = eng::Ref<eng::Node>(nullptr);
    ScannableObject* alone = spawn("FAU-0002", {60, 0, 60}, "alone");
    alone->process(0.5);
    EXPECT_EQ(alone->position(), eng::Vec3(60, 0, 60));
}

}  // namespace
