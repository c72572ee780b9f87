#pragma once
// How the interface and the codex classify items and recipes: an item's rarity and icon kind,
// and a recipe's craft category with the craft category names. The inventory panel offers these
// as its own class-wide functions; they live with the codex, because an item linked to a codex
// entry takes its rarity and kind from that entry. They keep no state.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "game/crafting/recipe_data.h"

namespace tv {

class ItemClassification {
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

    // The rarity of the item's codex entry when the record has a codex code, else the record's;
    // "common" when neither gives one.
    static std::string item_rarity(const std::string& id);
    // The category of the item's codex entry, else the record's icon name, else "item".
    static std::string item_kind(const std::string& id);
    // "materials", "equipment" or "technology".
    static std::string recipe_category(const RecipeData& recipe);
};

}  // namespace tv
