/*
 * Walks a capsule through small scenes of boxes and ramps with move_and_slide, then checks where
 * it ends up, what it touches and what velocity it keeps. Each case gets its own world and walker,
 * builds its scene and may move the walker or change its settings first. Contacts and velocity
 * from one step feed the next, so a result depends on the whole walk. Distances follow from steps
 * of 1/60 s: 60 steps at 4.5 m/s cover 4.5 m when nothing is in the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/character_motion.h"

namespace {

using eng::BodyId;
using eng::PhysicsWorld;
using eng::Shape3D;
using eng::Transform3D;
using eng::Vec3;

constexpr float DT = 1.0f / 60.0f;
constexpr float SLOPE = 30.0f;  // degrees

// A walker as the on-foot controller drives it: horizontal speed set, floor hold of -0.5 m/s,
// gravity 22 m/s² in the air, a 0.35 x 1.7 m capsule centred 0.85 m above the feet.
struct Walker {
    PhysicsWorld& world;
    std::shared_ptr<Shape3D> capsule = Shape3D::capsule(0.35f, 1.7f);
    eng::CharacterSettings settings;
    eng::CharacterContacts contacts;
    Vec3 feet{0.0f};
    Vec3 velocity{0.0f};
    // Running totals since the start; a case sets them back to 0 after the walker has settled, so
    // the landing is not counted.
    int steps_on_floor = 0, steps_on_wall = 0;

    // The snap of 0.6 m is far more than a step needs: going down 30 degrees at 4.5 m/s, the
    // ground drops about 0.04 m per step.
    explicit Walker(PhysicsWorld& w, Vec3 start) : world(w), feet(start) { settings.floor_snap_length = 0.6f; }

    void step(Vec3 horizontal) {
        velocity.x = horizontal.x;
        velocity.z = horizontal.z;
        // Decided by the contacts of the previous step. On the floor the fall speed is replaced by
        // the small hold; in the air it grows by 22 / 60, about 0.37 m/s, per step.
        velocity.y = contacts.on_floor ? -0.5f : velocity.y - 22.0f * DT;
        Transform3D at(feet + Vec3(0, 0.85f, 0));
        // Updates `at`, `velocity` and `contacts` in place. The transform is that of the capsule's
        // centre, so 0.85 m, half its height, is added before and taken off after.
        eng::move_and_slide(world, *capsule, settings, at, velocity, DT, contacts);
        feet = at.origin - Vec3(0, 0.85f, 0);
        steps_on_floor += contacts.on_floor;
        steps_on_wall += contacts.on_wall;
    }
    void walk(Vec3 horizontal, int steps) {
        for (int i = 0; i < steps; ++i) step(horizontal);
    }
};

BodyId add_box(PhysicsWorld& w, Vec3 centre, Vec3 size, uint32_t layer = 1) {
    return w.add_body(Transform3D(centre), {{Shape3D::box(size), {}}}, layer);
}

// Flat ground up to x = 0, a ramp from x = 0 to x = 10 (a triangle mesh) and a plateau beyond.
void build_ramp(PhysicsWorld& w, float degrees = SLOPE) {
    // The height of the ramp at x = 10: about 5.77 m for 30 degrees and 14.28 m for 55.
    float top = 10.0f * std::tan(eng::deg_to_rad(degrees));
    add_box(w, Vec3(-10, -0.5f, 0), Vec3(20, 1, 20));
    w.add_body(Transform3D(), {{Shape3D::triangle_mesh({{0, 0, -10}, {10, top, -10}, {10, top, 10}, {0, 0, 10}},
                                                      {0, 1, 2, 0, 2, 3}), {}}});
    // The box is 1 m high and centred 0.5 m below `top`, so its upper face meets the end of the
    // ramp without a step.
    add_box(w, Vec3(20, top - 0.5f, 0), Vec3(20, 1, 20));
}

struct CharacterCase {
    std::string name;
    std::function<void(PhysicsWorld&, Walker&)> run;  // builds the scene, walks and checks
};

TEST(CharacterBody, MoveAndSlideCases) {
    const std::vector<CharacterCase> cases = {
        {"standing still on flat ground stays on the floor",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
             p.walk(Vec3(0), 5);
             // The walker starts 0.02 m above the ground, so the first steps may be in the air;
             // only those after the landing must all touch the floor.
             p.steps_on_floor = 0;
             p.walk(Vec3(0), 300);
             EXPECT_EQ(p.steps_on_floor, 300);
             EXPECT_NEAR(p.feet.y, 0.0f, 0.01f);
             EXPECT_NEAR(p.feet.x, 0.0f, 1e-3f);
         }},
        {"walking up a 30 degree slope and down it keeps contact",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w);
             p.walk(Vec3(0), 5);
             p.steps_on_floor = 0;
             // Crossing to x = 12 takes about 160 steps at full speed; the cap of 600 keeps a
             // stuck walker from looping for ever, and the height check then fails.
             int steps = 0;
             while (p.feet.x < 12.0f && steps < 600) p.step(Vec3(4.5f, 0, 0)), ++steps;
             EXPECT_EQ(p.steps_on_floor, steps) << "going up";
             EXPECT_NEAR(p.feet.y, 10.0f * std::tan(eng::deg_to_rad(SLOPE)), 0.05f);
             p.steps_on_floor = steps = 0;
             while (p.feet.x > -2.0f && steps < 600) p.step(Vec3(-4.5f, 0, 0)), ++steps;
             EXPECT_EQ(p.steps_on_floor, steps) << "going down";
             EXPECT_NEAR(p.feet.y, 0.0f, 0.05f);
         }},
        {"without a snap, running down the slope leaves the ground",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w);
             // At 8.5 m/s the slope drops about 0.08 m per step, but the floor hold moves the
             // walker down only 0.5 / 60, about 0.008 m, so without the snap it loses the ground.
             p.settings.floor_snap_length = 0.0f;
             p.feet = Vec3(12, 10.0f * std::tan(eng::deg_to_rad(SLOPE)), 0);
             p.walk(Vec3(0), 5);
             p.steps_on_floor = 0;
             p.walk(Vec3(-8.5f, 0, 0), 60);
             EXPECT_LT(p.steps_on_floor, 50);
         }},
        {"standing on the slope does not slide down it",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w);
             // A round foot touches a slope beside its lowest point, so on 30 degrees the feet
             // rest 0.35 / cos 30° - 0.35, about 0.05 m, above the surface. Starting 0.3 m up
             // keeps the capsule from beginning inside the ramp.
             p.feet = Vec3(5, 5.0f * std::tan(eng::deg_to_rad(SLOPE)) + 0.3f, 0);
             p.walk(Vec3(0), 30);
             // Taken after 30 steps, so the drop onto the slope does not count as sliding.
             Vec3 settled = p.feet;
             p.walk(Vec3(0), 120);
             EXPECT_TRUE(p.contacts.on_floor);
             EXPECT_NEAR(p.feet.x, settled.x, 0.01f);
         }},
        {"a slope steeper than the floor angle is a wall that cannot be climbed",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w, 55.0f);
             p.walk(Vec3(0), 5);
             p.walk(Vec3(4.5f, 0, 0), 120);
             EXPECT_LT(p.feet.x, 0.5f);
             EXPECT_LT(p.feet.y, 0.5f);
             EXPECT_TRUE(p.contacts.on_wall);
         }},
        {"on a slope too steep to stand on the body slides down",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w, 55.0f);
             // The steeper slope needs more room: the feet rest about 0.26 m above it, hence 0.6
             // m.
             p.feet = Vec3(5, 5.0f * std::tan(eng::deg_to_rad(55.0f)) + 0.6f, 0);
             p.walk(Vec3(0), 180);
             EXPECT_LT(p.feet.x, 0.5f);
             EXPECT_LT(p.feet.y, 0.5f);
         }},
        {"a wider floor angle makes the same slope a floor",
         [](PhysicsWorld& w, Walker& p) {
             build_ramp(w, 55.0f);
             // 60 degrees is above the ramp's 55, so the surface that was a wall in the cases
             // before now counts as floor and can be climbed.
             p.settings.floor_max_angle = eng::deg_to_rad(60.0f);
             p.walk(Vec3(0), 5);
             p.walk(Vec3(4.5f, 0, 0), 240);
             EXPECT_GT(p.feet.y, 5.0f);
             EXPECT_TRUE(p.contacts.on_floor);
         }},
        {"walking into a wall slides along it",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
             add_box(w, Vec3(3, 1.5f, 0), Vec3(1, 3, 40));  // face at x = 2.5
             p.walk(Vec3(0), 5);
             p.walk(Vec3(3, 0, 3), 120);
             // The centre stops one capsule radius short of the face, at 2.15, while z goes on
             // freely: 120 steps at 3 m/s make 6 m.
             EXPECT_NEAR(p.feet.x, 2.5f - 0.35f, 0.02f);
             EXPECT_GT(p.feet.z, 5.0f);
             EXPECT_TRUE(p.contacts.on_wall);
             EXPECT_TRUE(p.contacts.on_floor);
             EXPECT_NEAR(p.contacts.wall_normal.x, -1.0f, 1e-3f);
             EXPECT_NEAR(p.velocity.x, 0.0f, 1e-3f) << "velocity out loses the part into the wall";
             EXPECT_NEAR(p.velocity.z, 3.0f, 1e-3f);
         }},
        {"stepping off a ledge falls",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(-5, -0.5f, 0), Vec3(10, 1, 10));  // ends at x = 0
             add_box(w, Vec3(5, -10.5f, 0), Vec3(10, 1, 10));  // 10 m below
             p.feet = Vec3(-2, 0, 0);
             p.walk(Vec3(0), 5);
             // The edge is 2 m away, about 27 steps; the other 33 or so are spent falling and
             // would give some 12 m/s and 3 m, well past the limits checked.
             p.walk(Vec3(4.5f, 0, 0), 60);
             EXPECT_FALSE(p.contacts.on_floor);
             EXPECT_LT(p.feet.y, -1.0f);
             EXPECT_LT(p.velocity.y, -5.0f);
             p.walk(Vec3(0), 120);
             EXPECT_TRUE(p.contacts.on_floor);
             EXPECT_NEAR(p.feet.y, -10.0f, 0.02f);
         }},
        {"a fast move does not pass through a thin wall",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(0, -0.5f, 0), Vec3(200, 1, 20));
             add_box(w, Vec3(3, 1.5f, 0), Vec3(0.05f, 3, 20));
             p.walk(Vec3(0), 5);
             // A test of the end position alone would miss a wall 0.05 m thick, so the path itself
             // has to be swept. The near face is at 2.975, which leaves the centre at about 2.62.
             p.walk(Vec3(600, 0, 0), 3);  // 10 m per step
             EXPECT_LT(p.feet.x, 3.0f - 0.35f);
             EXPECT_GT(p.feet.x, 2.5f);
         }},
        {"a body whose layer is switched off is walked through",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
             BodyId door = add_box(w, Vec3(3, 1.5f, 0), Vec3(0.3f, 3, 4));
             p.walk(Vec3(0), 5);
             p.walk(Vec3(4.5f, 0, 0), 60);
             EXPECT_LT(p.feet.x, 3.0f);
             // Layer 0 has no bit set, so no mask can match it. The body stays in the world, and
             // another 60 steps carry the walker 4.5 m on, through the door.
             w.set_body_layer(door, 0);
             p.walk(Vec3(4.5f, 0, 0), 60);
             EXPECT_GT(p.feet.x, 5.0f);
         }},
        {"a body dropped onto the walker pushes it out",
         [](PhysicsWorld& w, Walker& p) {
             add_box(w, Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
             p.walk(Vec3(0), 5);
             add_box(w, Vec3(0.6f, 1, 0), Vec3(1, 2, 1));  // overlaps the capsule by 0.25 m
             p.walk(Vec3(0), 3);
             // The box's near face is at x = 0.1, so the centre must be pushed back to -0.25, with
             // 0.01 to spare. The walker has no horizontal speed of its own, and its height must
             // not change: the way out is sideways, not up.
             EXPECT_LT(p.feet.x, 0.1f - 0.35f + 0.01f);
             EXPECT_NEAR(p.feet.y, 0.0f, 0.02f);
         }},
    };
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        // Starting 0.02 m up keeps the capsule from overlapping a floor that the case then builds
        // at y = 0.
        Walker walker(world, Vec3(0, 0.02f, 0));
        c.run(world, walker);
    }
}

}  // namespace
