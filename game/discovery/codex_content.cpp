/*
 * Links items, buildings and recipes to Codex codes and writes pages for those the Codex does not
 * cover. A code is "real" when a local record or a service entry exists for it; item_key and
 * recipe_key prefer such a code and otherwise derive one. generate() goes through the inventory,
 * skips real codes and fills the other pages from the category, rarity and property helpers. The
 * functions keep no state: they ask the managers and the service hook on each call, so results
 * follow what is loaded at that moment.
 */
#include "game/discovery/codex_content.h"

#include <cmath>

#include "engine/core/text.h"

#include "game/discovery/discovery_manager.h"
#include "game/discovery/spawn_tables.h"
#include "game/inventory/inventory_manager.h"
#include "game/discovery/item_classification.h"
#include "game/core/upward_hooks.h"

namespace tv {

// Item categories to Codex categories. One that is not listed here is no error: item_category()
// goes on to its other clues.
const std::map<std::string, std::string> CodexContent::ITEM_CATEGORY = {
    {"resource", "resources"}, {"material", "materials"}, {"consumable", "materials"},
    {"tool", "equipment"},     {"module", "technologies"}, {"building", "buildings"}};

// Crafting categories to Codex categories, used for items known only as a recipe's output; a
// missing one becomes "materials".
const std::map<std::string, std::string> CodexContent::CRAFT_TO_CODEX = {
    {"materials", "materials"}, {"equipment", "equipment"}, {"technology", "technologies"}};

namespace {

const ScannableData* local_record(const std::string& code) {
    auto* dm = DiscoveryManager::get();
    return dm ? dm->local(code) : nullptr;
}

// value × 100 rounded half away from zero.
int64_t percent(const std::string& value) {
    // Reads the leading number and ignores what follows it. Text without a number, infinity and
    // NaN give 0. Rounding matters because 0.29 × 100 is slightly below 29 in floating point and
    // truncation would show 28.
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !std::isfinite(v)) return 0;
    return int64_t(std::llround(v * 100.0));
}

}  // namespace

// Gives an object in every case, empty when the hook is unset or replies with another type, so
// callers can use empty() and contains() directly.
eng::Variant CodexContent::service_entry(const std::string& code) {
    const UpwardHooks& hooks = UpwardHooks::get();
    eng::Variant e = hooks.service_entry ? hooks.service_entry(code) : eng::Variant::object();
    return e.is_object() ? e : eng::Variant::object();
}

bool CodexContent::is_real(const std::string& code) {
    return local_record(code) != nullptr || !service_entry(code).empty();
}

// The service's category wins over the local record. A category that is present but not text gives
// an empty string, without falling back to the local one.
std::string CodexContent::real_category(const std::string& code) {
    eng::Variant e = service_entry(code);
    if (e.contains("category")) return e["category"].is_string() ? e["category"].get<std::string>() : "";
    const ScannableData* r = local_record(code);
    return r ? r->category : "";
}

// Tries the linked Codex code, then the item's own code, then one built from the id: "plank" with
// neither gives "ITM-PLANK". Ids without item data, such as a building's, go straight to the last
// form.
std::string CodexContent::item_key(const std::string& id) {
    if (const ItemData* d = InventoryManager::find_item(id)) {
        // A linked entry filed under recipes is left to recipe_key(), so the item and its recipe
        // do not claim the same page.
        if (!d->codex_code.empty() && is_real(d->codex_code) && real_category(d->codex_code) != "recipes")
            return d->codex_code;
        if (!d->code.empty()) return d->code;
    }
    return "ITM-" + eng::text::to_upper(id);
}

// The mirror of item_key(): the output item's linked code is taken only when that entry is a
// recipe.
std::string CodexContent::recipe_key(const RecipeData& recipe) {
    if (const ItemData* out = InventoryManager::find_item(recipe.output_item))
        if (!out->codex_code.empty() && is_real(out->codex_code) && real_category(out->codex_code) == "recipes")
            return out->codex_code;
    // Swaps the four-character prefix, so "REC-0007" becomes "FAB-0007"; any other code is ignored
    // in favour of the id.
    if (recipe.code.rfind("REC-", 0) == 0) return "FAB-" + recipe.code.substr(4);
    return "FAB-" + eng::text::to_upper(recipe.id);
}

const BuildingData* CodexContent::building_of(const std::string& id) {
    auto* inv = InventoryManager::get();
    return inv ? inv->building_by_id(id) : nullptr;
}

const RecipeData* CodexContent::recipe_of(const std::string& id) {
    auto* inv = InventoryManager::get();
    return inv ? inv->recipe_by_id(id) : nullptr;
}

// Inverse of item_key(), found by computing each item's key until one matches. The first match
// wins, and buildings without item data are not searched.
std::string CodexContent::item_for_real(const std::string& code) {
    auto* inv = InventoryManager::get();
    if (!inv) return "";
    for (const std::string& id : inv->item_data.ids())
        if (item_key(id) == code) return id;
    return "";
}

// The pointer returned is borrowed from the inventory's recipe list, which keeps ownership.
const RecipeData* CodexContent::recipe_for_real(const std::string& code) {
    auto* inv = InventoryManager::get();
    if (!inv) return nullptr;
    for (const auto& r : inv->recipes)
        if (recipe_key(*r) == code) return r.get();
    return nullptr;
}

