#pragma once
// CodexContent: what the codex knows of items, buildings and recipes. Their codex codes (item
// and recipe keys), the generated pages of those without a real page, the French texts of a page
// (where a thing lives, how an item is obtained and used), the set of obtainable items, and the
// content audit. Stateless: everything is read from the services' catalogues.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/variant.h"
#include "game/inventory/building_data.h"
#include "game/crafting/recipe_data.h"
#include "game/discovery/scannable_data.h"

namespace tv {

class CodexContent {
public:
    using Section = std::pair<std::string, std::vector<std::string>>;

    static const std::map<std::string, std::string> ITEM_CATEGORY;
    static const std::map<std::string, std::string> CRAFT_TO_CODEX;
    // How many times a scannable object can be harvested before it grows back.
    static constexpr int HARVEST_CHARGES = 3;

    // --- keys and generated pages ---
    static bool is_real(const std::string& code);
    // The web service's codex entry of a code; an empty dictionary without one (or without the service).
    static eng::Variant service_entry(const std::string& code);
    static std::string real_category(const std::string& code);
    static std::string item_key(const std::string& id);
    static std::string recipe_key(const RecipeData& recipe);
    static const BuildingData* building_of(const std::string& id);
    static const RecipeData* recipe_of(const std::string& id);
    static std::string item_for_real(const std::string& code);
    static const RecipeData* recipe_for_real(const std::string& code);
    static std::string item_category(const std::string& id);
    static std::string item_rarity(const std::string& id);
    static Properties item_properties(const std::string& id);
    static std::string effect_text(const std::string& effect);
    static std::string result_text(const RecipeData& recipe);
    static bool spawns(const std::string& code);
    static std::vector<const ScannableData*> harvest_sources(const std::string& id);
    static eng::Variant generate();

    // --- page texts ---
    static std::string biome_name(int index);
    static std::vector<std::string> where(const std::string& code);
    static std::vector<std::string> origins(const std::string& id);
    static std::vector<std::string> usages(const std::string& id);
    static std::vector<std::string> cost_lines(const Cost& cost);
    static std::vector<Section> recipe_sections(const RecipeData& recipe);
    static std::vector<Section> item_sections(const std::string& id);
    static std::vector<Section> sections(const std::string& code, const eng::Variant& entry);
    static std::string hint(const eng::Variant& entry);

    // --- content checks ---
    static std::set<std::string> obtainable();
    static std::vector<std::string> audit();
};

}  // namespace tv
