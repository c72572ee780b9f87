/*
 * Sets up a particle node of small additive quads that drift slowly upwards; each call makes a new
 * node, which the caller owns and attaches.
 */
#include "game/world/spores.h"

#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "game/core/platform.h"

namespace tv {

std::unique_ptr<eng::CPUParticles3D> make_spores() {
    auto particles = std::make_unique<eng::CPUParticles3D>("Spores");
    // Spread over the 8 second lifetime this is about 27 new specks a second, or 11 on mobile.
    particles->amount = MOBILE_PLATFORM ? 90 : 220;
    particles->lifetime = 8.0;
    // Half a lifetime is simulated ahead, so the cloud does not start out empty.
    particles->preprocess = 4.0;
    particles->emission_shape = eng::CPUParticles3D::EmissionShape::Box;
    particles->emission_box_extents = {22.0f, 4.0f, 22.0f};
    particles->gravity = {0.0f, 0.08f, 0.0f};
    particles->initial_velocity_min = 0.1f;
    particles->initial_velocity_max = 0.4f;
    particles->direction = {0.3f, 1.0f, 0.1f};
    particles->spread = 60.0f;
    particles->scale_amount_min = 0.5f;
    particles->scale_amount_max = 1.2f;
    particles->color = {0.45f, 1.0f, 0.9f, 0.55f};
    particles->cast_shadow = false;
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->unshaded = true;
    mat->billboard = true;
    // Lets the particle colour set above reach the quad's material.
    mat->vertex_color = true;
    mat->blend_mode = eng::BlendMode::Add;
    mat->transparency = eng::Transparency::Alpha;
    // With additive blending and no depth writes, overlapping specks add up instead of cutting
    // each other out, whatever order they are drawn in.
    mat->depth_write = false;
    mat->cast_shadow = false;
    auto quad = eng::quad_mesh({0.06f, 0.06f});
    quad->surfaces()[0].material = mat;
    particles->mesh = quad;
    particles->set_position({0.0f, 3.0f, 0.0f});
    return particles;
}

}  // namespace tv
