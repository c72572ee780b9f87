#pragma once
// InventoryPanel: the body of the HUD's inventory panel, with three tabs: the bag's items,
// crafting and construction. Each tab is a grid of cards beside a detail side (in touch mode one
// or the other). The same body serves the laboratory's research bench: only the crafting tab,
// ingredients may also come from the laboratory's storage, and recipes are ordered by what can be
// made now. A class-wide builder: tab, selection, category, bench mode and quantities live in the
// panel host, and every control asks the host to change a field and rebuild the whole panel.
// It also holds the classification of items and recipes (ItemClassification, shared with the
// codex) and the refusal texts of crafting and building.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/control.h"
#include "game/discovery/item_classification.h"
#include "game/ui/panels/panel_host.h"
#include "game/ui/ui_icon.h"

namespace eng {
class VBoxContainer;
}

namespace tv {

class InventoryPanel : public ItemClassification {
public:
    InventoryPanel() = delete;

    // A tab is written like a craft category: id, label, icon kind.
    static constexpr std::array<CraftCat, 3> TABS{{
        {"items", "Objets", "item"},
        {"craft", "Fabrication", "recipes"},
        {"build", "Construction", "structures"},
    }};

    // A drawn icon of the item's kind in its colour (CYAN without a record).
    static std::unique_ptr<UIIcon> item_icon(const std::string& id, eng::Vec2 size);
    // The ids a tab lists: the bag's items in their order, recipes (of a craft category; on the
    // bench craftable laboratory recipes first), or buildings.
    static std::vector<std::string> entries(const std::string& tab, bool bench, const std::string& craft_cat = "",
                                            const std::string& store = "");
    static const RecipeData* recipe(const std::string& id);
    static const BuildingData* building(const std::string& id);
    // "" when the recipe can be crafted once now, else why not.
    static std::string craft_reason(const RecipeData& r, const std::string& store = "");
    // "" when the building can be placed now, else why not.
    static std::string build_reason(const BuildingData& b);
    // The three tabs as [id, label, icon, badge]; the badge counts the bag's items, the recipes
    // craftable now and the buildings placeable now ("" for none).
    static eng::Variant tab_items(const std::string& store = "");
    // The craft categories to offer as [id, label, icon, count]: "Tout", then each with recipes.
    static eng::Variant cat_items();
    static std::unique_ptr<eng::Control> build(PanelHost& h);

private:
    static std::unique_ptr<eng::Control> _card(PanelHost& h, const std::string& tab, const std::string& id,
                                               bool selected, const std::string& store);
    static std::unique_ptr<eng::Control> _item_card(const std::string& id);
    static std::unique_ptr<eng::Control> _recipe_card(const RecipeData& r, const std::string& store);
    static std::unique_ptr<eng::Control> _building_card(const BuildingData& b);
    static std::unique_ptr<eng::Control> _cost_icons(const Cost& cost, const std::string& store);
    static std::unique_ptr<eng::Control> _detail_side(PanelHost& h, const std::string& tab, const std::string& sel,
                                                      const std::string& store);
    static void _item_detail(eng::VBoxContainer* list, const std::string& id);
    static void _recipe_detail(PanelHost& h, eng::VBoxContainer* list, const RecipeData& r, const std::string& store);
    static void _building_detail(PanelHost& h, eng::VBoxContainer* list, const BuildingData& b);
    static void _ingredients(eng::VBoxContainer* list, const Cost& cost, const std::string& store);
    static std::unique_ptr<eng::Control> _qty_picker(PanelHost& h, const RecipeData& r, int64_t n, int64_t max);
    static int _built_count(const std::string& type);
};

}  // namespace tv
