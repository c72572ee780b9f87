#include "game/ui/panels/panel_host.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

void PanelHost::_set_codex_cat(const std::string& c) {
    _codex_cat = c;
    _page_detail = false;
    _render_panel();
}

void PanelHost::_select_codex(const std::string& code) {
    _codex_sel = code;
    _page_detail = true;
    _render_panel();
}

void PanelHost::_set_inv_tab(const std::string& id) {
    _inv_tab = id;
    _page_detail = false;
    _render_panel();
}

void PanelHost::_set_craft_cat(const std::string& c) {
    _craft_cat = c;
    _page_detail = false;
    _render_panel();
}

void PanelHost::_select_inv(const std::string& id) {
    _inv_sel[_inv_tab] = id;
    _page_detail = true;
    _render_panel();
}

void PanelHost::_set_quest_tab(const std::string& id) {
    _quest_tab = id;
    _page_detail = false;
    _render_panel();
}

void PanelHost::_select_quest(const std::string& id) {
    _quest_sel = id;
    _page_detail = true;
    _render_panel();
}

std::string PanelHost::craft_store() const { return _bench_mode ? _bench_store : ""; }

int64_t PanelHost::clamp_qty(const RecipeData& r, int64_t n) const {
    InventoryManager* inv = InventoryManager::get();
    int64_t max = inv ? inv->craft_max(r, craft_store()) : 0;
    return std::clamp<int64_t>(n, 1, std::max<int64_t>(1, max));
}

int64_t PanelHost::craft_qty(const RecipeData& r) const {
    auto it = _craft_qty.find(r.id);
    return clamp_qty(r, it == _craft_qty.end() ? 1 : it->second);
}

void PanelHost::_set_craft_qty(const RecipeData& r, int64_t n) {
    _craft_qty[r.id] = clamp_qty(r, n);
    _render_panel();
}

void PanelHost::_do_craft(const RecipeData& r) {
    InventoryManager* inv = InventoryManager::get();
    if (!inv) return;
    const int64_t n = craft_qty(r);
    const std::string err = inv->craft(r, craft_store(), n);
    if (err.empty()) _craft_qty[r.id] = craft_qty(r);
    GameManager* gm = GameManager::get();
    if (!gm) return;
    if (err.empty())
        gm->toast(r.display_name + " fabriqué" + (n > 1 ? " ×" + std::to_string(n) : "") + ".", "success");
    else
        gm->toast(err, "warning");
}

}  // namespace tv
