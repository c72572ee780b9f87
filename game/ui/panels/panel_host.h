#pragma once
// PanelHost: the state the in-game panel bodies read and the handlers their controls call. The HUD
// is the panel host: it holds these fields for as long as it lives (none is saved), passes itself
// to the class-wide builders (CodexPanel, InventoryPanel, QuestPanel), and rebuilds the open body
// whole after every change. Tests host the bodies with a small host of their own.
#include <cstdint>
#include <map>
#include <string>

#include "game/inventory/building_data.h"
#include "game/crafting/recipe_data.h"

namespace tv {

class PanelHost {
public:
    virtual ~PanelHost() = default;

    // Rebuilds the body of the open panel.
    virtual void render_panel() = 0;
    // Closes the panel and starts placing the building.
    virtual void do_place(const BuildingData& building) = 0;

    // --- handlers the panel controls call; each ends by rebuilding ---
    void set_codex_cat(const std::string& c);
    void select_codex(const std::string& code);
    void set_inv_tab(const std::string& id);
    void set_craft_cat(const std::string& c);
    void select_inv(const std::string& id);
    void set_quest_tab(const std::string& id);
    void select_quest(const std::string& id);
    void set_craft_qty(const RecipeData& r, int64_t n);
    // Crafts the chosen quantity with the bench storage and reports it in a toast; the inventory's
    // own signal rebuilds the panel.
    void do_craft(const RecipeData& r);

    // --- reads, no rebuild ---
    // The laboratory storage counted as ingredients while the bench is open, else "".
    std::string craft_store() const;
    // The chosen quantity of a recipe (1 when none), clamped to 1 .. max(1, its craft maximum).
    int64_t craft_qty(const RecipeData& r) const;

    // --- panel state ---
    bool page_detail = false;  // touch layouts show the detail page instead of the list
    std::string codex_cat;     // "" all, a category key, or "history"
    std::string codex_sel;
    std::string codex_rarity;
    std::string codex_only;    // "", "found" or "missing"
    std::string codex_query;
    std::string reveal_code;   // the code whose reveal wipe is still to play
    std::string inv_tab = "items";
    std::map<std::string, std::string> inv_sel;  // tab -> selected id
    std::string craft_cat;
    std::map<std::string, int64_t> craft_quantities;    // recipe id -> chosen quantity
    bool bench_mode = false;
    std::string bench_store;
    std::string quest_tab = "start";
    std::string quest_sel;
    std::string storage_id;
    std::string analysis_sel;

private:
    int64_t clamp_qty(const RecipeData& r, int64_t n) const;
};

}  // namespace tv
