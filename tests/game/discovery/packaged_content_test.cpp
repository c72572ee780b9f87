// The packaged content: the codex records, catalogues and quests that ship with the game, checked
// against the content audit and against what the rest of the game relies on.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "game/discovery/codex_content.h"
#include "game/ui/panels/inventory_panel.h"
#include "tests/game/exploration_fixture.h"

using tv::CodexContent;

namespace {

// The records that the self-check's content group lays over the catalogues before it judges the
// packaged server snapshot; both stay in the catalogues for that judgement.
const char* SERVICE_ITEMS = R"([
  {"code": "ITM-0011", "slug": "cordage", "name": "Cordage lumineux", "category": "material", "rarity": "common", "icon": "materials", "stack_max": 99, "effect": null, "description": ""},
  {"code": "ITM-0019", "slug": "module_vitesse", "name": "Module de vitesse", "category": "module", "rarity": "rare", "icon": "technologies", "stack_max": 1, "effect": "speed:0.15", "description": ""},
  {"code": "ITM-0018", "slug": "sac_agrandi", "name": "Sac agrandi", "category": "module", "rarity": "uncommon", "icon": "technologies", "stack_max": 1, "effect": "bag:50", "description": ""},
  {"code": "ITM-0017", "slug": "amelioration_scanner", "name": "Amélioration du scanner", "category": "module", "rarity": "rare", "icon": "technologies", "stack_max": 1, "effect": "scan:0.25", "description": ""},
  {"code": "ITM-0027", "slug": "generateur", "name": "Générateur", "category": "building", "rarity": "rare", "icon": "structures", "stack_max": 1, "effect": "requires:module_vitesse", "description": "Énergie."},
  {"code": "ITM-0003", "slug": "quartz", "name": "Quartz résonant", "category": "resource", "rarity": "common", "icon": "minerals", "stack_max": 99, "effect": null, "description": ""}])";
// These recipes build on one another: cordage comes from fougere, module_vitesse from cordage,
// generateur from quartz. A recipe's output has to match an item slug and its ingredients have to
// be known, or the coherence check would find a product nobody can obtain.
const char* SERVICE_RECIPES = R"([
  {"code": "REC-0005", "slug": "cordage", "name": "Cordage lumineux", "result": {"item": "cordage", "quantity": 1}, "station": "main", "tier": 1, "craft_seconds": 3, "ingredients": [{"item": "fougere", "quantity": 3}]},
  {"code": "REC-0013", "slug": "module_vitesse", "name": "Module de vitesse", "result": {"item": "module_vitesse", "quantity": 1}, "station": "laboratory", "tier": 2, "craft_seconds": 25, "ingredients": [{"item": "cordage", "quantity": 2}]},
  {"code": "REC-0023", "slug": "generateur", "name": "Générateur", "result": {"item": "generateur", "quantity": 1}, "station": "workshop", "tier": 3, "craft_seconds": 60, "ingredients": [{"item": "quartz", "quantity": 4}]}])";

// The world is built without the false argument that the other fixtures pass, so it starts with
// the shipped catalogues and quests instead of an empty set. The inventory reference comes after
// the world because it refers into it.
class Packaged : public ::testing::Test {
protected:
    tvtest::ExplorationWorld w;
    tv::InventoryManager& inv = *w.inv;
    const tv::RecipeData& recipe(const std::string& id) {
        const tv::RecipeData* r = inv.recipe_by_id(id);
        EXPECT_NE(r, nullptr) << id;
        return *r;
    }
};

