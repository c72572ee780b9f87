/*
 * Exercises the inventory service: stack limits, adding and paying, crafting from bag and storage,
 * saving, and laying service content over the catalogues. Most tests use a world without packaged
 * content and write the items and recipes they need, then set bag counts directly to reach a state
 * that add would refuse. The start-up tests build their own tree instead, because there the order
 * in which hooks and services appear is the thing under test.
 */
#include <gtest/gtest.h>

#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

using tv::InventoryManager;

namespace {

class Inventory : public ::testing::Test {
protected:
    tvtest::ExplorationWorld w{false};
    // Bound to the world declared above it, so the member order matters: the world must be built
    // first.
    InventoryManager& inv = *w.inv;
};

TEST_F(Inventory, StackLimitsFollowCategoryStackMaxAndBagEffects) {
    struct Case {
        std::string category;
        int64_t stack_max;
        int64_t limit;
    } cases[] = {
        {"resource", 0, 99}, {"material", 0, 99}, {"tool", 0, 10}, {"module", 0, 1},
        {"building", 0, 1},  {"consumable", 0, 50}, {"", 0, 0},    {"relique", 0, 0},
        {"resource", 3, 3},  {"", 7, 7},          {"tool", -4, 10},
    };
    for (const Case& c : cases) {
        w.item("x", "X", c.category, "", c.stack_max);
        EXPECT_EQ(inv.stack_limit("x"), c.limit) << c.category << " " << c.stack_max;
    }
    EXPECT_EQ(inv.stack_limit("inconnu"), 0);
    // An item without a record has limit 0 and therefore unlimited room, so ids the catalogue does
    // not know can still be held.
    EXPECT_EQ(inv.room_for("inconnu"), InventoryManager::UNLIMITED_ROOM);

    w.item("quartz", "Quartz", "resource");
    w.item("labo", "Labo", "building");
    w.item("sac", "Sac agrandi", "module", "bag:50");
    inv.add("sac");
    // The bag effect is added to the limit of each limited category: 99 + 50 = 149 for a resource
    // and 1 + 50 = 51 for a building.
    EXPECT_EQ(inv.stack_limit("quartz"), 149);
    EXPECT_EQ(inv.stack_limit("labo"), 51);
    inv.items["quartz"] = 140;
    // With 140 held and a limit of 149, 9 of the 20 fit. The return value is the amount kept, not
    // the amount asked for.
    EXPECT_EQ(inv.add("quartz", 20), 9);
    EXPECT_EQ(inv.count("quartz"), 149);
}

TEST_F(Inventory, AddKeepsWhatFitsAndSaysWhatItKept) {
    w.item("quartz", "Quartz résonant");
    std::vector<std::pair<std::string, int64_t>> added;
    inv.item_added.connect([&](std::string id, int64_t n) { added.push_back({id, n}); });

    // Set directly, since add would stop at 99. An excess like this is neither cut down nor
    // allowed to grow, and the room is 0, not -51.
    inv.items["quartz"] = 150;  // above the limit, from an older save
    EXPECT_EQ(inv.add("quartz", 5), 0);
    EXPECT_EQ(inv.count("quartz"), 150);
    EXPECT_EQ(inv.room_for("quartz"), 0);
    EXPECT_EQ(w.toast_count("Sac plein : Quartz résonant"), 1);
    EXPECT_TRUE(added.empty());

    inv.items["quartz"] = 90;
    EXPECT_EQ(inv.add("quartz", 50), 9);
    EXPECT_EQ(inv.count("quartz"), 99);
    ASSERT_EQ(added.size(), 1u);
    // Listeners hear the 9 that went in, not the 50 offered, and nothing at all when the whole
    // amount is refused.
    EXPECT_EQ(added[0].second, 9);
    // A partial refusal gives a notice too, so the count is now two: one for the full refusal, one
    // for this.
    EXPECT_EQ(w.toast_count("Sac plein"), 2);
}

TEST_F(Inventory, AddOfZeroOrLessDoesNothing) {
    w.item("quartz", "Quartz");
    inv.items["quartz"] = 4;
    int changes = 0;
    inv.inventory_changed.connect([&] { ++changes; });
    // A negative amount must not become a way to remove items, so the count stays at 4 and no
    // signal or notice is sent.
    for (int64_t amount : {0, -1, -1000}) EXPECT_EQ(inv.add("quartz", amount), 0);
    EXPECT_EQ(inv.count("quartz"), 4);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(w.toasts.empty());
}

TEST_F(Inventory, EffectsCountOncePerOwnedItemAndStayBounded) {
    w.item("vitesse", "Module de vitesse", "module", "speed:0.15");
    w.item("scanner", "Amélioration", "module", "scan:0.25");
    EXPECT_DOUBLE_EQ(inv.speed_mult(), 1.0);
    EXPECT_DOUBLE_EQ(inv.scan_mult(), 1.0);
    // Three copies still give 1 + 0.15, as an effect counts once for each item id and not once for
    // each unit.
    inv.items["vitesse"] = 3;
    inv.add("scanner");
    EXPECT_NEAR(inv.speed_mult(), 1.15, 1e-9);
    EXPECT_NEAR(inv.scan_mult(), 1.25, 1e-9);
    inv.storages["labo_1"]["vitesse"] = 5;  // storages do not count
    EXPECT_NEAR(inv.speed_mult(), 1.15, 1e-9);

    struct Case {
        std::string effect;
        double speed;
    } cases[] = {
        {"speed:abc", 1.0},
        {"speed:nan", 1.0},
        {"speed:inf", 1.0},
        {"speed:0.5:extra", 1.5},
        {"speed:1e300", InventoryManager::MAX_MULT},
        {"speed:-50", InventoryManager::MIN_MULT},
        {"speedy:3", 1.0},
    };
    // Drops the two modules from above, whose effects would add to the one being tested.
    inv.items.clear();
    for (const Case& c : cases) {
        // Gives the same item a new effect, and the next reading of the multiplier already
        // reflects it.
        w.item("m", "M", "module", c.effect);
        inv.items["m"] = 1;
        EXPECT_NEAR(inv.speed_mult(), c.speed, 1e-9) << c.effect;
    }

    w.item("quartz", "Quartz");
    w.item("m", "M", "module", "bag:1e300");
    // The total is capped before it is added, so the limit becomes 99 plus the cap and cannot
    // overflow.
    EXPECT_EQ(inv.stack_limit("quartz"), 99 + int64_t(InventoryManager::MAX_EFFECT_TOTAL));
    w.item("m", "M", "module", "bag:-500");
    EXPECT_EQ(inv.stack_limit("quartz"), 1);  // a limited stack never drops below one
}

TEST_F(Inventory, CraftRefusalsComeInOrderAndConsumeNothing) {
    w.item("fougere", "Fougère");
    w.item("corail", "Corail");
    w.item("fibre", "Fibre tressée", "material", "", 2);
    auto& fibre = w.recipe("fibre", "Fibre tressée", {{"fougere", 2}, {"corail", 1}}, "fibre");
    auto& tech = w.recipe("tech", "Résonateur", {{"fibre", 1}}, "fibre", 1, true);

    // The bag is empty as well, yet the laboratory is the reason given: the station is checked
    // before the ingredients.
    EXPECT_EQ(inv.craft(tech), "Nécessite un laboratoire construit.");
    EXPECT_EQ(inv.craft_max(tech), 0);
    struct Case {
        int64_t n;
        int64_t fougere, corail;
        std::string reason;
    } cases[] = {
        {0, 9, 9, "Quantité invalide."},
        {-3, 9, 9, "Quantité invalide."},
        {InventoryManager::UNLIMITED_ROOM + 1, 9, 9, "Quantité invalide."},
        {1, 1, 0, "Il manque : 1 × Fougère, 1 × Corail"},
        {2, 3, 2, "Il manque : 1 × Fougère"},
        {3, 9, 9, "Pile pleine : Fibre tressée."},
    };
    for (const Case& c : cases) {
        inv.items = {{"fougere", c.fougere}, {"corail", c.corail}};
        EXPECT_EQ(inv.craft(fibre, "", c.n), c.reason) << c.n;
        // A refusal takes nothing, not even the ingredients that were present in sufficient
        // number.
        EXPECT_EQ(inv.count("fougere"), c.fougere);
        EXPECT_EQ(inv.count("fibre"), 0);
    }
    inv.items = {{"fougere", 9}, {"corail", 9}};
    int64_t crafted_times = 0;
    inv.crafted.connect([&](const tv::RecipeData&, int64_t n) { crafted_times = n; });
    // An empty string means success; any other result is the reason to show. Two crafts use 4 of
    // the 9 fougere, which leaves 5.
    EXPECT_EQ(inv.craft(fibre, "", 2), "");
    EXPECT_EQ(crafted_times, 2);
    EXPECT_EQ(inv.count("fibre"), 2);
    EXPECT_EQ(inv.count("fougere"), 5);
}

TEST_F(Inventory, CraftingUsesTheBagFirstThenTheStorage) {
    w.item("fougere", "Fougère");
    w.item("corail", "Corail");
    w.item("fibre", "Fibre tressée", "material");
    auto& fibre = w.recipe("fibre", "Fibre tressée", {{"fougere", 2}, {"corail", 1}}, "fibre");
    inv.items = {{"fougere", 3}, {"corail", 1}};
    inv.storages["labo_1"] = {{"quartz", 2}, {"fougere", 4}, {"corail", 2}};
    // Bag and storage are counted together: 3 + 4 = 7 fougere allow 3 crafts, and 1 + 2 = 3 corail
    // allow 3. The bag alone allows one.
    EXPECT_EQ(inv.craft_max(fibre, "labo_1"), 3);
    EXPECT_EQ(inv.craft_max(fibre), 1);
    EXPECT_EQ(inv.craft(fibre, "labo_1", 4).rfind("Il manque : ", 0), 0u);

    // Needs 6 fougere and 3 corail. The bag gives its 3 and 1 first, the storage the other 3 and
    // 2, so one fougere stays there and the unrelated quartz is untouched.
    EXPECT_EQ(inv.craft(fibre, "labo_1", 3), "");
    EXPECT_EQ(inv.count("fibre"), 3);
    EXPECT_EQ(inv.count("fougere"), 0);
    // A count that reaches zero loses its entry, in the bag as in the storage.
    EXPECT_FALSE(inv.items.count("corail"));
    EXPECT_EQ(inv.storage_of("labo_1"), (tv::Bag{{"quartz", 2}, {"fougere", 1}}));

    // The output's room is the tighter bound.
    w.item("fibre", "Fibre tressée", "material", "", 4);
    inv.storages["labo_1"] = {{"fougere", 40}, {"corail", 40}};
    // The 40 of each ingredient would allow 20 crafts, but the bag holds 3 fibres of at most 4, so
    // one fits. With 2 fibres a craft, not even one does.
    EXPECT_EQ(inv.craft_max(fibre, "labo_1"), 1);
    fibre.output_amount = 2;
    EXPECT_EQ(inv.craft_max(fibre, "labo_1"), 0);
}

TEST_F(Inventory, LaboratoryRecipeNeedsAPlacedLaboratory) {
    w.item("quartz", "Quartz");
    w.item("resonateur", "Résonateur", "tool");
    auto& r = w.recipe("resonateur", "Résonateur", {{"quartz", 3}}, "resonateur", 1, true);
    inv.items["quartz"] = 6;
    // Without the building the maximum is 0 although the ingredients are there. Once it is placed,
    // 6 quartz at 3 each allow 2.
    EXPECT_EQ(inv.craft_max(r), 0);
    w.place_building("laboratoire");
    EXPECT_EQ(inv.craft_max(r), 2);
    EXPECT_EQ(inv.craft(r), "");
    EXPECT_EQ(InventoryManager::station_text(r), "Laboratoire requis");
}

TEST_F(Inventory, PaymentsNeverGiveItems) {
    w.item("quartz", "Quartz");
    inv.items["quartz"] = 2;
    // Negative and zero costs are skipped and the payment succeeds. Subtracting -5 would otherwise
    // raise the count from 2 to 7.
    EXPECT_TRUE(inv.consume({{"quartz", -5}, {"fougere", 0}}));
    EXPECT_EQ(inv.count("quartz"), 2);
    // All or nothing: asking for 3 with 2 held fails and leaves both, which the next line then
    // spends.
    EXPECT_FALSE(inv.consume({{"quartz", 3}}));
    EXPECT_TRUE(inv.consume({{"quartz", 2}}));
    EXPECT_FALSE(inv.items.count("quartz"));
    EXPECT_EQ(InventoryManager::times_cost({{"a", 2}, {"b", 3}}, 4), (tv::Cost{{"a", 8}, {"b", 12}}));
}

TEST_F(Inventory, StoragesRefuseWhatIsNotThere) {
    w.item("quartz", "Quartz");
    inv.items["quartz"] = 5;
    EXPECT_TRUE(inv.storage_deposit("labo_1", "quartz", 3));
    EXPECT_EQ(inv.count("quartz"), 2);
    struct Case {
        bool deposit;
        std::string store;
        int64_t n;
    } refused[] = {
        {true, "labo_1", 9}, {true, "", 1}, {true, "labo_1", 0}, {false, "labo_1", 9},
        {false, "labo_1", -1}, {false, "labo_2", 1},
    };
    for (const Case& c : refused) {
        bool ok = c.deposit ? inv.storage_deposit(c.store, "quartz", c.n) : inv.storage_withdraw(c.store, "quartz", c.n);
        EXPECT_FALSE(ok) << c.deposit << " " << c.store << " " << c.n;
    }
    inv.items["quartz"] = 99;  // no room left in the bag
    // A withdrawal that does not fit is refused whole, unlike add, which keeps what it can.
    EXPECT_FALSE(inv.storage_withdraw("labo_1", "quartz", 1));
    inv.items["quartz"] = 2;
    EXPECT_TRUE(inv.storage_withdraw("labo_1", "quartz", 3));
    EXPECT_EQ(inv.count("quartz"), 5);
    EXPECT_TRUE(inv.storages.count("labo_1"));  // an emptied storage stays
    EXPECT_TRUE(inv.storage_of("labo_1").empty());
}

TEST_F(Inventory, SaveSectionRoundTripsAndKeepsOldCounts) {
    w.item("quartz", "Quartz");
    inv.items = {{"quartz", 12}, {"inconnu_ancien", 2}};
    inv.storages["labo_1"] = {{"quartz", 3}};
    inv.storages["labo_2"] = {};
    // Goes through JSON text and not just the variant, so the check includes what writing and
    // parsing do to the numbers.
    eng::Variant saved = eng::parse_json(eng::to_json(inv.to_dict()));
    inv.reset();
    EXPECT_TRUE(inv.items.empty());
    inv.from_dict(saved);
    EXPECT_EQ(inv.items, (tv::Bag{{"inconnu_ancien", 2}, {"quartz", 12}}));
    EXPECT_EQ(inv.storage_of("labo_1"), (tv::Bag{{"quartz", 3}}));
    // An empty storage is saved too and must come back as an entry, not vanish.
    EXPECT_TRUE(inv.storages.count("labo_2"));

    // A bag saved before the stack limit shrank loads whole.
    inv.from_dict(eng::parse_json(R"({"items": {"quartz": 500.0, "fougere": 7, "inconnu_ancien": 2}})"));
    EXPECT_EQ(inv.count("quartz"), 500);
    EXPECT_EQ(inv.count("fougere"), 7);
    EXPECT_EQ(inv.count("inconnu_ancien"), 2);
    EXPECT_EQ(inv.room_for("quartz"), 0);

    // Entries whose count is not a number are dropped one by one and the valid one is kept.
    // Storages given as a list are ignored.
    inv.from_dict(eng::parse_json(R"({"items": {"a": "beaucoup", "b": null, "c": 1}, "storages": [1]})"));
    EXPECT_EQ(inv.items, (tv::Bag{{"c", 1}}));
    // Missing sections mean empty ones, so nothing from the state before the load survives.
    inv.from_dict(eng::Variant::object());
    EXPECT_TRUE(inv.items.empty());
    EXPECT_TRUE(inv.storages.empty());
}

TEST_F(Inventory, ServiceContentOverlaysTheCatalogues) {
    w.item("quartz", "Quartz");
    w.item("fougere", "Fougère");
    w.building("laboratoire", "Laboratoire", {{"quartz", 6}});
    eng::Variant items = eng::parse_json(R"([
        {"code": "ITM-0019", "slug": "module_vitesse", "name": "Module de vitesse", "category": "module",
         "rarity": "rare", "icon": "technologies", "stack_max": 1, "effect": "speed:0.15"},
        {"code": "ITM-0027", "slug": "generateur", "name": "Générateur", "category": "building", "rarity": "rare",
         "stack_max": 1, "effect": "requires:module_vitesse", "description": "Énergie."},
        {"slug": "quartz", "name": "Quartz résonant", "stack_max": -4, "effect": null},
        {"slug": "enorme", "stack_max": 1e15},
        {"name": "sans slug"}, 7])");
    eng::Variant recipes = eng::parse_json(R"([
        {"code": "REC-0013", "slug": "module_vitesse", "name": "Module de vitesse",
         "result": {"item": "module_vitesse", "quantity": 1}, "station": "laboratory", "tier": 2,
         "ingredients": [{"item": "quartz", "quantity": 2}]},
        {"code": "REC-0023", "slug": "generateur", "name": "Générateur", "result": {"item": "generateur", "quantity": 1},
         "station": "workshop", "ingredients": [{"item": "quartz", "quantity": 4}]},
        {"slug": "gratuit", "result": {"item": "quartz", "quantity": 1}, "ingredients": [{"item": "fougere", "quantity": -3}]},
        {"slug": "zero", "result": {"item": "quartz", "quantity": 0}, "ingredients": []},
        {"slug": "demesure", "result": {"item": "quartz", "quantity": 1}, "ingredients": [{"item": "fougere", "quantity": 1e12}]},
        {"slug": "sans_resultat", "ingredients": []}])");
    // Items go in together with recipes because a recipe whose result has the building category
    // becomes a building, with the ingredients as its cost.
    inv.apply_content(items, recipes);

    const tv::ItemData* mv = inv.item_data.find("module_vitesse");
    ASSERT_NE(mv, nullptr);
    EXPECT_EQ(mv->code, "ITM-0019");
    EXPECT_EQ(mv->color, InventoryManager::rarity_color("rare", {}));
    EXPECT_EQ(inv.item_data.find("quartz")->display_name, "Quartz résonant");
    // The service's -4 is stored as 0, meaning the category limit applies, while the oversized
    // 1e15 further on is cut to the largest amount accepted.
    EXPECT_EQ(inv.item_data.find("quartz")->stack_max, 0);
    EXPECT_EQ(inv.item_data.find("quartz")->rarity, "common");
    EXPECT_EQ(inv.item_data.find("enorme")->stack_max, InventoryManager::MAX_SERVICE_AMOUNT);

    // Just the module_vitesse recipe remains. The generateur one became a building; the others
    // have a negative or huge ingredient amount, a result of zero, or no result.
    ASSERT_EQ(inv.recipes.size(), 1u);  // the malformed ones are skipped
    EXPECT_TRUE(inv.recipes[0]->requires_laboratory);
    EXPECT_EQ(inv.recipes[0]->tier, 2);
    // The laboratory laid down by the test stays, with the generateur added beside it.
    ASSERT_EQ(inv.buildings.size(), 2u);
    const tv::BuildingData* gen = inv.building_by_id("generateur");
    EXPECT_EQ(gen->scene_path, InventoryManager::LAB_SCENE);
    EXPECT_DOUBLE_EQ(gen->footprint_radius, 3.5);
    EXPECT_EQ(gen->cost, (tv::Cost{{"quartz", 4}}));
    // Read from the item's effect text: "requires:module_vitesse" names the item that must be
    // owned before building.
    EXPECT_EQ(gen->requires_item, "module_vitesse");
    EXPECT_EQ(gen->description, "Énergie.");
    // A text means locked, and an empty one means it can be built. Owning the required item is
    // enough to lift the lock.
    EXPECT_EQ(inv.building_lock(*gen), "Nécessite : Module de vitesse.");
    inv.add("module_vitesse");
    EXPECT_EQ(inv.building_lock(*gen), "");

    // A second overlay updates the same records.
    inv.apply_content(eng::parse_json(R"([{"slug": "module_vitesse", "name": "Module rapide", "rarity": "epic"}])"),
                      eng::parse_json(R"([{"slug": "module_vitesse", "name": "Module rapide",
                          "result": {"item": "module_vitesse", "quantity": 2}, "ingredients": []}])"));
    // The record is updated in place, so pointers taken before the overlay remain usable.
    EXPECT_EQ(inv.item_data.find("module_vitesse"), mv);
    EXPECT_EQ(mv->display_name, "Module rapide");
    EXPECT_EQ(mv->color, InventoryManager::rarity_color("rare", {}));  // tinted once, then kept
    ASSERT_EQ(inv.recipes.size(), 1u);
    EXPECT_EQ(inv.recipes[0]->output_amount, 2);
    // The new recipe gives no station, so the laboratory requirement from the first overlay is
    // dropped and not carried over.
    EXPECT_FALSE(inv.recipes[0]->requires_laboratory);
}

