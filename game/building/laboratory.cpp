/*
 * Builds the laboratory in code when it enters the tree: a single mesh for the exterior, then the
 * ring, a light, a static body for collisions and a label as child nodes. enter_tree builds this
 * once and keeps a pointer to the ring. process turns the ring each frame from the accumulated
 * time t.
 */
#include "game/building/laboratory.h"

#include <cmath>
#include <numbers>

#include "engine/math/color.h"
#include "engine/render/primitives.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/models/mesh_builder.h"
#include "game/models/proc_assets.h"

namespace tv {

namespace {

eng::Transform3D xf(const eng::Vec3& position, const eng::Vec3& rotation = eng::Vec3(0),
                    const eng::Vec3& scale = eng::Vec3(1)) {
    return ProcAssets::xf(position, rotation, scale);
}

std::shared_ptr<eng::Mesh> exterior_mesh() {
    using L = Laboratory;
    MeshBuilder b;
    b.add(*ProcAssets::cyl(3.4f, 3.6f, 0.6f, 24), xf({0, 0.3f, 0}), L::DARK);
    b.add(*ProcAssets::cyl(3.25f, 3.25f, 0.12f, 24), xf({0, 0.65f, 0}), L::CYAN, 1.0f);
    b.add(*ProcAssets::sphere(3.0f, 24, 10, true), xf({0, 0.6f, 0}, eng::Vec3(0), {1, 0.85f, 1}), L::HULL);
    // One unit cube serves the panels and the entrance; the scale in each transform gives the real
    // size.
    auto box = eng::box_mesh(eng::Vec3(1));
    // Six panels stand 60 degrees apart on a circle of radius 2.55: k = 1 gives x = 1.275 and z of
    // about 2.21. The yaw of -a turns the thin side of each box outward.
    for (int k = 0; k < 6; ++k) {
        const float a = float(k) * float(std::numbers::pi) / 3.0f;
        b.add(*box, xf({2.55f * std::cos(a), 1.5f, 2.55f * std::sin(a)}, {0, -a, 0.45f}, {0.12f, 0.7f, 1.1f}),
              L::CYAN, 0.9f);
    }
    b.add(*box, xf({0, 1.1f, 2.9f}, eng::Vec3(0), {1.4f, 1.8f, 0.8f}), L::DARK);
    // The porch ends at z = 2.9 + 0.4 = 3.3, while this glowing panel spans 3.29 to 3.33, so it
    // stands out slightly instead of sharing a plane with the porch.
    b.add(*box, xf({0, 1.1f, 3.31f}, eng::Vec3(0), {0.9f, 1.4f, 0.04f}), L::CYAN, 0.7f);
    b.add(*ProcAssets::cyl(0.05f, 0.1f, 2.5f, 6), xf({1.0f, 4.0f, -0.6f}), L::DARK);
    b.add(*ProcAssets::sphere(0.16f), xf({1.0f, 5.3f, -0.6f}), L::TURQUOISE, 1.0f);
    return b.commit(ProcAssets::vcol_material());
}

}  // namespace

// A node can enter the tree more than once; without the flag each entry would add a second set of
// children.
void Laboratory::enter_tree() {
    if (_built) return;
    _built = true;
    add_to_group("building");
    _build_exterior();
}

void Laboratory::_build_exterior() {
    add_child(std::make_unique<eng::MeshInstance3D>("Exterior", exterior_mesh()));

    auto halo = std::make_unique<eng::MeshInstance3D>("Ring", eng::torus_mesh(3.6f, 3.75f));
    auto hologram = ProcAssets::packaged_shader("hologram");
    hologram->set_shader_parameter("color", CYAN);
    hologram->set_shader_parameter("strength", 1.0f);
    halo->material_override = hologram;
    halo->cast_shadow = false;
    halo->set_position({0, 3.4f, 0});
    // The tree takes ownership of the node; ring only refers to it, for process to animate.
    ring = static_cast<eng::MeshInstance3D*>(add_child(std::move(halo)));

    auto light = std::make_unique<eng::OmniLight3D>("Light");
    light->light_color = eng::Vec4(CYAN, 1.0f);
    light->light_energy = 2.0f;
    light->range = 10.0f;
    light->set_position({0, 3.0f, 0});
    add_child(std::move(light));

    auto body = std::make_unique<eng::StaticBody3D>("Body");
    auto shape = std::make_unique<eng::CollisionShape3D>(eng::Shape3D::cylinder(3.4f, 4.0f));
    // Raised by half its height of 4, so that the cylinder rests on the ground.
    shape->set_position({0, 2.0f, 0});
    body->add_child(std::move(shape));
    add_child(std::move(body));

    auto label = std::make_unique<eng::Label3D>("Label", "LABORATOIRE");
    label->billboard = true;
    label->font_size = 48;
    label->pixel_size = 0.01f;
    label->text_color = eng::Vec4(CYAN, 1.0f);
    label->outline_size = 10;
    label->outline_modulate = eng::Color::hex("05080d").to_vec4();
    label->set_position({0, 6.0f, 0});
    add_child(std::move(label));
}

// The ring turns about y at 0.4 radians per second, one full turn in about 15.7 seconds, while its
// tilt on x and z sways within 0.15 radians.
void Laboratory::process(double dt) {
    t += dt;
    if (ring) ring->set_rotation({0.15f * float(std::sin(0.5 * t)), 0.4f * float(t), 0.15f * float(std::cos(0.4 * t))});
}

}  // namespace tv
