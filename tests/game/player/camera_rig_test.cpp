/*
 * Drives the camera rig of a real planet scene with hand-made input events and held actions, then
 * checks its distance, yaw and ground ray. Events go straight to the rig's unhandled_input, while
 * held keys take effect as frames run through advance(). Each test builds its own scene, so the
 * rig starts at distance 26 and yaw 45 degrees, but the Input object is shared by the whole
 * process: actions are added when absent and released after use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input_event.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using tvtest::PlanetScene;

// Positive notches bring the camera closer, by 2 units each: from 26, one notch gives 24.
eng::InputEvent wheel(float notches) {
    eng::InputEvent ev;
    ev.type = eng::InputEvent::Type::MouseWheel;
    ev.wheel = notches;
    return ev;
}

// The distance is divided by the factor, so 2 halves it before the limits apply.
eng::InputEvent pinch(float factor) {
    eng::InputEvent ev;
    ev.type = eng::InputEvent::Type::Pinch;
    ev.pinch = factor;
    return ev;
}

float yaw_deg(const tv::CameraRig& rig) { return eng::rad_to_deg(rig.yaw); }

TEST(CameraRig, StartsAtBaseYawAndDistanceAboveAndBehindThePoint) {
    PlanetScene scene;
    auto& rig = scene.rig();
    EXPECT_FLOAT_EQ(rig.distance, 26.0f);
    EXPECT_NEAR(yaw_deg(rig), 45.0f, 1e-4);
    EXPECT_TRUE(rig.camera->current());
    eng::Vec3 offset = rig.camera->global_position() - rig.global_position();
    // The two parts come from a distance of 26 at about 50 degrees of elevation: 26 x sin 50 =
    // 19.9 up and 26 x cos 50 = 16.7 across.
    EXPECT_NEAR(offset.y, 19.9f, 0.05f);
    EXPECT_NEAR(std::hypot(offset.x, offset.z), 16.7f, 0.05f);
    EXPECT_NEAR(glm::length(rig.global_position() - (scene.player().global_position() + eng::Vec3(0, 1, 0))), 0.0f,
                0.01f);
}

TEST(CameraRig, WheelStopsAtItsLimits) {
    PlanetScene scene;
    auto& rig = scene.rig();
    // Six notches cover 26 to 14 and twelve cover 14 to 38, so twenty push well past either limit.
    for (int i = 0; i < 20; ++i) {
        auto ev = wheel(1);
        rig.unhandled_input(ev);
    }
    EXPECT_FLOAT_EQ(rig.distance, 14.0f);
    for (int i = 0; i < 20; ++i) {
        auto ev = wheel(-1);
        rig.unhandled_input(ev);
    }
    EXPECT_FLOAT_EQ(rig.distance, 38.0f);
}

TEST(CameraRig, AnOpenPanelOwnsTheWheelAndThePinch) {
    PlanetScene scene;
    auto& rig = scene.rig();
    bool open = true;
    auto* hud = scene.world->add_new_child<eng::Node>("HUD");
    scene.world->hud = hud;
    // The callback reads open by reference, so changing the variable below closes the panel for
    // the rig.
    scene.world->hud_panel_open = [&] { return open; };
    auto up = wheel(1);
    auto in = pinch(2.0f);
    rig.unhandled_input(up);
    rig.unhandled_input(in);
    EXPECT_FLOAT_EQ(rig.distance, 26.0f);
    open = false;
    rig.unhandled_input(up);
    EXPECT_FLOAT_EQ(rig.distance, 24.0f);
    rig.unhandled_input(in);
    // 24 divided by 2 is 12, which the near limit raises to 14.
    EXPECT_FLOAT_EQ(rig.distance, 14.0f);
}

TEST(CameraRig, KeysTurnWithinTheArc) {
    PlanetScene scene;
    auto& input = eng::Input::get();
    for (const char* a : {"cam_left", "cam_right"})
        if (!input.has_action(a)) input.add_action(a);
    struct Case {
        const char* action;
        float stop_deg;
    } cases[] = {{"cam_right", 100.0f}, {"cam_left", -10.0f}};
    // The order matters: the left turn starts from the right stop, so its three seconds must cover
    // the whole arc of 110 degrees, from 100 to -10.
    for (const auto& c : cases) {
        input.action_press(c.action);
        scene.advance(3.0);
        input.action_release(c.action);
        EXPECT_NEAR(yaw_deg(scene.rig()), c.stop_deg, 1e-3) << c.action;
    }
}

TEST(CameraRig, WithoutAnInputOnlyDragsWheelAndTurnByTurnIt) {
    PlanetScene scene;
    auto& rig = scene.rig();
    // Held actions reach the rig through this pointer. Without it the half second of cam_right
    // leaves the yaw alone, while events and direct calls still work.
    rig.input = nullptr;
    auto& input = eng::Input::get();
    if (!input.has_action("cam_right")) input.add_action("cam_right");
    input.action_press("cam_right");
    scene.advance(0.5);
    input.action_release("cam_right");
    EXPECT_NEAR(yaw_deg(rig), 45.0f, 1e-4);
    eng::InputEvent press;
    press.type = eng::InputEvent::Type::MouseButton;
    press.button = 2;
    press.pressed = true;
    rig.unhandled_input(press);
    eng::InputEvent motion;
    motion.type = eng::InputEvent::Type::MouseMotion;
    motion.dx = 50.0f;
    rig.unhandled_input(motion);
    // 50 pixels at 0.006 radian each make 0.3 radian, about 17 degrees, against the direction of
    // the drag. The same motion after the release adds nothing.
    EXPECT_NEAR(rig.yaw, eng::deg_to_rad(45.0f) - 0.3f, 1e-5);
    press.pressed = false;
    rig.unhandled_input(press);
    rig.unhandled_input(motion);
    EXPECT_NEAR(rig.yaw, eng::deg_to_rad(45.0f) - 0.3f, 1e-5);
    // The amount is in radians and far exceeds the arc, so the yaw stops at -10 degrees. Taken as
    // degrees from 27.8, it would end at 17.8.
    rig.turn_by(-10.0f);
    EXPECT_NEAR(yaw_deg(rig), -10.0f, 1e-3);
    auto ev = wheel(1);
    rig.unhandled_input(ev);
    EXPECT_FLOAT_EQ(rig.distance, 24.0f);
}

TEST(CameraRig, GroundPointHitsTheGroundAndNothingThroughTheSkyOrTooFar) {
    PlanetScene scene;
    auto& rig = scene.rig();
    scene.advance(1.0 / 60.0);  // a chunk streamed in this frame has its ground where it belongs at once
    eng::Vec2 centre = rig.camera->viewport_size() * 0.5f;
    auto hit = rig.ground_point({100.0f, 100.0f});  // beside the player, whose body the ray would meet
    ASSERT_TRUE(hit.has_value());
    eng::Vec3 p = scene.player().global_position();
    // The ground, or something standing on it (a rock, a trunk), on the line through that point.
    EXPECT_GE(hit->y, scene.world->height_at(hit->x, hit->z) - 0.01f);
    eng::Vec3 from = rig.camera->project_ray_origin({100.0f, 100.0f});
    eng::Vec3 dir = rig.camera->project_ray_normal({100.0f, 100.0f});
    // With a unit direction, the length of this cross product is the distance from the hit to the
    // ray.
    EXPECT_LT(glm::length(glm::cross(*hit - from, dir)), 0.01f);
    EXPECT_LT(glm::length(*hit - from), 300.0f);
    // Looking up at the sky.
    rig.camera->set_global_transform(eng::Transform3D(eng::Mat3(1.0f), p + eng::Vec3(0, 5, 0))
                                         .looking_at(p + eng::Vec3(0, 50, 1)));
    // The view rises 45 units for 1 sideways, so the centre ray meets no ground.
    EXPECT_FALSE(rig.ground_point(centre).has_value());
    // Straight down from 400 m up: the ground lies past the ray's 300 m.
    rig.camera->set_global_transform(eng::Transform3D(eng::Mat3(1.0f), p + eng::Vec3(0, 400, 0))
                                         .looking_at(p, eng::Vec3(0, 0, -1)));
    // Looking straight down needs a horizontal up vector, since a vertical one would be parallel
    // to the view.
    EXPECT_FALSE(rig.ground_point(centre).has_value());
}

}  // namespace
