// The chunk manager's dressing steps, handed to its ChunkDressing (made once per manager, so the
// shared meshes and the water material are built once per planet scene).
#include "game/world/chunk_dressing.h"
#include "game/world/chunk_manager.h"
#include "game/core/platform.h"
#include "game/world/terrain.h"

namespace tv {

namespace {

ChunkDressing& dressing_of(ChunkManager& manager) {
    if (!manager.dressing) manager.dressing = ChunkDressing::for_terrain(*manager.terrain, MOBILE_PLATFORM);
    return *manager.dressing;
}

}  // namespace

eng::Node* ChunkManager::_water(Chunk& chunk) { return dressing_of(*this).water(chunk.cx, chunk.cz, *chunk.node); }

void ChunkManager::_grass(Chunk& chunk) { dressing_of(*this).grass(chunk.cx, chunk.cz, *chunk.node); }

void ChunkManager::_decor(Chunk& chunk) { dressing_of(*this).decor(chunk.cx, chunk.cz, *chunk.node); }

std::string ChunkManager::nature_pack(int64_t world_seed) { return ChunkDressing::nature_pack(world_seed); }

}  // namespace tv
