/*
 * Binds each generator function to the name that main prints when it fails; main runs the entries
 * in list order.
 */
#include "tools/assetgen/generators.h"

#include "tools/assetgen/ambience_sounds.h"
#include "tools/assetgen/base/base_pieces.h"
#include "tools/assetgen/menu_backdrops.h"
#include "tools/assetgen/nature/nature_packs.h"
#include "tools/assetgen/ships/ship_models.h"

namespace assetgen {

const std::vector<Generator>& generators() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Generator> list = {
        {"ambience", generate_ambience},
        {"base_pieces", generate_base_pieces},
        {"menu_backdrops", generate_menu_backdrops},
        {"nature_fantasy", generate_fantasy_pack},
        {"nature_mega", generate_mega_pack},
        {"ship_models", generate_ship_models},
    };
    return list;
}

}  // namespace assetgen
