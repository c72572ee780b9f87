/*
 * Takes a small set of server content through its whole path: written to a cache file, read back,
 * applied over the built-in catalogues, then crafted, equipped and used to unlock a building. The
 * steps form a chain on one shared inventory: crafting empties the bag, the effects need it free
 * of modules, and the lock check needs the speed module the effects step added. The group
 * redirects the cache to a test path while it runs, and restores the path and the bag at the end.
 */
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/variant.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/diagnostics/self_test_files.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/content_sync.h"
#include "game/ui/panels/inventory_panel.h"

namespace tv {

namespace {

// Builds one item in the form the service sends. The effect is null for a plain item, or a text
// made of a kind and a value, such as "speed:0.15".
eng::Variant service_item(const char* code, const char* slug, const char* name, const char* category,
                          const char* rarity, const char* icon, int stack_max, eng::Variant effect,
                          const char* description = "") {
    return {{"code", code},     {"slug", slug},           {"name", name},     {"category", category},
            {"rarity", rarity}, {"icon", icon},           {"stack_max", stack_max}, {"effect", std::move(effect)},
            {"description", description}};
}

// The slug serves twice, as the recipe's own id and as the item it yields, always one of it. The
// ingredient list holds a single entry, which is enough for these checks.
eng::Variant service_recipe(const char* code, const char* slug, const char* name, const char* station, int tier,
                            int seconds, const char* input, int amount) {
    return {{"code", code},
            {"slug", slug},
            {"name", name},
            {"result", {{"item", slug}, {"quantity", 1}}},
            {"station", station},
            {"tier", tier},
            {"craft_seconds", seconds},
            {"ingredients", eng::Variant::array({{{"item", input}, {"quantity", amount}}})}};
}

// The counts and values here are expected further down: six items in the cache, one new building,
// and the effects 0.15, 0.25 and 50. Changing an entry means changing the matching check.
eng::Variant service_items() {
    return eng::Variant::array({
        service_item("ITM-0011", "cordage", "Cordage lumineux", "material", "common", "materials", 99, nullptr),
        service_item("ITM-0019", "module_vitesse", "Module de vitesse", "module", "rare", "technologies", 1,
                     "speed:0.15"),
        service_item("ITM-0018", "sac_agrandi", "Sac agrandi", "module", "uncommon", "technologies", 1, "bag:50"),
        service_item("ITM-0017", "amelioration_scanner", "Amélioration du scanner", "module", "rare", "technologies",
                     1, "scan:0.25"),
        service_item("ITM-0027", "generateur", "Générateur", "building", "rare", "structures", 1,
                     "requires:module_vitesse", "Énergie."),
        service_item("ITM-0003", "quartz", "Quartz résonant", "resource", "common", "minerals", 99, nullptr),
    });
}

eng::Variant service_recipes() {
    return eng::Variant::array({
        service_recipe("REC-0005", "cordage", "Cordage lumineux", "main", 1, 3, "fougere", 3),
        service_recipe("REC-0013", "module_vitesse", "Module de vitesse", "laboratory", 2, 25, "cordage", 2),
        service_recipe("REC-0023", "generateur", "Générateur", "workshop", 3, 60, "quartz", 4),
    });
}

// The versions are grouped by kind, then keyed by code. One code of each kind is enough to tell an
// unchanged set from a changed one.
const eng::Variant VERSIONS = {{"items", {{"ITM-0011", 1}}}, {"recipes", {{"REC-0005", 1}}}};

// The interface's reason for refusing a craft, or the inventory's account of what is missing
// while the interface does not offer one.
template <class Panel>
std::string craft_refusal(const InventoryManager& inv, const RecipeData& recipe) {
    // Chosen at compile time, depending on whether the panel offers craft_reason. It has to stay
    // in a template: there the untaken branch is dropped, so a panel without that function still
    // compiles. An empty text means the craft is allowed.
    if constexpr (requires { Panel::craft_reason(recipe); })
        return Panel::craft_reason(recipe);
    else
        return inv.can_afford(recipe.inputs) ? "" : inv.missing_text(recipe.inputs);
}

bool has_recipe(const InventoryManager& inv, const std::string& id) { return inv.recipe_by_id(id) != nullptr; }

// Multipliers such as 1.15 have no exact binary form, so they are compared within a millionth.
bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Must run before any service content is applied, since it describes the catalogues as built in.
void check_builtin(SelfTest& t, const InventoryManager& inv) {
    t.check(has_recipe(inv, "fibre") && has_recipe(inv, "lampe") && has_recipe(inv, "resonateur"),
            "contenu intégré : recettes fibre, lampe et résonateur");
    t.check(!inv.buildings.empty() && inv.buildings.front()->id == "laboratoire" && inv.item_data.has("resine") &&
                inv.item_data.has("quartz"),
            "contenu intégré : laboratoire en tête, résine et quartz connus");
}

// Writes through ContentSync's current path, so the caller must have redirected it first or this
// would overwrite the cache in use.
void check_cache(SelfTest& t) {
    ContentSync::write_cache(VERSIONS, service_items(), service_recipes());
    const eng::Variant cache = ContentSync::read_cache();
    const size_t items = cache.value("items", eng::Variant::array()).size();
    const size_t recipes = cache.value("recipes", eng::Variant::array()).size();
    t.check(items == 6 && recipes == 3,
            eng::format("cache du contenu relu : %d objets, %d recettes", int(items), int(recipes)));
    // Only ITM-0011 moves, from 1 to 2, while the recipe stays the same: one changed version has
    // to be enough to ask for an update.
    const eng::Variant changed = {{"items", {{"ITM-0011", 2}}}, {"recipes", {{"REC-0005", 1}}}};
    t.check(!ContentSync::needs_update(VERSIONS, cache) && ContentSync::needs_update(changed, cache),
            "cache du contenu : à jour pour les mêmes versions, à refaire pour une version changée");
}

void check_crafting(SelfTest& t, InventoryManager& inv) {
    // An empty bag makes the refusal certain, and lets the three fougere added next be exactly
    // what the recipe uses up.
    inv.items.clear();
    const RecipeData* cordage = inv.recipe_by_id("cordage");
    // An unknown recipe gives an empty reason, which the check below counts as a failure.
    const std::string refused = cordage ? craft_refusal<InventoryPanel>(inv, *cordage) : "";
    t.check(!refused.empty(), "cordage refusé sans ingrédients : " + refused);
    inv.add("fougere", 3);
    // The order matters: the refusal is asked while the ingredients are still there, and the craft
    // runs only if there is none. The craft too answers with an empty text when it succeeds.
    const bool crafted = cordage && craft_refusal<InventoryPanel>(inv, *cordage).empty() && inv.craft(*cordage).empty();
    t.check(crafted && inv.count("cordage") == 1 && inv.count("fougere") == 0,
            "recette du service fabriquée : 1 cordage, plus de fougère");
}

void check_effects(SelfTest& t, InventoryManager& inv) {
    // Holds only with no module in the bag, which the crafting step ensures by leaving just one
    // cordage.
    t.check(near(inv.speed_mult(), 1.0) && near(inv.scan_mult(), 1.0), "sans module : vitesse et scan × 1.0");
    inv.add("module_vitesse", 1);
    inv.add("amelioration_scanner", 1);
    // Each bonus is added to 1: 1 + 0.15 for speed and 1 + 0.25 for the scan.
    t.check(near(inv.speed_mult(), 1.15) && near(inv.scan_mult(), 1.25),
            eng::format("modules : vitesse × %.2f, scan × %.2f", inv.speed_mult(), inv.scan_mult()));
    t.check(inv.stack_limit("quartz") == 99, eng::format("pile de quartz : %d", int(inv.stack_limit("quartz"))));
    inv.add("sac_agrandi", 1);
    // The larger bag adds its 50 to the item's own limit of 99, giving 149.
    t.check(inv.stack_limit("quartz") == 149,
            eng::format("sac agrandi : pile de quartz %d", int(inv.stack_limit("quartz"))));
    // Set directly to stand just under the limit: 140 + 20 would make 160, and add stops at 149.
    inv.items["quartz"] = 140;
    inv.add("quartz", 20);
    t.check(inv.count("quartz") == 149, eng::format("ajout plafonné : %d quartz", int(inv.count("quartz"))));
}

// Relies on the speed module still being in the bag from the effects step; erasing it must lock
// the building again.
void check_lock(SelfTest& t, InventoryManager& inv) {
    const BuildingData* generator = inv.building_by_id("generateur");
    t.check(generator && inv.building_lock(*generator).empty() && generator->requires_item == "module_vitesse",
            "générateur disponible avec le module de vitesse");
    inv.items.erase("module_vitesse");
    t.check(generator && !inv.building_lock(*generator).empty(), "générateur verrouillé sans le module de vitesse");
}

}  // namespace

eng::Task<void> run_content_group(SelfTest& t) {
    SelfTest::print_line("--- contenu serveur : cache, repli intégré, effets ---");
    auto* inv = InventoryManager::get();
    if (!inv) {
        t.check(false, "service de l'inventaire présent");
        co_return;
    }
    const Bag kept_bag = inv->items;
    check_builtin(t, *inv);
    // Counted before the service's content goes in, as the base for the comparison after it.
    const size_t recipe_count = inv->recipes.size(), building_count = inv->buildings.size();
    const std::string kept_path = ContentSync::cache_path;
    ContentSync::cache_path = ContentSync::TEST_PATH;

    check_cache(t);
    const eng::Variant cache = ContentSync::read_cache();
    // Applies what was read back from the cache, not the values built above, so anything lost on
    // the way through the file would show in the next checks.
    inv->apply_content(cache.value("items", eng::Variant::array()), cache.value("recipes", eng::Variant::array()));
    // Three recipes arrive but the total grows by two, so one of them takes the place of an id
    // already known. The laboratory must still come first, so the new building may not be put
    // ahead of it.
    t.check(inv->recipes.size() == recipe_count + 2 && inv->buildings.size() == building_count + 1 &&
                inv->building_by_id("generateur") && inv->buildings.front()->id == "laboratoire",
            "contenu du service ajouté : 2 recettes, le bâtiment générateur, l'ancien contenu gardé");

    check_crafting(t, *inv);
    check_effects(t, *inv);
    check_lock(t, *inv);

    // Loading a saved bag replaces the current one and does not apply the limits that add does:
    // 500 quartz stay 500, and an id the catalogues don't know is kept too.
    inv->from_dict({{"items", {{"quartz", 500}, {"fougere", 7}, {"inconnu_ancien", 2}}}});
    t.check(inv->items == Bag{{"fougere", 7}, {"inconnu_ancien", 2}, {"quartz", 500}},
            "ancien sac chargé intact : 500 quartz, 7 fougères, 2 inconnu_ancien");

    // Everything borrowed is given back: the test file is deleted, the cache path restored, and
    // the bag put back with a signal sent by hand because a direct assignment sends none.
    SelfTestFiles::remove(ContentSync::TEST_PATH);
    ContentSync::cache_path = kept_path;
    inv->items = kept_bag;
    inv->inventory_changed.emit();
    co_return;
}

}  // namespace tv
