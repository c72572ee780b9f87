// The detail side of the inventory panel: an item's uses, a recipe with its ingredients and
// quantity picker, a building with its cost and the place button.
#include <algorithm>

#include "engine/core/format.h"
#include "game/core/game_manager.h"
#include "game/discovery/codex_content.h"
#include "game/inventory/inventory_manager.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Color;
using eng::Control;
using eng::Vec2;

namespace {

// The container owns the label; the returned pointer is for adjusting it afterwards.
eng::Label* add_label(eng::Container* to, const std::string& text, int size, Color color, bool wrap = false) {
    return static_cast<eng::Label*>(to->add_child(UIKit::label(text, size, color, wrap)));
}

// Fixes the height at 96 and leaves the width to the container, so the icon spans the column.
void add_big_icon(eng::Container* to, std::unique_ptr<UIIcon> icon) {
    icon->set_custom_minimum_size({0, 96});
    icon->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    to->add_child(std::move(icon));
}

// "−" is the minus sign, not a hyphen.
const std::string MINUS = "\u2212";

}  // namespace

std::unique_ptr<Control> InventoryPanel::_detail_side(PanelHost& h, const std::string& tab, const std::string& sel,
                                                      const std::string& store) {
    auto panel = UIKit::detail_panel();
    auto list = std::make_unique<eng::VBoxContainer>("Detail");
    list->add_theme_constant_override("separation", 10);
    // Keeps access to the column for the helpers that fill it, while list holds the ownership
    // until it is moved into the scroll.
    eng::VBoxContainer* l = list.get();
    InventoryManager& inv = *InventoryManager::get();
    // Each lookup is tied to its own tab, so an id still selected from another tab gives null here
    // and leads to the hint instead of a wrong page.
    const RecipeData* r = tab == "craft" ? recipe(sel) : nullptr;
    const BuildingData* b = tab == "build" ? building(sel) : nullptr;
    // Once the last unit is gone the page gives way to the hint, even though the id is still
    // selected.
    if (tab == "items" && !sel.empty() && inv.count(sel) > 0)
        _item_detail(l, sel);
    else if (r)
        _recipe_detail(h, l, *r, store);
    else if (b)
        _building_detail(h, l, *b);
    else if (tab == "items")
        l->add_child(UIKit::empty_state(UIKit::tap("un objet") + " pour voir ses usages."));
    else if (tab == "craft")
        l->add_child(UIKit::empty_state("Choisissez une recette pour la fabriquer."));
    else
        l->add_child(UIKit::empty_state("Choisissez un bâtiment pour l'aperçu et le placement."));
    panel->add_child(UIKit::scroll(std::move(list)));
    return panel;
}

void InventoryPanel::_item_detail(eng::VBoxContainer* list, const std::string& id) {
    InventoryManager& inv = *InventoryManager::get();
    const std::string rarity = item_rarity(id);
    add_big_icon(list, item_icon(id, {0, 0}));
    add_label(list, inv.item_name(id), 24, UIKit::TEXT, true);
    auto* row = list->add_new_child<eng::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    add_label(row, eng::format("×%d", inv.count(id)), 16, UIKit::rarity_color(rarity));
    row->add_child(UIKit::rarity_pill(rarity));
    const ItemData* d = InventoryManager::find_item(id);
    // An item that is not in the catalogue gets an empty description line, and the rest of the
    // page is still built.
    add_label(list, d ? d->description : "", 15, UIKit::MUTED, true);
    add_label(list, "USAGES", 12, UIKit::TURQ);
    const std::vector<std::string> usages = CodexContent::usages(id);
    for (const std::string& u : usages) add_label(list, u, 14, UIKit::TEXT, true);
    // The uses keep their heading and say so when there are none, whereas the origins below drop
    // their heading altogether.
    if (usages.empty()) list->add_child(UIKit::empty_state("Aucun usage connu pour l'instant."));
    const std::vector<std::string> origins = CodexContent::origins(id);
    // Ends the page here when no origin is known, so a section that must appear in any case has to
    // be added above this line.
    if (origins.empty()) return;
    add_label(list, "OBTENTION", 12, UIKit::TURQ);
    for (const std::string& o : origins) add_label(list, o, 14, UIKit::TEXT, true);
}

void InventoryPanel::_recipe_detail(PanelHost& h, eng::VBoxContainer* list, const RecipeData& r,
                                    const std::string& store) {
    InventoryManager& inv = *InventoryManager::get();
    add_big_icon(list, item_icon(r.output_item, {0, 0}));
    add_label(list, eng::format("%s  ×%d", r.display_name, r.output_amount), 22, UIKit::TEXT, true);
    if (const ItemData* d = InventoryManager::find_item(r.output_item)) add_label(list, d->description, 15, UIKit::MUTED, true);
    auto* pills = list->add_new_child<eng::HFlowContainer>();
    pills->add_theme_constant_override("h_separation", 6);
    pills->add_theme_constant_override("v_separation", 6);
    pills->add_child(UIKit::pill(CAT_NAMES.at(recipe_category(r)), UIKit::TURQ));
    if (r.requires_laboratory) pills->add_child(UIKit::pill(InventoryManager::station_text(r), UIKit::WARN));

    // max is how many the stock allows and n is the quantity the host remembers for this recipe.
    // The list, the picker and the button label below share these two values.
    const int64_t max = inv.craft_max(r, store), n = h.craft_qty(r);
    // The needs are multiplied by the quantity: an input of 2 with n at 3 is listed as a need of
    // 6.
    _ingredients(list, InventoryManager::times_cost(r.inputs, n), store);
    // With nothing craftable there is no range to pick from, so the picker is left out and the
    // button and reason carry the message.
    if (max > 0) list->add_child(_qty_picker(h, r, n, max));
    const std::string reason = craft_reason(r, store);
    // Shows the quantity from 2 upwards. The recipe's id is copied because r refers to a catalogue
    // entry that may be gone when the button is pressed.
    list->add_child(UIKit::primary(n > 1 ? eng::format("Fabriquer ×%d", n) : "Fabriquer", [&h, id = r.id] {
        // Looked up at the press: the catalogue may have been refreshed since the build.
        if (const RecipeData* now = recipe(id)) h.do_craft(*now);
    },
                                   !reason.empty()));
    // The same reason string that sets the button's last argument is written under it, so the two
    // cannot contradict each other.
    if (!reason.empty()) add_label(list, reason, 14, UIKit::WARN, true);
}