// The rules that must hold for any state of the catalogues, kept apart so that the shipped content
// and the content with service records on top are judged alike. It reads the live catalogues and
// must run after every overlay is applied.
void expect_coherent(tvtest::ExplorationWorld& w) {
    EXPECT_EQ(CodexContent::audit(), std::vector<std::string>{});
    std::vector<std::string> all = w.dm->all_codes();
    std::set<std::string> codes(all.begin(), all.end());
    // Holds ids of items and buildings alike, since recipe outputs and buildings are both looked
    // up in it below.
    std::set<std::string> ok = CodexContent::obtainable();
    // Each item needs a page among the codex codes, be it a real record or a generated one;
    // item_key picks the one that applies.
    for (const std::string& id : w.inv->item_data.ids()) EXPECT_TRUE(codes.count(CodexContent::item_key(id))) << id;
    for (const auto& r : w.inv->recipes) {
        EXPECT_TRUE(codes.count(CodexContent::recipe_key(*r))) << r->id;
        // A recipe whose output is not obtainable would be a dead end, for instance when one of
        // its ingredients has no source.
        EXPECT_TRUE(ok.count(r->output_item)) << r->id;
    }
    for (const auto& b : w.inv->buildings) EXPECT_TRUE(ok.count(b->id)) << b->id;
    const tv::RecipeData& first = *w.inv->recipes.front();
    auto sections = CodexContent::sections(CodexContent::recipe_key(first), w.dm->get_entry(CodexContent::recipe_key(first)));
    // Stops here when sections are missing, because the next line reads the first one. That
    // section lists the ingredients, one line for each input.
    ASSERT_GE(sections.size(), 3u);
    EXPECT_EQ(sections[0].second.size(), first.inputs.size());
    // The plant's name is read from its entry, not written out, so the check still holds after
    // service records rename it. FLO-0003 is the record that yields resine, so one origin line has
    // to mention it.
    std::string fern_tree = eng::get_string(w.dm->get_entry("FLO-0003"), "name");
    auto origins = CodexContent::origins("resine");
    EXPECT_TRUE(std::any_of(origins.begin(), origins.end(),
                            [&](const std::string& l) { return l.find(fern_tree) != std::string::npos; }));
    EXPECT_GE(CodexContent::item_sections("resine").size(), 2u);
}

TEST_F(Packaged, PassesTheAuditWithNoLine) { expect_coherent(w); }

TEST_F(Packaged, StaysCoherentWithTheServiceRecordsAndTheSnapshot) {
    // The service records go in first and the snapshot over them. Each call adds to the catalogues
    // instead of replacing them, so both remain for the final check.
    inv.apply_content(eng::parse_json(SERVICE_ITEMS), eng::parse_json(SERVICE_RECIPES));
    std::string text;
    ASSERT_TRUE(eng::fs::read_text(eng::fs::res_path("diagnostics/contenu_serveur.json"), text));
    eng::Variant snapshot = eng::parse_json(text);
    ASSERT_TRUE(snapshot.is_object());
    // Counted after the first overlay, so the growth checked below is owed to the snapshot alone.
    size_t recipes_before = inv.recipes.size(), buildings_before = inv.buildings.size();
    inv.apply_content(eng::get_list(snapshot, "items"), eng::get_list(snapshot, "recipes"));
    EXPECT_GT(inv.recipes.size(), recipes_before);
    EXPECT_GT(inv.buildings.size(), buildings_before);
    // The laboratory has to stay first through the merges; another test here reads it as the front
    // of the list.
    EXPECT_EQ(inv.buildings.front()->id, "laboratoire");
    expect_coherent(w);
}