TEST_F(Inventory, MissingTextAndNames) {
    w.item("quartz", "Quartz résonant");
    inv.items["quartz"] = 1;
    // Each cost entry is compared with the bag on its own: 3 quartz less the 1 held leaves 2, and
    // the later entry for 1 is covered. An id without a record is shown as is.
    EXPECT_EQ(inv.missing_text({{"quartz", 3}, {"relique", 2}, {"quartz", 1}}), "2 × Quartz résonant, 2 × relique");
    EXPECT_EQ(inv.missing_text({{"quartz", 1}}), "");
    EXPECT_EQ(inv.item_name("relique"), "relique");
}

}  // namespace

namespace {

TEST(InventoryStart, LaysTheCachedServiceContentOverThePackagedCatalogues) {
    // The second pass starts with the --tv-fresh argument, under which the cached content must not
    // be applied.
    for (bool fresh : {false, true}) {
        tv::UpwardHooks::get() = {};
        tv::UpwardHooks::get().content_cache = [] {
            return eng::parse_json(R"({"versions": {}, "items": [{"slug": "balise", "name": "Balise"}], "recipes": []})");
        };
        eng::SceneTree tree;
        auto* gm = tree.root()->add_new_child<tv::GameManager>();
        // Has to be set before the inventory is added, since the inventory decides on the cache as
        // it starts.
        if (fresh) gm->user_args = {"--tv-fresh"};
        // The hook already exists here, so the cache is applied during this call, with no frame
        // needed.
        auto* inv = tree.root()->add_new_child<InventoryManager>();
        EXPECT_TRUE(inv->item_data.has("quartz"));  // packaged
        EXPECT_EQ(inv->item_data.has("balise"), !fresh);
        EXPECT_EQ(inv->content_applied, !fresh);
        tv::UpwardHooks::get() = {};
    }
}

TEST(InventoryStart, ReadsTheCacheAtTheEndOfTheFrameWhenTheClientStartsLater) {
    tv::UpwardHooks::get() = {};
    eng::SceneTree tree;
    tree.root()->add_new_child<tv::GameManager>();
    auto* inv = tree.root()->add_new_child<InventoryManager>();
    // The web service client starts next and offers its cache.
    tv::UpwardHooks::get().content_cache = [] { return eng::parse_json(R"({"items": [{"slug": "balise"}], "recipes": []})"); };
    // No cache was on offer when the inventory started, so the first attempt found nothing. The
    // flush below runs the second one.
    EXPECT_FALSE(inv->item_data.has("balise"));
    tree.flush_end_of_frame();
    EXPECT_TRUE(inv->item_data.has("balise"));
    tv::UpwardHooks::get() = {};
}

}  // namespace

