#include "game/world/world_links.h"

#include "game/core/game_manager.h"

namespace tv {

WorldLinks& world_links() {
    static WorldLinks links;
    return links;
}

int displayed_planet() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.displayed_planet ? gm->neighbours.displayed_planet() : 0;
}

int current_planet() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.planet_id ? gm->neighbours.planet_id() : 0;
}

bool universe_has_manifest() {
    auto* gm = GameManager::get();
    return gm && gm->neighbours.has_manifest && gm->neighbours.has_manifest();
}

bool story_mode_on() {
    auto* gm = GameManager::get();
    return gm && gm->story_mode;
}

}  // namespace tv