void InventoryPanel::_building_detail(PanelHost& h, eng::VBoxContainer* list, const BuildingData& b) {
    add_big_icon(list, std::make_unique<UIIcon>("structures", UIKit::CYAN, Vec2(0, 0)));
    add_label(list, b.display_name, 24, UIKit::TEXT, true);
    const int built = _built_count(b.id);
    add_label(list, b.description + (built > 0 ? eng::format("  (déjà construit : %d)", built) : ""), 15, UIKit::MUTED,
              true);
    // Placing a building counts the inventory alone, hence the empty store name.
    _ingredients(list, b.cost, "");
    const std::string reason = build_reason(b);
    list->add_child(UIKit::primary("Placer", [&h, id = b.id] {
        // The building is looked up again by id at the press; if it no longer exists, the press
        // does nothing.
        if (const BuildingData* now = building(id)) h.do_place(*now);
    }, !reason.empty()));
    if (!reason.empty()) add_label(list, reason, 14, UIKit::WARN, true);
}

void InventoryPanel::_ingredients(eng::VBoxContainer* list, const Cost& cost, const std::string& store) {
    InventoryManager& inv = *InventoryManager::get();
    // The heading tells the player which stocks are added up: a non-empty store name means that
    // storage counts too.
    add_label(list, store.empty() ? "INGRÉDIENTS" : "INGRÉDIENTS (inventaire + rangement)", 12, UIKit::TURQ);
    for (const auto& [id, need] : cost) {
        const int64_t held = inv.total(id, store);
        const Color c = held >= need ? UIKit::TURQ : UIKit::WARN;
        auto* row = list->add_new_child<eng::HBoxContainer>();
        row->add_theme_constant_override("separation", 8);
        auto* icon = static_cast<UIIcon*>(row->add_child(item_icon(id, {22, 22})));
        icon->radius = 5;
        icon->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        auto* name = add_label(row, inv.item_name(id), 14, UIKit::TEXT);
        name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        name->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        add_label(row, eng::format("%d/%d", held, need), 14, c)->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        // The bar is capped at the need while the label is not: holding 12 for a need of 5 reads
        // "12/5" beside a full bar, and 3 for 5 fills three fifths.
        list->add_child(UIKit::bar(double(std::min(held, need)), double(need), c, 4));
    }
}

// Expects max to be at least 1; the caller leaves the picker out otherwise. The controls appear in
// the order in which they are added below.
std::unique_ptr<Control> InventoryPanel::_qty_picker(PanelHost& h, const RecipeData& r, int64_t n, int64_t max) {
    auto row = std::make_unique<eng::HBoxContainer>("QtyPicker");
    row->add_theme_constant_override("separation", 8);
    add_label(row.get(), "QUANTITÉ", 12, UIKit::MUTED)->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    // An empty control that takes the spare width and pushes the chips to the right edge.
    row->add_new_child<Control>()->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // target is fixed when the chip is built, from the n of that moment, so the picker has to be
    // built again after a change of quantity. The lambda uses row by reference and must not be
    // called once row has been returned.
    auto chip = [&](const std::string& id, const std::string& text, bool current, bool disabled, int64_t target) {
        // Each chip is its own group of one, which lets it be disabled separately. Passing its id
        // as the current choice highlights it, and an empty string leaves it plain.
        auto chips = UIKit::chips(eng::Variant::array({eng::Variant::array({id, text})}), current ? id : "",
                                  [&h, id = r.id, target](const std::string&) {
                                      // Here id is the recipe's, captured under the same name as
                                      // the chip's id and hiding it.
                                      if (const RecipeData* now = recipe(id)) h.set_craft_qty(*now, target);
                                  }, UIKit::TURQ);
        auto* b = static_cast<eng::Button*>(chips->child(0));
        b->set_meta("qty", id);
        b->set_disabled(disabled);
        if (UIKit::touch()) b->set_custom_minimum_size({float(UIKit::TAP), float(UIKit::TAP)});
        chips->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        row->add_child(std::move(chips));
    };
    // Disabled at 1, so the picker cannot ask for zero.
    chip("minus", MINUS, false, n <= 1, n - 1);
    auto* value = add_label(row.get(), std::to_string(n), 16, UIKit::TEXT);
    value->set_horizontal_alignment(eng::HAlign::Center);
    // The minimum width keeps the plus chip from shifting when the number goes from one digit to
    // two, as long as the text fits in 28.
    value->set_custom_minimum_size({28, 0});
    value->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    chip("plus", "+", false, n >= max, n + 1);
    // Highlighted when the quantity is already at the maximum: with n and max both 4, "+" is
    // disabled and "Max 4" is lit.
    chip("max", eng::format("Max %d", max), n == max, false, max);
    return row;
}

}  // namespace tv