namespace {

TEST(Records, DefaultsAreValidRecords) {
    tvtest::ExplorationWorld w(false);
    tv::ItemData& bare = w.item("nu", "", "");
    // No category and no stack_max together mean no limit, and an empty name falls back to the id.
    EXPECT_EQ(w.inv->stack_limit("nu"), 0);
    EXPECT_EQ(w.inv->item_name("nu"), "nu");
    EXPECT_EQ(bare.color, tv::ITEM_DEFAULT_COLOR);
    tv::RecipeData free_recipe = tv::RecipeData::from_variant(eng::Variant::object());
    EXPECT_EQ(free_recipe.output_amount, 1);
    EXPECT_EQ(free_recipe.station, "main");
    // An empty object gives a recipe without inputs, which an empty bag can pay for.
    EXPECT_TRUE(w.inv->can_afford(free_recipe.inputs));

    tv::BuildingData b = tv::BuildingData::from_variant(eng::parse_json(R"({"grid": 4, "footprint": [2, 6], "layer": "mobilier"})"));
    EXPECT_FALSE(b.is_modular());
    // Derived from the footprint, as no radius is given: half of 6 is 3.
    EXPECT_DOUBLE_EQ(b.footprint_radius, 3.0);
    EXPECT_DOUBLE_EQ(b.footprint.y, 6.0);
    EXPECT_EQ(b.kind, "classique");
    // A grid, a footprint and a layer were not enough to make the building modular; setting the
    // model path does.
    b.model_path = "assets/base/mod_dalle.glb";
    EXPECT_TRUE(b.is_modular());

    tv::ItemData d = tv::ItemData::from_variant(eng::parse_json(
        R"({"id": "x", "color": [1, 0.5, 0], "stack_max": 12, "effect": "bag:5", "codex_code": "MAT-1"})"));
    EXPECT_EQ(d.color, (tv::Rgb{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(d.stack_max, 12);
    EXPECT_EQ(d.codex_code, "MAT-1");
}

}  // namespace
