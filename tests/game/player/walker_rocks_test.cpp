// The walker against the planet's rocks: a row of rock colliders, sized and set on the ground as
// the chunk dressing sets them, met at several angles on the real terrain. The body must keep
// sliding along the row, never stop dead against it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/shape.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using tvtest::PlanetScene;

constexpr double STEP = 1.0 / 60.0;

// One dressing rock of scale s standing at ground point p (the dressing's collider: radius 0.9 s,
// height 1.5 s, on the ground point).
void rock(tv::World& world, const eng::Vec3& p, float s) {
    auto* body = world.add_new_child<eng::StaticBody3D>("Trunk");
    body->set_position(p + eng::Vec3(0.0f, 0.75f * s, 0.0f));
    body->add_new_child<eng::CollisionShape3D>(eng::Shape3D::cylinder(0.9f * s, 1.5f * s));
}

struct Case {
    const char* name;
    eng::Vec2 origin;   // where the row starts (x, z)
    float row_heading;  // direction of the row, radians from +x toward +z
    float angle;        // the walk's angle to the row, degrees (90: straight into it)
    float scale;        // rock scale
};

TEST(WalkerAgainstRocks, SlidesAlongARowOfRocks) {
    const Case cases[] = {
        {"along x, shallow", {10.0f, 10.0f}, 0.0f, 25.0f, 1.6f},
        {"along x, steep", {10.0f, 10.0f}, 0.0f, 60.0f, 1.6f},
        {"large rocks", {-10.0f, 20.0f}, 0.7f, 45.0f, 2.2f},
        {"small rocks", {20.0f, -15.0f}, 2.0f, 45.0f, 1.25f},
        {"diagonal, shallow", {-20.0f, -20.0f}, 3.9f, 30.0f, 1.8f},
        {"diagonal, steep", {15.0f, 25.0f}, 0.8f, 60.0f, 1.8f},
        {"hill, downhill", {12.0f, -75.0f}, 3.6f, 45.0f, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanetScene scene;
        for (auto* s : scene.scannables()) s->remove_from_group("scannable");
        tv::World& world = *scene.world;
        const eng::Vec3 along{std::cos(c.row_heading), 0.0f, std::sin(c.row_heading)};
        const eng::Vec3 across{-along.z, 0.0f, along.x};
        // Rocks a radius apart, so that their colliders make one bumpy wall.
        const float spacing = 0.9f * c.scale;
        for (int i = -2; i < 24; ++i) {
            const eng::Vec3 at = eng::Vec3(c.origin.x, 0.0f, c.origin.y) + along * (float(i) * spacing);
            rock(world, world.ground(at.x, at.z), c.scale);
        }
        // The walker starts 3 m off the row and walks toward it at the angle.
        const eng::Vec3 start2 = eng::Vec3(c.origin.x, 0.0f, c.origin.y) - across * (0.9f * c.scale + 2.0f);
        tv::PlayerController& p = scene.player();
        p.camera_rig = nullptr;
        p.set_global_position(world.ground(start2.x, start2.z) + eng::Vec3(0.0f, 0.1f, 0.0f));
        p.velocity = eng::Vec3(0.0f);
        const float a = c.angle * float(M_PI) / 180.0f;
        const eng::Vec3 walk = along * std::cos(a) + across * std::sin(a);
        p.input->touch_move = {walk.x, walk.z};
        scene.advance(2.5, STEP);  // reaches the row
        const float first = glm::dot(p.global_position(), along);
        const float off_row = glm::dot(p.global_position(), across);
        scene.advance(3.0, STEP);
        const float progress = glm::dot(p.global_position(), along) - first;
        // Free walking would cover 4.5 m/s x cos(angle) x 3 s along the row; keep at least 40 %
        // (a bumpy row of round rocks takes the rest).
        const float free_walk = tv::PlayerController::WALK * std::cos(a) * 3.0f;
        EXPECT_GT(progress, 0.4f * free_walk) << "stopped at " << progress << " m of " << free_walk;
        // It stays on this side of the row, pressed against it.
        EXPECT_LT(glm::dot(p.global_position(), across) - off_row, 1.0f);
        p.input->touch_move = eng::Vec2(0.0f);
    }
}

}  // namespace
