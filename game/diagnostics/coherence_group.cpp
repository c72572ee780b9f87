/*
 * Checks that the game's content holds together: the audit must find no problem, items and recipes
 * must have their codex page, and recipe products and buildings must be obtainable. The coherence
 * group reads whatever catalogues the inventory holds when it is called, so the same checks serve
 * for different content. The snapshot group uses this: it lays the server's content over the
 * inventory, runs the coherence group under another label, then puts the player's bag back.
 */
#include <set>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/variant.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

namespace {

// Looks up each item's and recipe's page code in the set of codes the codex knows. Each flag
// starts true and stays false after the first miss, so one absent page fails its check; an empty
// catalogue passes, with a count of 0 in the text.
void check_pages(SelfTest& t, InventoryManager& inv, DiscoveryManager& dm) {
    const std::vector<std::string> codes = dm.all_codes();
    const std::set<std::string> known(codes.begin(), codes.end());
    bool items_ok = true;
    for (const std::string& id : inv.item_data.ids()) items_ok = items_ok && known.count(CodexContent::item_key(id));
    t.check(items_ok, eng::format("les %d objets ont leur fiche Codex", int(inv.item_data.size())));
    bool recipes_ok = true;
    for (const auto& r : inv.recipes) recipes_ok = recipes_ok && known.count(CodexContent::recipe_key(*r));
    t.check(recipes_ok, eng::format("les %d recettes ont leur fiche Codex", int(inv.recipes.size())));
}

// Compares two lists against what the codex says can be obtained. The count is per recipe, not per
// product: two recipes for the same unobtainable item add 2 to the number shown.
void check_obtainable(SelfTest& t, InventoryManager& inv) {
    const std::set<std::string> obtainable = CodexContent::obtainable();
    std::vector<std::string> missing;
    for (const auto& r : inv.recipes)
        if (!obtainable.count(r->output_item)) missing.push_back(r->output_item);
    t.check(missing.empty(), eng::format("le produit de chaque recette est obtenable (%d manquant(s))",
                                         int(missing.size())));
    // The same list serves for the buildings, so the recipes' misses must go first or they would
    // be counted again.
    missing.clear();
    for (const auto& b : inv.buildings)
        if (!obtainable.count(b->id)) missing.push_back(b->id);
    t.check(missing.empty(),
            eng::format("chaque bâtiment est obtenable (%d manquant(s))", int(missing.size())));
}

void check_page_sections(SelfTest& t, InventoryManager& inv, DiscoveryManager& dm) {
    bool recipe_ok = false;
    // With no recipe at all the flag stays false and the check fails; front() on an empty list
    // would be undefined.
    if (!inv.recipes.empty()) {
        const RecipeData& first = *inv.recipes.front();
        const std::string code = CodexContent::recipe_key(first);
        const auto sections = CodexContent::sections(code, dm.get_entry(code));
        // The first section must have one line per ingredient: a recipe with two inputs needs
        // exactly two lines there, and at least two more sections after it.
        recipe_ok = sections.size() >= 3 && sections.front().second.size() == first.inputs.size();
    }
    t.check(recipe_ok, "fiche de la première recette : ingrédients, station, résultat");

    // The name comes from the codex entry, so the check still holds if that entry is renamed. If
    // it has no name, the code itself is searched for.
    const std::string source_name = eng::get_string(dm.get_entry("FLO-0003"), "name", "FLO-0003");
    bool origin_named = false;
    for (const std::string& line : CodexContent::origins("resine"))
        origin_named = origin_named || line.find(source_name) != std::string::npos;
    const std::string resin_page = CodexContent::item_key("resine");
    const size_t resin_sections = CodexContent::sections(resin_page, dm.get_entry(resin_page)).size();
    t.check(origin_named && resin_sections >= 2,
            eng::format("fiche de la résine : origine « %s » et %d section(s)", source_name, int(resin_sections)));
}

}  // namespace

// The label is taken by value, so the coroutine owns its text for as long as it runs. The audit
// comes before the test for the two services, so its problems are printed even when one of them is
// absent.
eng::Task<void> run_coherence_group(SelfTest& t, std::string label) {
    SelfTest::print_line("--- cohérence : " + label + " ---");
    auto* inv = InventoryManager::get();
    auto* dm = DiscoveryManager::get();
    const std::vector<std::string> problems = CodexContent::audit();
    for (const std::string& problem : problems) SelfTest::print_line("       " + problem);
    t.check(problems.empty(), eng::format("cohérence %s : %d problème(s)", label, int(problems.size())));
    if (!inv || !dm) {
        t.check(false, "services de l'inventaire et du Codex présents");
        co_return;
    }
    check_pages(t, *inv, *dm);
    check_obtainable(t, *inv);
    check_page_sections(t, *inv, *dm);
    co_return;
}

eng::Task<void> run_snapshot_coherence_group(SelfTest& t) {
    auto* inv = InventoryManager::get();
    std::string text;
    eng::Variant snapshot;
    const bool read = eng::fs::read_text(eng::fs::res_path(SelfTest::SNAPSHOT_PATH), text);
    if (read) snapshot = eng::parse_json(text);
    // A file that can't be read leaves the snapshot at its default value, which fails here in the
    // same way as text that doesn't parse to an object.
    if (!inv || !snapshot.is_object()) {
        t.check(false, "instantané du contenu serveur lisible : " + SelfTest::SNAPSHOT_PATH);
        co_return;
    }
    // Copied before the content is applied, so the bag comes back as it was. Only the bag is
    // restored: the items and recipes laid over the catalogues are not taken out here.
    const Bag kept = inv->items;
    inv->apply_content(snapshot.value("items", eng::Variant::array()), snapshot.value("recipes", eng::Variant::array()));
    co_await run_coherence_group(t, "contenu serveur (instantané)");
    inv->items = kept;
    // Assigning the bag directly announces nothing, so the signal is sent by hand for whatever
    // displays it.
    inv->inventory_changed.emit();
}

}  // namespace tv
