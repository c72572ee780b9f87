/*
 * Checks how the inventory panel derives an item's rarity and kind, and from the kind a recipe's
 * category. An item linked to a codex entry takes both from that entry, others use their own
 * fields, and anything unresolved falls back to "common" and "item".
 */
#include <gtest/gtest.h>

#include "game/ui/panels/inventory_panel.h"
#include "tests/game/exploration_fixture.h"

using tv::InventoryPanel;

namespace {

TEST(CraftCategories, ItemRarityAndKind) {
    tvtest::ExplorationWorld w(false);
    w.record("FLO-0001", "Fougère", "flora", "rare");
    w.item("lie", "Lié").codex_code = "FLO-0001";
    w.item("lie_perdu", "Lié perdu").codex_code = "FLO-9999";
    // The fields are filled through this reference before the next item is added.
    tv::ItemData& own = w.item("propre", "Propre");
    own.rarity = "epic";
    own.icon = "technologies";
    w.item("nu", "Nu");
    struct Case {
        std::string id, rarity, kind;
    } cases[] = {
        {"lie", "rare", "flora"},
        {"lie_perdu", "common", "item"},  // a code without an entry
        {"propre", "epic", "technologies"},
        {"nu", "common", "item"},
        {"absent", "common", "item"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InventoryPanel::item_rarity(c.id), c.rarity) << c.id;
        EXPECT_EQ(InventoryPanel::item_kind(c.id), c.kind) << c.id;
    }
}

// A recipe's own category wins if it is a known one; "autre" is not, so the output item decides.
// Its kind maps technologies to technology, and flora or minerals to materials. The rest becomes
// equipment, including an item that does not exist, whose kind is "item".
TEST(CraftCategories, RecipeCategory) {
    tvtest::ExplorationWorld w(false);
    w.record("FLO-0001", "Fougère", "flora");
    w.record("TEC-0001", "Résonateur", "technologies");
    w.item("plante", "Plante").codex_code = "FLO-0001";
    w.item("tech", "Tech").codex_code = "TEC-0001";
    w.item("outil", "Outil").icon = "recipes";
    w.item("minerai", "Minerai").icon = "minerals";
    struct Case {
        std::string own, output, category;
    } cases[] = {
        {"technology", "plante", "technology"}, {"", "plante", "materials"}, {"autre", "tech", "technology"},
        {"", "outil", "equipment"},             {"", "minerai", "materials"}, {"", "inconnu", "equipment"},
        {"equipment", "minerai", "equipment"},
    };
    for (const Case& c : cases) {
        tv::RecipeData r;
        r.category = c.own;
        r.output_item = c.output;
        EXPECT_EQ(InventoryPanel::recipe_category(r), c.category) << c.own << "/" << c.output;
    }
    EXPECT_EQ(InventoryPanel::CRAFT_CATS[0].label, "Tout");
    EXPECT_EQ(InventoryPanel::CAT_NAMES.at("technology"), "Technologie");
}

}  // namespace
