/*
 * Places base pieces in a small physics world and checks how doors answer to the player, to the
 * interact action and to direct calls. A DoorHost stands in for the planet scene, and the tests
 * move its player and run frames so that doors react. An open door drops its collision layer to 0
 * and a closed one has 1, which is how the tests see whether it blocks the way. The last test
 * needs no scene and checks only how collision shapes are gathered from a model.
 */
#include "game/building/base_piece.h"

#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_world_3d.h"
#include "game/core/input_actions.h"
#include "game/core/world_host.h"
#include "tests/game/exploration_fixture.h"
#include "tests/support/null_world_host.h"

namespace {

// A planet scene reduced to what a door asks of it: a physics world and the player's position.
class DoorHost : public eng::PhysicsWorld3D, public tvtest::NullWorldHost {
public:
    // Empty means that there is no player: player_position then returns false and leaves out as it
    // was.
    std::optional<eng::Vec3> player;
    bool player_position(eng::Vec3& out) const override {
        if (player) out = *player;
        return player.has_value();
    }
    float height_at(float, float) const override { return 0.0f; }
};

class DoorScene : public ::testing::Test {
protected:
    void SetUp() override {
        host = world.tree.root()->add_new_child<DoorHost>();
        world.gm->world = host;
    }
    // The tree that holds the host is destroyed with the fixture, after TearDown, so the manager's
    // pointer is cleared while the host still exists.
    void TearDown() override { world.gm->world = nullptr; }

    // A piece of a packaged record, optionally showing another record's model, placed at origin.
    tv::BasePiece* place(const std::string& type, const std::string& model_of = "",
                         const eng::Vec3& origin = eng::Vec3(0.0f)) {
        const tv::BuildingData* record = world.inv->building_by_id(type);
        EXPECT_NE(record, nullptr) << type;
        // Works on a copy, so that swapping the model does not alter the record the other tests
        // and pieces read.
        tv::BuildingData data = *record;
        if (!model_of.empty()) data.model_path = world.inv->building_by_id(model_of)->model_path;
        auto piece = std::make_unique<tv::BasePiece>();
        // Must come before add_child: a piece that enters the tree without its data stays empty,
        // as the bare piece further down shows.
        piece->setup(data);
        piece->set_position(origin);
        return static_cast<tv::BasePiece*>(host->add_child(std::move(piece)));
    }
    void advance(double seconds) {
        // The small margin keeps rounding in the summed t from adding a frame, so 0.1 s is six
        // frames and 1/60 s exactly one.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) world.tree.advance(1.0 / 60.0);
    }
    // The player standing on the ground at a horizontal distance from the origin.
    void stand(float distance, float height = 0.0f) { host->player = eng::Vec3(distance, height, 0.0f); }

