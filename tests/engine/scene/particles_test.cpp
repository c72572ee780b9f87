/*
 * Steps a particle emitter by hand, without a scene tree or a GL context, and checks how many
 * particles live and where they are. Counts come from the emitter itself, while positions are read
 * from the multimesh that add_to_scene puts into a RenderScene.
 */
#include <gtest/gtest.h>

#include "engine/render/primitives.h"
#include "engine/scene/cpu_particles_3d.h"

namespace {

using namespace eng;

TEST(CPUParticles3D, EmitsOverTheLifetimeAndFallsWithGravity) {
    CPUParticles3D p;
    p.amount = 10;
    p.lifetime = 1.0;
    p.mesh = box_mesh(Vec3(0.1f));
    p.advance(0.55);
    EXPECT_EQ(p.alive_count(), 6);  // phases 0, 0.1 .. 0.5
    // The total is now 1.55 s, longer than one lifetime, so all ten have been born and those that
    // died have started again.
    p.advance(1.0);
    EXPECT_EQ(p.alive_count(), 10);
    RenderScene scene;
    p.add_to_scene(scene);
    ASSERT_EQ(scene.items.size(), 1u);
    Vec3 lo, hi;
    scene.items[0].multimesh->bounds(lo, hi);
    // The particle of phase 0.6 is 0.95 s old here and has fallen about 4.4, so the bound leaves
    // wide slack.
    EXPECT_LT(lo.y, -1.0f);  // about 0.5 * 9.8 * t^2 for the oldest
}

TEST(CPUParticles3D, OneShotBurstFinishesAndWarmUpFillsAtOnce) {
    CPUParticles3D p;
    p.amount = 5;
    p.lifetime = 0.5;
    p.one_shot = true;
    // Full explosiveness drops the spread of births, so all five are alive after 0.1 s.
    p.explosiveness = 1.0f;
    int finished = 0;
    p.finished.connect([&] { ++finished; });
    p.advance(0.1);
    EXPECT_EQ(p.alive_count(), 5);
    p.advance(1.0);
    EXPECT_EQ(p.alive_count(), 0);
    EXPECT_FALSE(p.emitting());
    EXPECT_EQ(finished, 1);
    // A finished burst must neither restart nor signal a second time.
    p.advance(1.0);
    EXPECT_EQ(finished, 1);

    CPUParticles3D warm;
    warm.amount = 20;
    warm.lifetime = 2.0;
    // Three seconds of warm-up exceed the 2 s lifetime, so even a step of zero shows the full
    // count.
    warm.preprocess = 3.0;
    warm.advance(0.0);
    EXPECT_EQ(warm.alive_count(), 20);
    warm.set_emitting(false);
    warm.advance(2.1);
    EXPECT_EQ(warm.alive_count(), 0);
}

TEST(CPUParticles3D, RingAndBoxEmittersStayInTheirShape) {
    struct Case { CPUParticles3D::EmissionShape shape; float max_extent; };
    for (Case c : {Case{CPUParticles3D::EmissionShape::Box, 2.0f}, Case{CPUParticles3D::EmissionShape::Ring, 3.0f}}) {
        CPUParticles3D p;
        p.amount = 50;
        p.explosiveness = 1.0f;
        p.gravity = Vec3(0);
        p.emission_shape = c.shape;
        p.emission_box_extents = {2, 2, 2};
        p.emission_ring_radius = 3;
        p.emission_ring_inner_radius = 2;
        p.emission_ring_axis = {0, 1, 0};
        p.mesh = box_mesh(Vec3(0.01f));
        // With no gravity and so short a step, particles are still almost where they were born.
        p.advance(0.01);
        RenderScene scene;
        p.add_to_scene(scene);
        ASSERT_EQ(scene.items.size(), 1u);
        auto& mm = *scene.items[0].multimesh;
        for (int i = 0; i < mm.instance_count(); ++i) {
            Vec3 pos = mm.instance_transform(i).origin;
            EXPECT_LE(std::max({std::abs(pos.x), std::abs(pos.y), std::abs(pos.z)}), c.max_extent + 0.01f);
            if (c.shape == CPUParticles3D::EmissionShape::Ring) {
                float r = glm::length(Vec2(pos.x, pos.z));
                EXPECT_GE(r, 2.0f - 1e-3f);
                EXPECT_NEAR(pos.y, 0.0f, 1e-4f);
            }
        }
    }
}

}  // namespace
