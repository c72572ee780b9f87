/*
 * Gives the registry of packaged scenes a factory for each building scene and points the
 * scene_exists hook at that same registry, so paths registered later by other code are found too.
 */
#include "game/building/building_scenes.h"

#include "game/building/base_piece.h"
#include "game/building/laboratory.h"
#include "game/core/packaged_scenes.h"
#include "game/core/upward_hooks.h"

namespace tv {

void register_building_scenes() {
    register_packaged_scene("scenes/buildings/base_piece", [] { return std::make_unique<BasePiece>(); });
    register_packaged_scene("scenes/buildings/laboratory", [] { return std::make_unique<Laboratory>(); });
    UpwardHooks::get().scene_exists = [](const std::string& path) { return packaged_scene_exists(path); };
}

}  // namespace tv
