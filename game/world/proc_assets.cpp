/*
 * Builds a scannable's visual as a box of random size, coloured by category, under a root node
 * that the caller owns.
 */
#include "game/world/proc_assets.h"

#include "engine/math/variant_math.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/discovery/scannable_data.h"

namespace tv {

std::unique_ptr<eng::Node3D> ProcAssets::build_scannable(const ScannableData& data, eng::Rng& rng) {
    auto root = std::make_unique<eng::Node3D>("Visual");
    // The single draw from the generator; the same generator state gives the same size.
    float size = rng.randf_range(0.6f, 1.0f);
    auto mesh = eng::box_mesh(eng::Vec3(size, size * 1.4f, size));
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->albedo = data.category == "fauna" ? eng::Vec4(0.9f, 0.5f, 0.3f, 1) : eng::Vec4(0.3f, 0.8f, 0.9f, 1);
    for (auto& s : mesh->surfaces()) s.material = mat;
    auto* mi = root->add_new_child<eng::MeshInstance3D>("Mesh", mesh);
    // Raised by half its height so the box stands on the root's origin: size 0.8 gives a height of
    // 1.12 and a centre at 0.56.
    mi->set_position({0, size * 0.7f, 0});
    root->set_meta("solid", data.category == "fauna" ? 0.0 : 0.4);
    return root;
}

}  // namespace tv
