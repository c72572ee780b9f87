/*
 * Builds the inventory body from the panel host's fields and the inventory manager's records,
 * keeping no state of its own. build settles the tab, store and craft category first, then lists
 * ids with entries, turns them into cards and sets them beside the detail side. craft_reason and
 * build_reason decide what is possible now: an empty text means yes, and the tab badges and the
 * bench order rest on that same test. A click calls a host handler that changes a field and builds
 * the panel again, so existing controls are not edited in place.
 */
#include "game/ui/panels/inventory_panel.h"

#include <algorithm>

#include "engine/core/format.h"
#include "game/core/game_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Control;
using eng::Vec2;

namespace {

// Dereferences the manager without a check, so it must exist before the panel asks for a list, a
// badge or a reason.
InventoryManager& inventory() { return *InventoryManager::get(); }

// Readers go by position: build compares element 0, the id, with the host's category.
eng::Variant row(std::string_view id, std::string_view label, std::string_view icon, const std::string& extra) {
    return eng::Variant::array({std::string(id), std::string(label), std::string(icon), extra});
}

std::string count_text(int n) { return n > 0 ? std::to_string(n) : ""; }

std::string empty_text() {
    return std::string("Inventaire vide : identifiez une ressource au scanner, puis collectez-la (") +
           (UIKit::touch() ? "bouton Collecter" : "touche F") + ").";
}

}  // namespace

std::unique_ptr<UIIcon> InventoryPanel::item_icon(const std::string& id, Vec2 size) {
    eng::Color color = UIKit::CYAN;
    if (const ItemData* d = InventoryManager::find_item(id)) color = {d->color.r, d->color.g, d->color.b, 1};
    return std::make_unique<UIIcon>(item_kind(id), color, size);
}

const RecipeData* InventoryPanel::recipe(const std::string& id) { return inventory().recipe_by_id(id); }

const BuildingData* InventoryPanel::building(const std::string& id) { return inventory().building_by_id(id); }

std::vector<std::string> InventoryPanel::entries(const std::string& tab, bool bench, const std::string& craft_cat,
                                                 const std::string& store) {
    InventoryManager& inv = inventory();
    std::vector<std::string> out;
    if (tab == "items") {
        for (const auto& [id, n] : inv.items)
            if (n > 0) out.push_back(id);
        return out;
    }
    if (tab == "craft") {
        std::vector<std::pair<double, std::string>> keyed;
        for (const auto& r : inv.recipes) {
            if (!craft_cat.empty() && recipe_category(*r) != craft_cat) continue;
            // Taken before the recipe is added, so it is the position among recipes that passed
            // the filter, not in inv.recipes.
            const double i = double(keyed.size());
            // Blocked adds 2 and no laboratory adds 1, so the groups run: craftable laboratory 0,
            // craftable other 1, blocked laboratory 2, blocked other 3. The fraction keeps record
            // order inside a group: the third listed recipe, blocked and without laboratory, gets
            // 2 + 1 + 0.0002 = 3.0002. This holds up to 10000 listed recipes; beyond that the
            // fraction reaches 1 and groups overlap.
            const double key = (craft_reason(*r, store).empty() ? 0 : 2) + (r->requires_laboratory ? 0 : 1) + i / 10000.0;
            keyed.emplace_back(bench ? key : i, r->id);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [key, id] : keyed) out.push_back(std::move(id));
        return out;
    }
    for (const auto& b : inv.buildings) out.push_back(b->id);
    return out;
}

// The laboratory is tested before the ingredients, so a recipe failing both names the laboratory.
// Without a GameManager it counts as not built.
std::string InventoryPanel::craft_reason(const RecipeData& r, const std::string& store) {
    GameManager* gm = GameManager::get();
    if (r.requires_laboratory && !(gm && gm->has_building("laboratoire"))) return "Nécessite un laboratoire construit.";
    InventoryManager& inv = inventory();
    if (!inv.can_afford(r.inputs, store)) return "Il manque : " + inv.missing_text(r.inputs, store);
    return "";
}

// A lock hides the cost: missing materials are named once the building is unlocked. No store is
// passed on, unlike in craft_reason.
std::string InventoryPanel::build_reason(const BuildingData& b) {
    InventoryManager& inv = inventory();
    if (std::string lock = inv.building_lock(b); !lock.empty()) return lock;
    if (!inv.can_afford(b.cost)) return "Il manque : " + inv.missing_text(b.cost);
    return "";
}

