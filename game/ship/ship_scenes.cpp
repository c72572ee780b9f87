#include "game/ship/ship_scenes.h"

#include <memory>

#include "game/ship/ship.h"
#include "game/world/packaged_scenes.h"
#include "game/world/world.h"

namespace tv {

void register_ship_scenes() {
    register_packaged_scene(World::SHIP_SCENE, [] { return std::make_unique<Ship>(); });
}

}  // namespace tv
