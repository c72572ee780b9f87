#pragma once
// An item that can lie in the bag, and the cost maps (item -> quantity, in their written order)
// shared by recipes and buildings.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/variant.h"
#include "game/discovery/scannable_data.h"

namespace tv {

using Cost = std::vector<std::pair<std::string, int64_t>>;

// {"item": quantity, ...}; non-numeric quantities read as 0.
Cost cost_from_variant(const eng::Variant& v);
eng::Variant cost_to_variant(const Cost& cost);
int64_t cost_amount(const Cost& cost, const std::string& id);  // 0 when absent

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