// Pins the codes, yields and costs that other parts use by name. Changing one of these values in
// the content means changing whatever depends on it too.
TEST_F(Packaged, RecordsTheWorldAndTheSelfCheckRelyOn) {
    const tv::ScannableData* fern = w.dm->local("FLO-0001");
    ASSERT_NE(fern, nullptr);
    EXPECT_EQ(fern->category, "flora");
    EXPECT_EQ(fern->yield_item, "fougere");
    EXPECT_EQ(fern->yield_amount, 2);
    struct Yield {
        std::string code, rarity, item;
    } yields[] = {{"FLO-0003", "rare", "resine"}, {"MIN-0003", "epic", "noyau_echo"}};
    for (const Yield& y : yields) {
        ASSERT_NE(w.dm->local(y.code), nullptr);
        EXPECT_EQ(w.dm->local(y.code)->rarity, y.rarity);
        EXPECT_EQ(w.dm->local(y.code)->yield_item, y.item);
    }
    for (const char* code : {"FAU-0001", "FAU-0002", "FAU-0003", "STR-0001", "ANO-0001", "BIO-0001", "BIO-0002",
                             "BIO-0003", "MAT-0001", "REC-0901", "TEC-0001"})
        EXPECT_NE(w.dm->local(code), nullptr) << code;
    EXPECT_NE(dynamic_cast<const tv::BiomeData*>(w.dm->local("BIO-0002")), nullptr);

    // Two fougere are exactly what one harvest of FLO-0001 yields, so a single fern and one coral
    // pay for the first craft.
    EXPECT_EQ(recipe("fibre").inputs, (tv::Cost{{"fougere", 2}, {"corail", 1}}));
    EXPECT_FALSE(recipe("fibre").requires_laboratory);
    EXPECT_EQ(recipe("resonateur").inputs, (tv::Cost{{"quartz", 3}, {"sel_noir", 1}, {"lampe", 1}}));
    EXPECT_TRUE(recipe("resonateur").requires_laboratory);
    EXPECT_EQ(CodexContent::item_key("fibre"), "MAT-0001");
    // An item and its recipe have separate pages: fibre has the real record MAT-0001, but its
    // recipe only a generated FAB- page, while the recipe for lampe has a real one. Searching
    // backwards from position 0 with result 0 tests that the key starts with the prefix.
    EXPECT_EQ(CodexContent::recipe_key(recipe("fibre")).rfind("FAB-", 0), 0u);
    EXPECT_EQ(CodexContent::recipe_key(recipe("lampe")), "REC-0901");
    EXPECT_TRUE(eng::get_bool(w.dm->get_entry(CodexContent::item_key("fougere")), "generated"));

    std::map<std::string, std::string> categories;
    for (const auto& r : inv.recipes) categories[r->id] = tv::InventoryPanel::recipe_category(*r);
    EXPECT_EQ(categories["fibre"], "materials");
    EXPECT_EQ(categories["lampe"], "equipment");
    // Exactly one recipe may count as technology; the next line says which, so a new one in that
    // category fails here.
    EXPECT_EQ(std::count_if(categories.begin(), categories.end(), [](auto& c) { return c.second == "technology"; }), 1);
    EXPECT_EQ(categories["resonateur"], "technology");

    EXPECT_EQ(inv.stack_limit("quartz"), 99);
    EXPECT_EQ(inv.item_data.find("quartz")->category, "resource");
    ASSERT_FALSE(inv.buildings.empty());
    const tv::BuildingData& lab = *inv.buildings.front();
    EXPECT_EQ(lab.id, "laboratoire");
    EXPECT_FALSE(lab.is_modular());
    EXPECT_EQ(lab.scene_path, tv::InventoryManager::LAB_SCENE);
    // The smoke run pays the laboratory with one fibre left from a craft plus 6 quartz, 2 fibre and
    // 2 black salt, and leaves no quartz behind; the fibre alone does not pay it.
    EXPECT_FALSE(inv.can_afford(lab.cost));
    inv.items = {{"fibre", 3}, {"quartz", 6}, {"sel_noir", 2}};
    EXPECT_TRUE(inv.consume(lab.cost));
    // Ends at zero only if the laboratory takes all six quartz; a cheaper cost would leave some
    // behind.
    EXPECT_EQ(inv.count("quartz"), 0);
}

