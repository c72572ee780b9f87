#pragma once
// InventoryPanel's classification of items and recipes, shared by the whole interface and the
// codex: an item's rarity and icon kind, and a recipe's craft category.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "game/crafting/recipe_data.h"

namespace tv {

class InventoryPanel {
public:
    struct CraftCat {
        std::string_view id;
        std::string_view label;
        std::string_view icon;
    };
    static constexpr std::array<CraftCat, 4> CRAFT_CATS{{
        {"", "Tout", "item"},
        {"materials", "Matériaux", "materials"},
        {"equipment", "Équipement", "recipes"},
        {"technology", "Technologie", "technologies"},
    }};
    static const std::map<std::string, std::string> CAT_NAMES;

    static std::string item_rarity(const std::string& id);
    static std::string item_kind(const std::string& id);
    static std::string recipe_category(const RecipeData& recipe);
};

}  // namespace tv
