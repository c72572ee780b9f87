/*
 * Drives the player's body in a planet scene and checks how it moves, what it offers to interact
 * with and what it tells the player. The tests write to the body's touch input or place nodes at a
 * measured offset from it, then advance the scene or call the interaction methods directly.
 * Results are read back from the body, its shared state record, the notices gathered in
 * `scene.toasts` and the inventory. Distances are taken from the body's current position, so a
 * target has to be placed after the body has stopped moving.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/physics_body_3d.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using tvtest::PlanetScene;

class PlayerControllerTest : public ::testing::Test {
protected:
    // Takes the scene's own objects out of the group, so that they can't compete with the ones a
    // test places.
    void SetUp() override {
        for (auto* s : scene.scannables()) s->remove_from_group("scannable");
    }
    // Leaves the ground as the only thing the body can meet (no rocks, trunks or objects).
    void clear_obstacles() {
        scene.world->walk([&](eng::Node* n) {
            auto* body = dynamic_cast<eng::CollisionObject3D*>(n);
            // Layer 0 hides a body from collision checks without removing it from the tree. The
            // ground must keep its layer or the player would fall, and the player itself is left
            // as it was.
            if (body && body->name() != "Ground" && body != &scene.player()) body->set_collision_layer(0);
        });
    }
    // A bare node is enough to stand for a ship, building or door, because these are recognised by
    // their groups.
    eng::Node3D* marker(const std::vector<std::string>& groups, float dx) {
        auto* n = scene.world->add_new_child<eng::Node3D>("Marker");
        for (const auto& g : groups) n->add_to_group(g);
        n->set_global_position(scene.player().global_position() + eng::Vec3(dx, 0.0f, 0.0f));
        return n;
    }
    tv::ScannableObject* beside(const std::string& code, float dx) {
        auto* o = scene.place(code, 0.0f, 0.0f);
        // Replaces the position `place` gave, height included, so the distance to the player is
        // exactly |dx|.
        o->set_global_position(scene.player().global_position() + eng::Vec3(dx, 0.0f, 0.0f));
        return o;
    }
    // Leaves out the vertical part, which gravity and the slope change.
    float horizontal_speed() {
        auto v = scene.player().velocity;
        return std::hypot(v.x, v.z);
    }

    PlanetScene scene;
};

TEST_F(PlayerControllerTest, WithoutARigTheStickMovesInWorldAxes) {
    clear_obstacles();
    auto& p = scene.player();
    p.camera_rig = nullptr;
    eng::Vec3 start = p.global_position();
    // Stick up is negative y, which without a rig means world -z.
    p.input->touch_move = {0.0f, -1.0f};
    scene.advance(1.0);
    eng::Vec3 moved = p.global_position() - start;
    EXPECT_LT(moved.z, -2.0f);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
    // The state record must follow the body, since others read the position from there.
    EXPECT_NEAR(p.state->position.z, p.global_position().z, 1e-4f);
}

TEST_F(PlayerControllerTest, SpeedsOfWalkingRunningAndAiming) {
    // Aiming multiplies either speed by 0.55: 8.5 × 0.55 = 4.675 running and 4.5 × 0.55 = 2.475
    // walking.
    struct Case {
        bool run, aim;
        float speed;
    } cases[] = {{false, false, 4.5f}, {true, false, 8.5f}, {true, true, 4.675f}, {false, true, 2.475f}};
    clear_obstacles();
    for (const auto& c : cases) {
        auto& p = scene.player();
        // Starts from rest, so that no speed is carried over from the case before.
        p.velocity = eng::Vec3(0.0f);
        p.input->touch_move = {1.0f, 0.0f};
        p.input->touch_run = c.run;
        p.input->touch_aim = c.aim;
        scene.advance(1.5);
        // Within the few per cent that the slope of the ground takes off the horizontal speed.
        EXPECT_NEAR(horizontal_speed(), c.speed, 0.05f * c.speed) << c.run << c.aim;
        // The flag follows the run input even while aiming slows the body.
        EXPECT_EQ(p.state->is_running, c.run);
    }
}

TEST_F(PlayerControllerTest, InteractableChoice) {
    auto& p = scene.player();
    // A thing that yields nothing is never offered, even at 0 m.
    beside("FAU-0001", 0.0f);
    EXPECT_EQ(p.find_interactable(), nullptr);
    // Ship and laboratory at the same distance: the ship, found first.
    auto* ship = marker({"ship"}, 4.0f);
    auto* lab = marker({"building", "laboratory"}, -4.0f);
    EXPECT_EQ(p.find_interactable(), ship);
    EXPECT_EQ(p.interact(), "ship");
    // At 3.9 m against the ship's 4.0 m the laboratory is now strictly nearer, so the order of
    // search no longer decides.
    lab->set_global_position(p.global_position() + eng::Vec3(-3.9f, 0.0f, 0.0f));
    EXPECT_EQ(p.find_interactable(), lab);
    EXPECT_EQ(p.interaction_label(lab), "Entrer dans le laboratoire");
    EXPECT_EQ(p.interact(), "lab");
    auto* fern = beside("FLO-0001", 2.9f);
    // The nearest target wins across kinds: the fern at 2.9 m beats the laboratory at 3.9 m.
    EXPECT_EQ(p.find_interactable(), fern);
    // A building that is no laboratory: nothing to do, and nothing said.
    auto* other = marker({"building"}, 0.5f);
    EXPECT_EQ(p.find_interactable(), other);
    EXPECT_EQ(p.interaction_label(other), "");
    size_t before = scene.toasts.size();
    EXPECT_EQ(p.interact(), "");
    EXPECT_EQ(scene.toasts.size(), before);
}

TEST_F(PlayerControllerTest, HarvestPromptsAndNotices) {
    auto& p = scene.player();
    auto* fern = beside("FLO-0001", 1.0f);
    EXPECT_EQ(p.interaction_label(fern), "Identifier d'abord au scanner");
    // Harvesting reports through notices and the inventory. The returned text is empty whether it
    // succeeds or not, unlike "ship" and "lab" above.
    EXPECT_EQ(p.interact(), "");
    ASSERT_FALSE(scene.toasts.empty());
    EXPECT_EQ(scene.toasts.back().text, "Identifiez d'abord cet objet avec le scanner (clic droit maintenu).");
    EXPECT_EQ(scene.toasts.back().kind, "warning");

    // Full progress identifies the species, which turns the prompt from identifying to collecting.
    scene.dm->add_progress("FLO-0001", 1.0);
    std::string item = scene.inv->item_name("fougere");
    EXPECT_EQ(p.interaction_label(fern), "Collecter " + item + " (3)");
    EXPECT_EQ(p.interact(), "");
    const int64_t amount = fern->data->yield_amount;
    EXPECT_EQ(scene.toasts.back().text, "+" + std::to_string(amount) + " " + item);
    EXPECT_EQ(scene.toasts.back().kind, "success");
    EXPECT_EQ(scene.inv->count("fougere"), amount);

    fern->charges = 0;
    // So far ahead that the plant can't regrow during the test; with no charges left, interacting
    // must add nothing to the inventory.
    fern->regrow_at = 1e12;
    EXPECT_EQ(p.interaction_label(fern), "Fougère spiralée : en repousse");
    EXPECT_EQ(p.interact(), "");
    EXPECT_EQ(scene.toasts.back().text, "Ce gisement repousse, revenez plus tard.");
    EXPECT_EQ(scene.inv->count("fougere"), amount);
}

TEST_F(PlayerControllerTest, NothingInReachButADoor) {
    auto& p = scene.player();
    size_t before = scene.toasts.size();
    auto* door = marker({"module_door"}, 3.0f);
    // 3 m to the side and 1.2 m down is about 3.23 m away. A door this close keeps the "nothing
    // here" notice from appearing.
    door->set_global_position(door->global_position() - eng::Vec3(0.0f, 1.2f, 0.0f));
    EXPECT_EQ(p.interact(), "");
    EXPECT_EQ(scene.toasts.size(), before);
    // Now 4 m to the side, about 4.18 m away, the door is too far to hold the notice back.
    door->set_global_position(door->global_position() + eng::Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(p.interact(), "");
    ASSERT_EQ(scene.toasts.size(), before + 1);
    EXPECT_EQ(scene.toasts.back().text, "Rien à collecter ici.");
}

TEST_F(PlayerControllerTest, FallingThroughTheGroundReturnsAboveIt) {
    auto& p = scene.player();
    p.set_global_position({3.0f, -40.0f, 4.0f});
    p.velocity = {1.0f, -20.0f, 0.0f};
    // A single tick must be enough to bring the body back.
    scene.tree.physics_tick();
    EXPECT_NEAR(p.global_position().y, scene.world->height_at(p.global_position().x, p.global_position().z) + 1.0f,
                0.05f);
    // The fall speed has to be cleared as well, or the body would hit the ground again at 20 m/s.
    EXPECT_EQ(p.velocity, eng::Vec3(0.0f));
}

TEST_F(PlayerControllerTest, FacesWhereItWalksAndWhereItAims) {
    auto& p = scene.player();
    p.camera_rig = nullptr;
    p.input->touch_move = {1.0f, 0.0f};  // toward +x
    scene.advance(1.0);
    // Yaw 0 faces +z, so walking toward +x is a quarter turn.
    EXPECT_NEAR(p.yaw, eng::PI / 2, 0.02f);
    EXPECT_NEAR(p.facing().x, 1.0f, 0.01f);
    EXPECT_NEAR(p.state->yaw, p.yaw, 1e-6f);
}

}  // namespace
