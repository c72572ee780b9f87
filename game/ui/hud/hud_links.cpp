/*
 * Hands out one shared set of hooks, created on first call.
 */
#include "game/ui/hud/hud_links.h"

namespace tv {

HudLinks& hud_links() {
    static HudLinks links;
    return links;
}

}  // namespace tv
