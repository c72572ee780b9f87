/*
 * Queues one draw item per node; a node with nothing to draw adds none.
 */
#include "engine/scene/mesh_instance_3d.h"

namespace eng {

void MeshInstance3D::add_to_scene(RenderScene& scene) {
    if (!mesh) return;
    DrawItem item = make_item();
    item.mesh = mesh;
    scene.items.push_back(std::move(item));
}

void MultiMeshInstance3D::add_to_scene(RenderScene& scene) {
    // A multimesh that has no mesh yet also counts as nothing to draw.
    if (!multimesh || !multimesh->mesh) return;
    DrawItem item = make_item();
    item.multimesh = multimesh;
    scene.items.push_back(std::move(item));
}

}  // namespace eng