    tvtest::ExplorationWorld world;
    DoorHost* host = nullptr;
};

TEST_F(DoorScene, ADoorOpensAsThePlayerComesAndClosesAsTheyLeave) {
    tv::BasePiece* door = place("mod_porte");
    ASSERT_TRUE(door->body);
    EXPECT_TRUE(door->is_in_group("module_piece"));
    EXPECT_TRUE(door->is_in_group("module_door"));
    EXPECT_FALSE(door->is_open);
    EXPECT_EQ(door->body->collision_layer(), 1u);

    stand(2.0f);
    advance(0.1);
    EXPECT_TRUE(door->is_open);
    EXPECT_EQ(door->body->collision_layer(), 0u);

    stand(12.0f);
    advance(0.1);
    EXPECT_FALSE(door->is_open);
    EXPECT_EQ(door->body->collision_layer(), 1u);
}

TEST_F(DoorScene, AHeldDoorStaysOpenUntilLetGo) {
    tv::BasePiece* door = place("mod_porte");
    // At 12 m the player is too far away to open the door, so only the hold can keep it open.
    stand(12.0f);
    door->toggle_hold();
    advance(0.2);
    EXPECT_TRUE(door->is_open);
    door->toggle_hold();
    // Letting go closes the door at once, without waiting for a frame, when nobody is near.
    EXPECT_FALSE(door->is_open);
    // Let go near the door, it opens again on the next frame.
    door->toggle_hold();
    door->toggle_hold();
    stand(2.0f);
    advance(1.0 / 60.0);
    EXPECT_TRUE(door->is_open);
}

TEST_F(DoorScene, InteractNearADoorHoldsItAndLetsItGo) {
    struct Case {
        float distance;
        // Interact reaches 3.0 m but not 3.6 m. At 3.0 m the player is still too far away to open
        // the door just by standing there, as 2.9 m already is in the level test.
        bool answered;
    } cases[] = {{3.0f, true}, {3.6f, false}};
    tv::define_input_actions();
    for (const Case& c : cases) {
        tv::BasePiece* door = place("mod_porte");
        stand(c.distance);
        // The first press holds the door and the second lets it go. No frame runs in between, so
        // the state checked comes from the event alone.
        for (bool held : {true, false}) {
            eng::InputEvent ev;
            ev.type = eng::InputEvent::Type::Action;
            ev.action = "interact";
            ev.pressed = true;
            door->unhandled_input(ev);
            EXPECT_EQ(ev.handled, c.answered) << c.distance;
            EXPECT_EQ(door->held, c.answered && held) << c.distance;
            EXPECT_EQ(door->is_open, c.answered && held) << c.distance;
        }
        door->queue_free();
        // The frame after queue_free lets the old door go before the next case places another on
        // the same spot.
        advance(1.0 / 60.0);
    }
}

TEST_F(DoorScene, OnlyAPlayerOnTheDoorsLevelOpensIt) {
    // At 2 m, heights 0 and 4.1 open the door while -1.9 and 5.0 do not, so the accepted band
    // reaches further up than down. On the level, 2.9 m is already too far.
    struct Case {
        float distance, height;
        bool opens;
    } cases[] = {{2.0f, 0.0f, true}, {2.0f, 5.0f, false}, {2.0f, -1.9f, false}, {2.0f, 4.1f, true}, {2.9f, 0.0f, false}};
    for (const Case& c : cases) {
        tv::BasePiece* door = place("mod_porte");
        stand(c.distance, c.height);
        advance(0.05);
        EXPECT_EQ(door->is_open, c.opens) << c.distance << " m away, " << c.height << " m up";
        door->queue_free();
        advance(1.0 / 60.0);
    }
}

TEST_F(DoorScene, ADoorWithClipsPlaysThemAndOneWithoutSlides) {
    tv::BasePiece* swinging = place("mod_porte");
    ASSERT_TRUE(swinging->door_clips);
    // The host has no player in this test, so the doors move by set_open alone and stay as they
    // were set while frames run.
    swinging->set_open(true);
    EXPECT_EQ(swinging->door_clips->current_animation(), "open");
    advance(0.6);
    // A door with clips is moved by its animation, so the model node itself must not be lifted.
    EXPECT_FLOAT_EQ(swinging->model->position().y, 0.0f);
    swinging->set_open(false);
    EXPECT_EQ(swinging->door_clips->current_animation(), "close");

    // A door record wearing the crate's model has no clips to play, which brings in the sliding
    // fallback. It stands 20 m off, clear of the first door.
    tv::BasePiece* sliding = place("mod_porte", "mod_caisse", {20, 0, 0});
    EXPECT_FALSE(sliding->door_clips);
    sliding->set_open(true);
    advance(0.25);
    // The slide lifts the model by 3 m: half of it after 0.25 s, all of it by 0.6 s, and back to 0
    // on closing.
    EXPECT_NEAR(sliding->model->position().y, 1.5f, 0.1f);
    advance(0.35);
    EXPECT_FLOAT_EQ(sliding->model->position().y, 3.0f);
    sliding->set_open(false);
    advance(0.6);
    EXPECT_FLOAT_EQ(sliding->model->position().y, 0.0f);
}

TEST_F(DoorScene, PiecesThatAreNotDoorsNeverOpen) {
    tv::BasePiece* corridor = place("mod_couloir");
    stand(1.0f);
    advance(0.1);
    // Even a direct call must be ignored, or the corridor would lose its collision layer and let
    // the player through its walls.
    corridor->set_open(true);
    EXPECT_FALSE(corridor->is_open);
    EXPECT_FALSE(corridor->is_in_group("module_door"));
    EXPECT_EQ(corridor->body->collision_layer(), 1u);
}

TEST_F(DoorScene, AMissingModelLeavesAnEmptyPieceThatIsNotSolid) {
    tv::BuildingData data = *world.inv->building_by_id("mod_porte");
    data.model_path = "assets/base/absent.glb";
    auto piece = std::make_unique<tv::BasePiece>();
    piece->setup(data);
    auto* empty = static_cast<tv::BasePiece*>(host->add_child(std::move(piece)));
    // This piece never had setup called. It must end like the one whose model is absent: in the
    // piece group, but with no body, no children and no door behaviour, even though the other's
    // record is a door.
    auto* bare = host->add_new_child<tv::BasePiece>();
    for (tv::BasePiece* p : {empty, bare}) {
        EXPECT_TRUE(p->is_in_group("module_piece"));
        EXPECT_FALSE(p->is_in_group("module_door"));
        EXPECT_FALSE(p->body);
        EXPECT_EQ(p->child_count(), 0);
    }
}

TEST(BasePieceShapes, EveryMeshOfTheSubtreeGivesAShapePlacedUnderTheRoot) {
    auto root = std::make_unique<eng::MeshInstance3D>("Root", eng::box_mesh());
    // The root's own offset must not show in the result, since shapes are placed relative to it:
    // its shape sits at 0, and the leaf's at (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
    root->set_position({100, 0, 0});
    auto* mid = root->add_new_child<eng::Node3D>("Mid");
    mid->set_position({1, 0, 0});
    auto* leaf = mid->add_new_child<eng::MeshInstance3D>("Leaf", eng::box_mesh());
    leaf->set_position({0, 2, 0});
    // A mesh node without a mesh gives no shape, hence two shapes for three mesh nodes.
    mid->add_new_child<eng::MeshInstance3D>("NoMesh");
    auto shapes = tv::BasePiece::collision_shapes(*root);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->position(), eng::Vec3(0, 0, 0));
    EXPECT_EQ(shapes[1]->position(), eng::Vec3(1, 2, 0));
    EXPECT_EQ(shapes[1]->shape()->kind(), eng::Shape3D::Kind::TriangleMesh);
}

}  // namespace
