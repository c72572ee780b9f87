/*
 * Checks the inventory panel at two levels against a small world filled by hand. Static queries on
 * the panel give lists, badges and refusal reasons as plain data. The built control tree is then
 * searched for labels and buttons, and its buttons are pressed by emitting their signal. Tab,
 * selection, category, quantity and bench mode live in the host stub, not in the controls, so a
 * test changes the host or presses a button and then builds the body again to see the effect.
 */
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_check.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"
#include "tests/game/exploration_fixture.h"
#include "tests/game/ui/panel_host_stub.h"

namespace {

using tv::InventoryPanel;
using tvtest::button_with_meta;
using tvtest::button_with_text;
using tvtest::has_label;

using Ids = std::vector<std::string>;

// Quartz and fibre, a lamp that stacks to 5, recipes for the bag and for the laboratory, and two
// buildings, one of them locked behind the lamp.
struct Workshop {
    Workshop() {
        w.item("quartz", "Quartz");
        w.item("fibre", "Fibre");
        w.item("lampe", "Lampe", "equipment", "", 5);
        w.item("cristal", "Cristal");
        // The category is set through the returned reference. The other three recipes keep the
        // default, which the category tests below find under "equipment".
        w.recipe("tresse", "Tresse", {{"quartz", 2}}, "fibre").category = "materials";
        w.recipe("lampe", "Lampe", {{"fibre", 1}, {"quartz", 1}}, "lampe");
        w.recipe("cristal", "Cristal", {{"quartz", 1}}, "cristal", 1, true);
        w.recipe("cristal_double", "Cristal double", {{"quartz", 2}}, "cristal", 2, true);
        w.building("abri", "Abri", {{"quartz", 3}});
        w.building("laboratoire", "Laboratoire", {{"quartz", 5}}, "lampe");
    }
    // Dereferences the lookup unchecked, so the id must be one registered in the constructor.
    const tv::RecipeData& recipe(const std::string& id) { return *InventoryPanel::recipe(id); }
    // Builds a fresh tree from the host's current state and hands it to the caller. Trees built
    // earlier are separate objects, and control pointers taken from one die with it.
    std::unique_ptr<eng::Control> body() { return InventoryPanel::build(h); }

