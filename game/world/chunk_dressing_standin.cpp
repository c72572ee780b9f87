// Stand-in dressing until the grass, decor and nature placement lands: only the lake's water
// plane, so that chunks below the lake level are not left dry.
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"

namespace tv {

eng::Node* ChunkManager::_water(Chunk& chunk) {
    static std::shared_ptr<eng::Mesh> plane;
    if (!plane) {
        plane = eng::plane_mesh(eng::Vec2(Terrain::CHUNK), 8, 8);
        auto mat = std::make_shared<eng::StandardMaterial>();
        mat->albedo = {0.18f, 0.42f, 0.5f, 0.8f};
        mat->transparency = eng::Transparency::Alpha;
        mat->roughness = 0.1f;
        for (auto& s : plane->surfaces()) s.material = mat;
    }
    auto* water = chunk.node->add_new_child<eng::MeshInstance3D>("Brine", plane);
    water->cast_shadow = false;
    water->set_position({(float(chunk.cx) + 0.5f) * Terrain::CHUNK, Terrain::LAKE_LEVEL, (float(chunk.cz) + 0.5f) * Terrain::CHUNK});
    return water;
}

void ChunkManager::_grass(Chunk&) {}
void ChunkManager::_decor(Chunk&) {}

}  // namespace tv
