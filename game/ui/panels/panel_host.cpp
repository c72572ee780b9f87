/*
 * Changes the panel state and has the open body rebuilt. The tab and category setters leave the
 * detail page, while the select handlers open it, so a touch layout moves between list and detail.
 * Quantities are clamped both when stored and when read, since the stock may change in between.
 */
#include "game/ui/panels/panel_host.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

void PanelHost::set_codex_cat(const std::string& c) {
    codex_cat = c;
    page_detail = false;
    render_panel();
}

void PanelHost::select_codex(const std::string& code) {
    codex_sel = code;
    page_detail = true;
    render_panel();
}

void PanelHost::set_inv_tab(const std::string& id) {
    inv_tab = id;
    page_detail = false;
    render_panel();
}

void PanelHost::set_craft_cat(const std::string& c) {
    craft_cat = c;
    page_detail = false;
    render_panel();
}

void PanelHost::select_inv(const std::string& id) {
    // Filed under the open tab, so inv_tab must already be right; each tab keeps its own
    // selection.
    inv_sel[inv_tab] = id;
    page_detail = true;
    render_panel();
}

void PanelHost::set_quest_tab(const std::string& id) {
    quest_tab = id;
    page_detail = false;
    render_panel();
}

void PanelHost::select_quest(const std::string& id) {
    quest_sel = id;
    page_detail = true;
    render_panel();
}

std::string PanelHost::craft_store() const { return bench_mode ? bench_store : ""; }

int64_t PanelHost::clamp_qty(const RecipeData& r, int64_t n) const {
    InventoryManager* inv = InventoryManager::get();
    int64_t max = inv ? inv->craft_max(r, craft_store()) : 0;
    // The upper bound is raised to 1 because std::clamp needs low <= high. With a maximum of 3, 5
    // becomes 3; with 0, it becomes 1, so a blocked recipe still shows one.
    return std::clamp<int64_t>(n, 1, std::max<int64_t>(1, max));
}

int64_t PanelHost::craft_qty(const RecipeData& r) const {
    auto it = craft_quantities.find(r.id);
    return clamp_qty(r, it == craft_quantities.end() ? 1 : it->second);
}

void PanelHost::set_craft_qty(const RecipeData& r, int64_t n) {
    craft_quantities[r.id] = clamp_qty(r, n);
    render_panel();
}

void PanelHost::do_craft(const RecipeData& r) {
    InventoryManager* inv = InventoryManager::get();
    if (!inv) return;
    const int64_t n = craft_qty(r);
    const std::string err = inv->craft(r, craft_store(), n);
    // Crafting used up ingredients, so the stored choice is clamped again: 4 chosen with enough
    // left for 1 becomes 1. The toast keeps the old n.
    if (err.empty()) craft_quantities[r.id] = craft_qty(r);
    GameManager* gm = GameManager::get();
    if (!gm) return;
    if (err.empty())
        gm->toast(r.display_name + " fabriqué" + (n > 1 ? " ×" + std::to_string(n) : "") + ".", "success");
    else
        gm->toast(err, "warning");
}

}  // namespace tv
