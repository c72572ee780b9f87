#include "game/building/building_scenes.h"

#include "game/building/base_piece.h"
#include "game/building/laboratory.h"
#include "game/discovery/exploration_links.h"
#include "game/world/packaged_scenes.h"

namespace tv {

void register_building_scenes() {
    register_packaged_scene("scenes/buildings/base_piece", [] { return std::make_unique<BasePiece>(); });
    register_packaged_scene("scenes/buildings/laboratory", [] { return std::make_unique<Laboratory>(); });
    links().scene_exists = [](const std::string& path) { return packaged_scene_exists(path); };
}

}  // namespace tv
