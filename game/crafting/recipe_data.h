#pragma once
// A way to turn items into another item.
#include <string>

#include "engine/core/variant.h"
#include "game/crafting/cost.h"

namespace tv {

class RecipeData {
public:
    std::string id;
    std::string display_name;
    Cost inputs;
    std::string output_item;
    int64_t output_amount = 1;
    bool requires_laboratory = false;
    std::string category;
    std::string code;
    int64_t tier = 1;
    std::string station = "main";
    int64_t craft_seconds = 0;

    static RecipeData from_variant(const eng::Variant& v);
};

}  // namespace tv
