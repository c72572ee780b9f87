// A crewmate in the cabin: placed at once on its first position, then gliding toward each new one,
// walking while it moves, facing where its player looks, dressed in its look, named above its head.
#include "game/ship/ship_ghost.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/scene/label_3d.h"
#include "game/player/appearance_manager.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"

namespace {

using tv::ShipGhost;

constexpr double FRAME = 1.0 / 60.0;

struct Cabin {
    eng::SceneTree tree;
    ShipGhost* ghost = nullptr;

    explicit Cabin(const std::string& look = "", eng::Vec3 target = {0, 0, 0}) {
        auto g = std::make_unique<ShipGhost>();
        g->username = "Aline";
        g->look = look;
        g->target = target;
        ghost = static_cast<ShipGhost*>(tree.root()->add_child(std::move(g)));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    }
};

TEST(ShipGhost, FirstFrameLandsOnTheTargetThenGlidesFourteenSixtiethsAFrame) {
    const eng::Vec3 first(1.5f, 0.2f, -3.0f);
    Cabin cabin("", first);
    cabin.frames(1);
    EXPECT_EQ(cabin.ghost->position(), first);  // no glide from the cabin's origin
    EXPECT_FLOAT_EQ(cabin.ghost->state()->horizontal_speed(), 0.0f);

    // The target jumps by 1 m: each frame covers 14/60 of what remains.
    cabin.ghost->target = first + eng::Vec3(1, 0, 0);
    float remaining = 1.0f;
    for (int frame = 1; frame <= 5; ++frame) {
        const float covered = remaining * 14.0f / 60.0f;
        remaining -= covered;
        cabin.frames(1);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(cabin.ghost->target.x - cabin.ghost->position().x, remaining, 1e-5f);
        EXPECT_NEAR(cabin.ghost->state()->velocity.x, covered * 60.0f, 1e-3f);  // speed in m/s
        EXPECT_EQ(cabin.ghost->state()->position, cabin.ghost->position());
    }
}

TEST(ShipGhost, WalksWhileItMovesAndStandsOnceItArrives) {
    Cabin cabin;
    cabin.frames(1);
    const double standing = cabin.ghost->visual()->walk_phase();
    cabin.frames(10);
    EXPECT_EQ(cabin.ghost->visual()->walk_phase(), standing);  // at rest from the start

    cabin.ghost->target = {0, 0, 1};
    cabin.frames(8);
    const double walked = cabin.ghost->visual()->walk_phase();
    EXPECT_GT(walked, standing);
    EXPECT_GT(cabin.ghost->state()->horizontal_speed(), 0.2f);

    cabin.frames(120);  // arrived
    EXPECT_NEAR(glm::length(cabin.ghost->position() - cabin.ghost->target), 0.0f, 1e-4f);
    const double arrived = cabin.ghost->visual()->walk_phase();
    cabin.frames(30);
    EXPECT_EQ(cabin.ghost->visual()->walk_phase(), arrived);
    EXPECT_LT(cabin.ghost->state()->horizontal_speed(), 0.01f);
}

TEST(ShipGhost, ALongFrameStopsOnTheTargetAndAZeroFrameDoesNotDivideByZero) {
    Cabin cabin;
    cabin.frames(1);
    cabin.ghost->target = {0, 0, 2};
    cabin.tree.advance(0.5);  // 14 x 0.5 is clamped to the whole way
    EXPECT_EQ(cabin.ghost->position(), cabin.ghost->target);
    EXPECT_FLOAT_EQ(cabin.ghost->state()->velocity.x, 4.0f);
    cabin.ghost->target = {0, 0, 3};
    cabin.tree.advance(0.0);
    EXPECT_TRUE(std::isfinite(cabin.ghost->state()->velocity.x));
    EXPECT_EQ(cabin.ghost->position().z, 2.0f);
}

TEST(ShipGhost, TheFigureFacesWhereItsPlayerLooks) {
    for (float yaw : {0.0f, 0.6f, -2.0f, eng::PI}) {
        Cabin cabin;
        cabin.ghost->yaw = yaw;
        cabin.frames(2);
        // The first-person view at this yaw looks along -z turned by the yaw; the figure's front is +z.
        const eng::Vec3 looks = eng::basis_from_euler({0, yaw, 0}) * eng::Vec3(0, 0, -1);
        const eng::Vec3 front = cabin.ghost->visual()->global_transform().basis * eng::Vec3(0, 0, 1);
        EXPECT_NEAR(glm::distance(front, looks), 0.0f, 1e-5f) << yaw;
    }
}

TEST(ShipGhost, TheLookTextDressesTheFigureAndAnUnreadableOneGivesTheDefault) {
    const eng::Variant worn = {{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"},
                               {"helmet", "dome"},  {"bag", "tank"},      {"accessory", "halo"}};
    struct Case {
        std::string text;
        eng::Variant look;
        std::string companion;
    };
    const Case cases[] = {
        {tv::AppearanceManager::pack(worn, "FAU-0002"), worn, "FAU-0002"},
        {"", tv::AppearanceManager::DEFAULTS(), ""},
        {"{pas du json", tv::AppearanceManager::DEFAULTS(), ""},
        {"[1, 2]", tv::AppearanceManager::DEFAULTS(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Cabin cabin(c.text);
        EXPECT_TRUE(eng::deep_equal(cabin.ghost->visual()->look(), c.look)) << cabin.ghost->visual()->look().dump();
        EXPECT_EQ(cabin.ghost->visual()->companion_code(), c.companion);
        EXPECT_EQ(cabin.ghost->visual()->state, cabin.ghost->state());  // bound to its own record
    }
}

TEST(ShipGhost, TheNameFloatsAboveFacingTheCameraThroughWalls) {
    Cabin cabin;
    eng::Label3D* label = cabin.ghost->name_label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Aline");
    EXPECT_EQ(label->position(), eng::Vec3(0, 2.2f, 0));
    EXPECT_TRUE(label->billboard);
    EXPECT_TRUE(label->no_depth_test);
    EXPECT_FLOAT_EQ(label->pixel_size, 0.006f);
    EXPECT_EQ(label->parent(), cabin.ghost);  // does not turn with the figure
}

}  // namespace