eng::Variant InventoryPanel::tab_items(const std::string& store) {
    InventoryManager& inv = inventory();
    int items = 0, craftable = 0, placeable = 0;
    for (const auto& [id, n] : inv.items) items += n > 0 ? 1 : 0;
    for (const auto& r : inv.recipes) craftable += craft_reason(*r, store).empty() ? 1 : 0;
    for (const auto& b : inv.buildings) placeable += build_reason(*b).empty() ? 1 : 0;
    // Matched to TABS by index, so a new or moved tab must change both. The first number counts
    // distinct ids held, not pieces: 5 of one item and 0 of another give 1.
    const int badges[] = {items, craftable, placeable};
    eng::Variant out = eng::Variant::array();
    for (size_t i = 0; i < TABS.size(); ++i) out.push_back(row(TABS[i].id, TABS[i].label, TABS[i].icon, count_text(badges[i])));
    return out;
}

eng::Variant InventoryPanel::cat_items() {
    eng::Variant out = eng::Variant::array();
    for (const CraftCat& cat : CRAFT_CATS) {
        // The empty id means no filter, so it is offered without a count even when no recipe
        // exists; other categories drop out at zero.
        if (cat.id.empty()) {
            out.push_back(row(cat.id, cat.label, cat.icon, ""));
            continue;
        }
        int n = 0;
        for (const auto& r : inventory().recipes) n += recipe_category(*r) == cat.id ? 1 : 0;
        if (n > 0) out.push_back(row(cat.id, cat.label, cat.icon, std::to_string(n)));
    }
    return out;
}

std::unique_ptr<Control> InventoryPanel::build(PanelHost& h) {
    const bool bench = h.bench_mode;
    // Written to the host rather than a local, because select_inv files the selection under
    // inv_tab and would otherwise store a recipe id under another tab.
    if (bench) h.inv_tab = "craft";
    const std::string tab = h.inv_tab, store = h.craft_store();
    auto sel_it = h.inv_sel.find(tab);
    const std::string sel = sel_it == h.inv_sel.end() ? "" : sel_it->second;
    const bool detail_page = UIKit::touch() && h.page_detail && !sel.empty();

    auto page = std::make_unique<eng::VBoxContainer>("InventoryPanel");
    page->add_theme_constant_override("separation", UIKit::GAP);
    page->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    page->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    if (!bench && !detail_page)
        page->add_child(UIKit::tabs(tab_items(store), tab, [&h](const std::string& id) { h.set_inv_tab(id); }));

    std::string craft_cat;
    if (tab == "craft") {
        const eng::Variant cats = cat_items();
        bool offered = false;
        for (const eng::Variant& c : cats) offered = offered || c[0] == h.craft_cat;
        // A remembered category may have no recipes left. Resetting it before entries runs avoids
        // an empty list under a filter that no chip shows. The field is set directly because
        // set_craft_cat would start a rebuild inside this one.
        if (!offered) h.craft_cat = "";
        craft_cat = h.craft_cat;
        // Two entries, no filter and a single category, would offer hardly any choice, so chips
        // start at three.
        if (!detail_page && cats.size() > 2)
            page->add_child(UIKit::chips(cats, craft_cat, [&h](const std::string& id) { h.set_craft_cat(id); }, UIKit::TURQ));
    }

    auto grid = UIKit::grid();
    const std::vector<std::string> ids = entries(tab, bench, craft_cat, store);
    for (const std::string& id : ids)
        if (auto card = _card(h, tab, id, id == sel, store)) grid->add_child(std::move(card));
    // The empty state takes the list's whole width, not one card's place in the grid.
    std::unique_ptr<eng::Control> listing = std::move(grid);
    if (ids.empty()) listing = UIKit::empty_state(empty_text());
    auto split = UIKit::split(UIKit::scroll(std::move(listing)), _detail_side(h, tab, sel, store), detail_page);
    split->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    page->add_child(std::move(split));
    return page;
}

int InventoryPanel::_built_count(const std::string& type) {
    GameManager* gm = GameManager::get();
    if (!gm) return 0;
    int n = 0;
    for (const eng::Variant& b : eng::as_list(gm->buildings)) n += eng::get_string(b, "type") == type ? 1 : 0;
    return n;
}

}  // namespace tv
