/*
 * Casts the game manager's world to a WorldHost, giving null without either.
 */
#include "game/core/world_host.h"

#include "game/core/game_manager.h"

namespace tv {

WorldHost* world_host() {
    auto* gm = GameManager::get();
    return gm ? dynamic_cast<WorldHost*>(gm->world.get()) : nullptr;
}

}  // namespace tv