    // Constructed before the host stub and destroyed after it. The panel's static queries take no
    // world argument yet answer from this one's inventory, so a Workshop must be alive before they
    // are called.
    tvtest::ExplorationWorld w{false};
    tvtest::PanelHostStub h;
};

TEST(InventoryPanel, ItemsKeepTheOrderTheyEnteredTheBag) {
    Workshop ws;
    ws.w.inv->add("quartz", 3);
    ws.w.inv->add("fibre", 1);
    ws.w.inv->add("cristal", 1);
    EXPECT_EQ(InventoryPanel::entries("items", false), (Ids{"quartz", "fibre", "cristal"}));
    ws.w.inv->consume({{"quartz", 3}});
    ws.w.inv->add("quartz", 1);  // used up, then back: at the end
    EXPECT_EQ(InventoryPanel::entries("items", false), (Ids{"fibre", "cristal", "quartz"}));
    // Loading replaces the bag rather than adding to it: cristal, absent from the save, is gone,
    // and fibre, saved with a count of 0, gets no entry.
    ws.w.inv->from_dict(eng::parse_json(R"({"items": {"lampe": 1, "quartz": 2, "fibre": 0}})"));
    EXPECT_EQ(InventoryPanel::entries("items", false), (Ids{"lampe", "quartz"}));  // the save's order
}

TEST(InventoryPanel, BenchOrderAndCategories) {
    Workshop ws;
    ws.w.place_building("laboratoire");
    ws.w.inv->add("quartz", 1);
    // Craftable now: cristal (laboratory). Then craftable ordinary: none. Then uncraftable laboratory:
    // cristal_double. Then the rest in catalogue order.
    struct Case {
        const char* name;
        bool bench;
        std::string cat;
        Ids expected;
    } cases[] = {
        {"catalogue order off the bench", false, "", {"tresse", "lampe", "cristal", "cristal_double"}},
        {"bench: what can be made first, laboratory first", true, "", {"cristal", "cristal_double", "tresse", "lampe"}},
        {"one category", false, "materials", {"tresse"}},
        {"bench within a category", true, "equipment", {"cristal", "cristal_double", "lampe"}},
    };
    // The category is the optional third argument; the empty string keeps the whole catalogue, as
    // the first two cases show.
    for (const Case& c : cases) EXPECT_EQ(InventoryPanel::entries("craft", c.bench, c.cat), c.expected) << c.name;
    ws.w.inv->add("quartz", 1);
    ws.w.inv->add("fibre", 1);  // now lampe (ordinary) and cristal_double are craftable too
    // The same list as before, reached by other groups: with 2 quartz and 1 fibre all four recipes
    // can be made, tresse included, so the two laboratory ones lead and the two ordinary ones
    // follow, each pair in catalogue order.
    EXPECT_EQ(InventoryPanel::entries("craft", true), (Ids{"cristal", "cristal_double", "tresse", "lampe"}));
    // Listing does not depend on being buildable: the laboratory appears although no lamp is held.
    EXPECT_EQ(InventoryPanel::entries("build", false), (Ids{"abri", "laboratoire"}));
}

// Several refusals apply at once and only the first is reported. The bag starts empty, so cristal
// lacks both laboratory and quartz, and the laboratory lacks both its lamp and its 5 quartz; the
// missing requirement wins over the missing ingredients each time.
TEST(InventoryPanel, RefusalsInTheirOrder) {
    Workshop ws;
    const tv::BuildingData& lab = *InventoryPanel::building("laboratoire");
    const tv::BuildingData& abri = *InventoryPanel::building("abri");
    EXPECT_EQ(InventoryPanel::craft_reason(ws.recipe("cristal")), "Nécessite un laboratoire construit.");
    EXPECT_EQ(InventoryPanel::craft_reason(ws.recipe("lampe")), "Il manque : 1 × Fibre, 1 × Quartz");
    EXPECT_EQ(InventoryPanel::build_reason(lab), "Nécessite : Lampe.");
    EXPECT_EQ(InventoryPanel::build_reason(abri), "Il manque : 3 × Quartz");
    ws.w.inv->add("lampe", 1);
    EXPECT_EQ(InventoryPanel::build_reason(lab), "Il manque : 5 × Quartz");
    ws.w.inv->add("quartz", 5);
    EXPECT_EQ(InventoryPanel::build_reason(lab), "");
    ws.w.place_building("laboratoire");
    // The fixture's place_building leaves the bag alone: the 5 quartz are still there to pay for
    // cristal.
    EXPECT_EQ(InventoryPanel::craft_reason(ws.recipe("cristal")), "");

    // Ingredients in a storage count only on the bench; buildings never count the storage.
    ws.w.inv->reset();
    // Written straight into the storage map, so the bag stays empty and the 2 quartz count only
    // when "lab_1" is named.
    ws.w.inv->storages["lab_1"]["quartz"] = 2;
    EXPECT_EQ(InventoryPanel::craft_reason(ws.recipe("tresse")), "Il manque : 2 × Quartz");
    EXPECT_EQ(InventoryPanel::craft_reason(ws.recipe("tresse"), "lab_1"), "");
    ws.h.bench_mode = true;
    ws.h.bench_store = "lab_1";
    ws.h.inv_sel["craft"] = "tresse";
    // Building in bench mode also writes to the host: the tab becomes "craft" without the test
    // choosing it.
    auto bench = ws.body();
    EXPECT_TRUE(has_label(bench.get(), "INGRÉDIENTS (inventaire + rangement)"));
    EXPECT_EQ(ws.h.inv_tab, "craft");
    EXPECT_EQ(button_with_meta(bench.get(), "tab", "items"), nullptr);  // no tab bar on the bench
}

TEST(InventoryPanel, TabBadgesAndCategoryChips) {
    Workshop ws;
    ws.w.inv->add("quartz", 3);
    const eng::Variant tabs = InventoryPanel::tab_items();
    // Badges count entries, not units. With 3 quartz: one kind of item held; one recipe, tresse,
    // since lampe lacks fibre and the cristal pair a laboratory; one building, abri at 3 quartz,
    // since the other is locked.
    EXPECT_EQ(tabs, eng::parse_json(R"([["items", "Objets", "item", "1"], ["craft", "Fabrication", "recipes", "1"],
        ["build", "Construction", "structures", "1"]])"));
    // Chips count the recipes in a category whether or not they can be made: lampe, cristal and
    // cristal_double give 3.
    EXPECT_EQ(InventoryPanel::cat_items(), eng::parse_json(R"([["", "Tout", "item", ""],
        ["materials", "Matériaux", "materials", "1"], ["equipment", "Équipement", "recipes", "3"]])"));

    ws.h.inv_tab = "craft";
    ws.h.craft_cat = "technology";  // chosen earlier; no recipe has it now
    auto body = ws.body();
    // Building the body cleared the stale category; otherwise the list would be filtered down to
    // nothing.
    EXPECT_EQ(ws.h.craft_cat, "");
    EXPECT_NE(button_with_meta(body.get(), "tab", "materials"), nullptr);
    button_with_meta(body.get(), "tab", "materials")->pressed.emit();
    EXPECT_EQ(ws.h.craft_cat, "materials");

    // Recipes in one category only: no chips.
    ws.w.inv->recipes.erase(ws.w.inv->recipes.begin());
    // The erased recipe was tresse, first in the catalogue and alone in "materials"; the three
    // left share "equipment".
    ws.h.craft_cat = "";
    // The temporary body lives until the end of this statement, long enough to compare the pointer
    // but not to keep it.
    EXPECT_EQ(button_with_meta(ws.body().get(), "tab", "equipment"), nullptr);
}

TEST(InventoryPanel, QuantityPicker) {
    Workshop ws;
    ws.w.inv->add("quartz", 3);
    ws.w.inv->add("fibre", 3);
    ws.h.inv_tab = "craft";
    ws.h.inv_sel["craft"] = "lampe";
    auto body = ws.body();
    // These three pointers belong to the tree in body and must not be used once body is rebuilt
    // below, which is why later checks look the buttons up again.
    auto* minus = button_with_meta(body.get(), "qty", "minus");
    auto* plus = button_with_meta(body.get(), "qty", "plus");
    auto* max = button_with_meta(body.get(), "qty", "max");
    ASSERT_TRUE(minus && plus && max);
    EXPECT_EQ(minus->text(), "\u2212");
    // One lamp takes 1 quartz and 1 fibre, so 3 of each allow 3, within the stack of 5.
    EXPECT_EQ(max->text(), "Max 3");
    EXPECT_TRUE(minus->disabled());
    EXPECT_FALSE(plus->disabled());
    EXPECT_EQ(max->get_theme_color("font_color"), tv::UIKit::MUTED);  // not drawn as current
    EXPECT_NE(button_with_text(body.get(), "Fabriquer"), nullptr);
    max->pressed.emit();
    EXPECT_EQ(ws.h.craft_qty(ws.recipe("lampe")), 3);
    // The press changed only the quantity held by the host; the new label and button states appear
    // in a newly built tree.
    body = ws.body();
    EXPECT_NE(button_with_text(body.get(), "Fabriquer ×3"), nullptr);
    EXPECT_TRUE(button_with_meta(body.get(), "qty", "plus")->disabled());
    EXPECT_FALSE(button_with_meta(body.get(), "qty", "max")->disabled());
    EXPECT_EQ(button_with_meta(body.get(), "qty", "max")->get_theme_color("font_color"), tv::UIKit::TURQ);
    EXPECT_TRUE(has_label(body.get(), "3/3"));  // ingredients for three

    button_with_text(body.get(), "Fabriquer ×3")->pressed.emit();
    EXPECT_EQ(ws.w.inv->count("lampe"), 3);
    EXPECT_EQ(ws.w.toasts.back().text, "Lampe fabriqué ×3.");
    EXPECT_EQ(ws.h.craft_qty(ws.recipe("lampe")), 1);  // the stored quantity falls back
}

TEST(InventoryPanel, NothingToPickWhenNothingCanBeMade) {
    Workshop ws;
    ws.h.inv_tab = "craft";
    ws.h.inv_sel["craft"] = "lampe";
    ws.w.inv->add("fibre", 1);  // quartz short
    auto body = ws.body();
    EXPECT_EQ(button_with_meta(body.get(), "qty", "max"), nullptr);
    ASSERT_NE(button_with_text(body.get(), "Fabriquer"), nullptr);
    EXPECT_TRUE(button_with_text(body.get(), "Fabriquer")->disabled());
    EXPECT_TRUE(has_label(body.get(), "Il manque : 1 × Quartz"));

    // Full stack: the ingredients are there but there is no room for what it makes.
    ws.w.inv->add("quartz", 1);
    ws.w.inv->add("lampe", 5);
    body = ws.body();
    EXPECT_EQ(button_with_meta(body.get(), "qty", "max"), nullptr);
    // Lack of room, unlike lack of ingredients, leaves the button enabled; the refusal comes as a
    // notice when it is pressed.
    auto* craft = button_with_text(body.get(), "Fabriquer");
    ASSERT_NE(craft, nullptr);
    EXPECT_FALSE(craft->disabled());
    craft->pressed.emit();
    EXPECT_EQ(ws.w.toasts.back().kind, "warning");
    EXPECT_EQ(ws.w.toasts.back().text, "Pile pleine : Lampe.");
    EXPECT_EQ(ws.w.inv->count("fibre"), 1);  // nothing was taken
    EXPECT_EQ(ws.w.inv->count("quartz"), 1);
}

TEST(InventoryPanel, RefusedCraftsTakeNothingAndSayWhy) {
    Workshop ws;
    ws.w.inv->add("quartz", 4);
    struct Case {
        const char* recipe;
        int64_t asked;
        std::string toast;
    } cases[] = {
        {"cristal_double", 2, "Nécessite un laboratoire construit."},
        {"lampe", 3, "Il manque : 1 × Fibre"},
    };
    for (const Case& c : cases) {
        // Sets the quantity directly, since the picker offers none for a recipe that cannot be
        // made.
        ws.h.craft_quantities[c.recipe] = c.asked;
        ws.h.do_craft(ws.recipe(c.recipe));
        EXPECT_EQ(ws.w.toasts.back().text, c.toast) << c.recipe;
        EXPECT_EQ(ws.w.toasts.back().kind, "warning");
        EXPECT_EQ(ws.w.inv->count("quartz"), 4) << c.recipe;
    }
}

TEST(InventoryPanel, DetailSides) {
    Workshop ws;
    ws.w.inv->add("quartz", 2);
    auto body = ws.body();
    EXPECT_TRUE(has_label(body.get(), "Cliquez sur un objet pour voir ses usages."));
    ws.h.inv_sel["items"] = "quartz";
    body = ws.body();
    EXPECT_TRUE(has_label(body.get(), "×2"));
    EXPECT_TRUE(has_label(body.get(), "USAGES"));
    // The selection is still "quartz" as far as the test set it; with none left in the bag the
    // panel treats it as no selection.
    ws.w.inv->consume({{"quartz", 2}});  // used up: back to the empty state
    body = ws.body();
    EXPECT_TRUE(has_label(body.get(), "Cliquez sur un objet pour voir ses usages."));
    EXPECT_TRUE(has_label(body.get(), "Inventaire vide : identifiez une ressource au scanner, puis collectez-la (touche F)."));

    ws.h.inv_tab = "craft";
    EXPECT_TRUE(has_label(ws.body().get(), "Choisissez une recette pour la fabriquer."));
    ws.h.inv_tab = "build";
    EXPECT_TRUE(has_label(ws.body().get(), "Choisissez un bâtiment pour l'aperçu et le placement."));

    ws.w.place_building("abri");
    ws.w.place_building("abri");
    ws.h.inv_sel["build"] = "abri";
    body = ws.body();
    EXPECT_TRUE(has_label(body.get(), "Construit ×2"));
    EXPECT_TRUE(has_label(body.get(), "  (déjà construit : 2)"));
    // Exactly the cost of one abri, so "Placer" has nothing to refuse.
    ws.w.inv->add("quartz", 3);
    body = ws.body();
    button_with_text(body.get(), "Placer")->pressed.emit();
    // The stub records only requests made through the panel; the two shelters placed by the
    // fixture are not in it.
    EXPECT_EQ(ws.h.placed, (Ids{"abri"}));
}

// Each tab's list, empty, laid out in the panel's place: nothing cut, nothing over anything else,
// and the empty state's sentence runs across the list instead of down one card's column.
TEST(InventoryPanel, EmptyListsReadAcrossThePanel) {
    Workshop ws;
    eng::Gui& gui = eng::Gui::for_tree(ws.w.tree);
    // A fixed size makes wrapping and overlaps repeatable from run to run.
    gui.set_size({1120, 640});
    for (const char* tab : {"items", "craft", "build"}) {
        SCOPED_TRACE(tab);
        ws.h.inv_tab = tab;
        auto* body = static_cast<eng::Control*>(ws.w.tree.root()->add_child(ws.body()));
        body->set_anchors_preset(eng::LayoutPreset::FullRect);
        // Rectangles and line counts come from this pass, so it must precede both checks.
        gui.layout(true);
        for (const eng::LayoutFault& f : eng::check_layout(gui)) ADD_FAILURE() << f.describe();
        if (std::string(tab) == "items") {
            eng::Label* empty = nullptr;
            body->walk([&](eng::Node* n) {
                auto* l = dynamic_cast<eng::Label*>(n);
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix.
                if (l && l->text().rfind("Inventaire vide", 0) == 0) empty = l;
            });
            ASSERT_NE(empty, nullptr);
            EXPECT_LE(empty->line_count(), 2);
        }
        // Taken out before the next tab, or two full-size bodies would lie over each other in the
        // next check.
        ws.w.tree.root()->remove_child(body);
    }
}

TEST(InventoryPanel, TouchShowsTheDetailAlone) {
    Workshop ws;
    ws.w.gm->is_touch = true;
    ws.w.inv->add("quartz", 2);
    auto body = ws.body();
    auto* card = button_with_meta(body.get(), "item", "quartz");
    ASSERT_NE(card, nullptr);
    // On touch one press does two things: it selects the item and sets page_detail, which makes
    // the next build show the detail without grid or tabs.
    card->pressed.emit();
    EXPECT_TRUE(ws.h.page_detail);
    body = ws.body();
    EXPECT_EQ(button_with_meta(body.get(), "tab", "items"), nullptr);  // no tabs
    EXPECT_EQ(button_with_meta(body.get(), "item", "quartz"), nullptr);  // no grid
    EXPECT_TRUE(has_label(body.get(), "USAGES"));
    ws.h.page_detail = false;  // the host's back button
    EXPECT_NE(button_with_meta(ws.body().get(), "item", "quartz"), nullptr);
    // The bag still holds 2 quartz, so the empty-bag sentence must not appear.
    EXPECT_TRUE(has_label(ws.body().get(), "Inventaire vide : identifiez une ressource au scanner, puis collectez-la (bouton Collecter).") == false);
}

}  // namespace
