/*
 * Derives rarity, kind and craft category from an item's record, letting a linked codex entry take
 * precedence. recipe_category falls back on item_kind of the recipe's output, so it depends on the
 * codex as well.
 */
#include "game/discovery/item_classification.h"

#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

const std::map<std::string, std::string> ItemClassification::CAT_NAMES = {
    {"materials", "Matériaux"}, {"equipment", "Équipement"}, {"technology", "Technologie"}};

namespace {

// A field of the codex entry of the record's codex code ("" without a registry).
std::string linked_field(const ItemData& d, const char* key, const std::string& def) {
    auto* dm = DiscoveryManager::get();
    return dm ? eng::get_string(dm->get_entry(d.codex_code), key, def) : def;
}

}  // namespace

// For a linked item the record's own rarity is not consulted, even when the codex gives none: the
// result is then "common".
std::string ItemClassification::item_rarity(const std::string& id) {
    const ItemData* d = InventoryManager::find_item(id);
    if (!d) return "common";
    if (!d->codex_code.empty()) {
        std::string r = linked_field(*d, "rarity", "common");
        return r.empty() ? "common" : r;
    }
    return d->rarity.empty() ? "common" : d->rarity;
}

std::string ItemClassification::item_kind(const std::string& id) {
    const ItemData* d = InventoryManager::find_item(id);
    if (!d) return "item";
    if (!d->codex_code.empty()) {
        std::string cat = linked_field(*d, "category", "");
        // Unlike rarity, an empty codex category falls through to the record's icon name.
        if (!cat.empty()) return cat;
    }
    return d->icon.empty() ? "item" : d->icon;
}

std::string ItemClassification::recipe_category(const RecipeData& recipe) {
    if (recipe.category == "materials" || recipe.category == "equipment" || recipe.category == "technology")
        return recipe.category;
    // The recipe names no known craft category, so its output decides: an output of kind "flora"
    // gives "materials", and a kind not listed here, such as "item", gives "equipment".
    std::string kind = item_kind(recipe.output_item);
    if (kind == "materials" || kind == "minerals" || kind == "flora" || kind == "fauna") return "materials";
    if (kind == "technologies") return "technology";
    return "equipment";
}

}  // namespace tv