// Holds each piece of the kit to the same rules: it can be placed, has a scene and a price, and
// exists both as a building and as an item under one id.
TEST_F(Packaged, BaseKitPieces) {
    const char* kit[] = {"mod_dalle", "mod_couloir", "mod_couloir_angle", "mod_couloir_t", "mod_couloir_fenetre",
                         "mod_couloir_fin", "mod_porte", "mod_sas", "mod_salle", "mod_caisse", "mod_console",
                         "mod_lit", "mod_hydroponie", "mod_conteneur"};
    // True when at least one ingredient has the given rarity; the amounts do not matter.
    auto has_rarity = [](const tv::Cost& cost, const std::string& rarity) {
        return std::any_of(cost.begin(), cost.end(),
                           [&](auto& c) { return tv::InventoryPanel::item_rarity(c.first) == rarity; });
    };
    for (const char* id : kit) {
        const tv::BuildingData* b = inv.building_by_id(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_TRUE(b->is_modular()) << id;
        EXPECT_FALSE(b->cost.empty()) << id;
        EXPECT_GT(b->grid, 0.0) << id;
        EXPECT_FALSE(b->scene_path.empty()) << id;
        EXPECT_TRUE(b->kind == "module" || b->kind == "meuble") << id;
        // Furniture snaps to a finer grid than the modules and stays off the structure layer. With
        // 0.5 against the corridor's 4.0, one corridor cell spans eight furniture steps.
        if (b->kind == "meuble") {
            EXPECT_NE(b->layer, "structure") << id;
            EXPECT_DOUBLE_EQ(b->grid, 0.5) << id;
        }
        const tv::ItemData* item = inv.item_data.find(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->category, "building");
        // The name is stored in both catalogues, so a rename in only one of them shows up here.
        EXPECT_EQ(item->display_name, b->display_name);
        // An ingredient missing from the item catalogue could never be held, and the piece could
        // never be paid for.
        for (const auto& [in, q] : b->cost) EXPECT_TRUE(inv.item_data.has(in)) << id << " " << in;
    }
    // The first pieces must be affordable from common items alone, while the airlock and the
    // console each need something rare.
    for (const char* id : {"mod_dalle", "mod_couloir"})
        for (const auto& [in, q] : inv.building_by_id(id)->cost) EXPECT_EQ(tv::InventoryPanel::item_rarity(in), "common");
    for (const char* id : {"mod_sas", "mod_console"}) EXPECT_TRUE(has_rarity(inv.building_by_id(id)->cost, "rare")) << id;
    EXPECT_DOUBLE_EQ(inv.building_by_id("mod_couloir")->grid, 4.0);
}

TEST_F(Packaged, QuestChainAndDailyPool) {
    // Two starters are needed before indexing. Their order is the order of the chain, so swapping
    // them in the content fails here.
    ASSERT_GE(w.qm->starters.size(), 2u);
    const tv::QuestData& first = *w.qm->starters[0];
    EXPECT_EQ(first.kind, "scan_category");
    EXPECT_EQ(first.target, "flora");
    EXPECT_GE(tv::cost_amount(first.rewards, "fibre"), 2);
    const tv::QuestData& second = *w.qm->starters[1];
    EXPECT_EQ(second.kind, "collect");
    EXPECT_EQ(second.target, "quartz");
    EXPECT_EQ(second.amount, 3);
    EXPECT_GE(w.qm->dailies_pool.size(), 3u);
    // The lookups below use the subscript, which would insert a blank quest for a missing key, so
    // its presence is asserted first.
    ASSERT_TRUE(w.qm->by_id.count("jour_fabrique"));
    EXPECT_EQ(w.qm->by_id["jour_fabrique"].kind, "craft");
    EXPECT_EQ(w.qm->by_id["jour_fabrique"].amount, 2);
    EXPECT_TRUE(w.qm->by_id["jour_fabrique"].daily);
}

// The first road of play: scan the fern, harvest it, craft a fibre with one coral.
TEST_F(Packaged, FirstRoadOfPlay) {
    // With every quest done, none can pay a reward along the way. The first starter asks for a
    // flora scan and pays in fibre, which could reveal MAT-0001 before the craft does.
    for (auto& [id, q] : w.qm->by_id) w.qm->done[id] = true;  // as the self-check does
    // Ten additions of 0.1 fall just short of 1.0 in floating point, so the loop allows up to 20
    // steps and stops at the one that completes the discovery.
    for (int i = 0; i < 20 && !w.dm->add_progress("FLO-0001", 0.1); ++i) {}
    EXPECT_TRUE(w.dm->is_discovered("FLO-0001"));
    // The many small steps leave one history entry, written on completion and not for each
    // addition.
    EXPECT_EQ(w.dm->history.size(), 1u);
    EXPECT_EQ(inv.add("fougere", 2), 2);
    EXPECT_TRUE(w.dm->is_discovered(CodexContent::item_key("fougere")));
    // A page opens only for what was actually obtained; resine has not been touched yet.
    EXPECT_FALSE(w.dm->is_discovered(CodexContent::item_key("resine")));
    inv.add("corail");
    EXPECT_EQ(inv.craft(recipe("fibre")), "");
    EXPECT_TRUE(w.dm->is_discovered("MAT-0001"));
    EXPECT_TRUE(w.dm->is_discovered(CodexContent::recipe_key(recipe("fibre"))));
    // The fibre craft used up the bag's ingredients and no laboratory stands, so this craft is
    // refused and returns a text that is not empty.
    EXPECT_NE(inv.craft(recipe("resonateur")), "");
}

}  // namespace