// Goes from the surest clue to the weakest: the item's own category, a building with this id, a
// harvestable source, then the first recipe that produces it. "materials" is the last resort.
std::string CodexContent::item_category(const std::string& id) {
    if (const ItemData* d = InventoryManager::find_item(id)) {
        auto it = ITEM_CATEGORY.find(d->category);
        if (it != ITEM_CATEGORY.end()) return it->second;
    }
    if (building_of(id)) return "buildings";
    if (!harvest_sources(id).empty()) return "resources";
    if (auto* inv = InventoryManager::get())
        for (const auto& r : inv->recipes)
            if (r->output_item == id) {
                auto it = CRAFT_TO_CODEX.find(ItemClassification::recipe_category(*r));
                return it == CRAFT_TO_CODEX.end() ? "materials" : it->second;
            }
    return "materials";
}

std::string CodexContent::item_rarity(const std::string& id) {
    const ItemData* d = InventoryManager::find_item(id);
    return d && !d->rarity.empty() ? d->rarity : "common";
}

// Only properties with something to show are listed: a stack limit of 0 or less, or an effect that
// effect_text() does not recognise, adds no row.
Properties CodexContent::item_properties(const std::string& id) {
    Properties props;
    const ItemData* d = InventoryManager::find_item(id);
    if (!d) return props;
    if (d->stack_max > 0) props.emplace_back("Pile maximale", std::to_string(d->stack_max));
    std::string effect = effect_text(d->effect);
    if (!effect.empty()) props.emplace_back("Effet", effect);
    return props;
}

// Effects are written "kind:value": "speed:0.15" reads as +15 %, while "bag:2.9" is cut to 2 whole
// units. A missing colon or an unknown kind gives an empty string, which callers take as no
// effect.
std::string CodexContent::effect_text(const std::string& effect) {
    size_t colon = effect.find(':');
    if (colon == std::string::npos) return "";
    std::string kind = effect.substr(0, colon);
    std::string value = effect.substr(colon + 1);
    if (kind == "speed") return "vitesse de déplacement +" + std::to_string(percent(value)) + " %";
    if (kind == "scan") return "portée du scanner +" + std::to_string(percent(value)) + " %";
    if (kind == "bag") {
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        int64_t units = std::isfinite(v) ? int64_t(std::trunc(v)) : 0;
        return "chaque pile de l'inventaire +" + std::to_string(units) + " unités";
    }
    return "";
}

std::string CodexContent::result_text(const RecipeData& recipe) {
    auto* inv = InventoryManager::get();
    std::string name = inv ? inv->item_name(recipe.output_item) : recipe.output_item;
    return std::to_string(recipe.output_amount) + " × " + name;
}

// True for codes in one of the four spawn tables, or for the two named in the last line, which are
// accepted whatever the tables hold.
bool CodexContent::spawns(const std::string& code) {
    for (const auto& r : spawn::RESOURCES)
        if (r.code == code) return true;
    for (const auto& r : spawn::LOOT)
        if (r.code == code) return true;
    for (const auto& r : spawn::CREATURES)
        if (r.code == code) return true;
    for (const auto& r : spawn::STARTERS)
        if (r.code == code) return true;
    return code == "STR-0001" || code == "ANO-0001";
}

// A record counts as a source only if it yields this item, in a positive amount, and can appear in
// the world. The result follows the manager's local order and holds pointers borrowed from it.
std::vector<const ScannableData*> CodexContent::harvest_sources(const std::string& id) {
    std::vector<const ScannableData*> out;
    auto* dm = DiscoveryManager::get();
    if (!dm) return out;
    for (const std::string& code : dm->local_order) {
        const ScannableData* r = dm->local(code);
        if (r && r->yield_item == id && r->yield_amount > 0 && spawns(code)) out.push_back(r);
    }
    return out;
}

static eng::Variant properties_variant(const Properties& props) {
    eng::Variant out = eng::Variant::object();
    for (const auto& [label, value] : props) out[label] = value;
    return out;
}

// Items and buildings go first, recipes second, and a recipe whose key already has a page is
// skipped, so the earlier page stays. Without an inventory the result is an empty object.
eng::Variant CodexContent::generate() {
    eng::Variant pages = eng::Variant::object();
    auto* inv = InventoryManager::get();
    if (!inv) return pages;
    std::vector<std::string> ids = inv->item_data.ids();
    // Adds only buildings that have no item data, so an id present in both lists is handled once,
    // as an item.
    for (const auto& b : inv->buildings)
        if (!inv->item_data.has(b->id)) ids.push_back(b->id);
    for (const std::string& id : ids) {
        std::string key = item_key(id);
        if (is_real(key)) continue;
        const ItemData* d = inv->item_data.find(id);
        // An id without item data came from the building list just above, so b is set whenever d
        // is null; the fields below rely on that.
        const BuildingData* b = d ? nullptr : building_of(id);
        pages[key] = eng::Variant{{"code", key},
                                  {"name", d ? inv->item_name(id) : b->display_name},
                                  {"category", item_category(id)},
                                  {"rarity", item_rarity(id)},
                                  {"summary", d ? d->description : b->description},
                                  {"properties", properties_variant(item_properties(id))},
                                  {"remote", false},
                                  {"generated", true},
                                  {"item", id}};
    }
    for (const auto& r : inv->recipes) {
        std::string key = recipe_key(*r);
        if (is_real(key) || pages.contains(key)) continue;
        // A recipe has no rarity of its own here and takes that of its output item. The "recipe"
        // field holds its id, where the pages above carry "item".
        pages[key] = eng::Variant{{"code", key},
                                  {"name", r->display_name},
                                  {"category", "recipes"},
                                  {"rarity", item_rarity(r->output_item)},
                                  {"summary", "Recette : " + result_text(*r) + "."},
                                  {"properties", eng::Variant::object()},
                                  {"remote", false},
                                  {"generated", true},
                                  {"recipe", r->id}};
    }
    return pages;
}

}  // namespace tv
