/*
 * Plain value record of one item, filled from a variant by its static factory; one made without it
 * has empty texts, a zero stack limit and the default colour.
 */
#pragma once
// An item that can lie in the bag.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "game/core/rgb.h"
#include "game/crafting/cost.h"

namespace tv {

inline constexpr Rgb ITEM_DEFAULT_COLOR{0.18f, 0.83f, 0.88f};

class ItemData {
public:
    std::string id;
    std::string display_name;
    std::string description;
    Rgb color = ITEM_DEFAULT_COLOR;
    std::string codex_code;
    std::string code;
    std::string category;
    std::string rarity;
    std::string icon;
    int64_t stack_max = 0;
    std::string effect;

    static ItemData from_variant(const eng::Variant& v);
};

}  // namespace tv
