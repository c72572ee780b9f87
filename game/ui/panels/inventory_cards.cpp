// The cards of the inventory panel's grids: items of the bag, recipes and buildings.
#include "engine/core/format.h"
#include "engine/ui/basic_controls.h"
#include "game/core/game_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Color;
using eng::Control;
using eng::Vec2;

namespace {

// The icon takes 84 of the card's 204 units of height, which leaves at most 120 for the name and
// the bar or costs below it.
const Vec2 CARD_SIZE{176, 204};
constexpr float CARD_ICON_H = 84;

// A wrapping name centred under the icon, at most two lines, with no minimum width of its own.
std::unique_ptr<eng::Label> card_name(const std::string& text, Color color) {
    auto l = UIKit::label(text, 14, color, true);
    l->set_custom_minimum_size({0, 0});
    l->set_horizontal_alignment(eng::HAlign::Center);
    l->set_max_lines_visible(2);
    l->set_ellipsis(true);
    return l;
}

// badge is null when a recipe or building card has no status to show, and it is handed to the
// overlay as it is. The icon has no minimum width and stretches to the column instead.
std::unique_ptr<Control> icon_with_badge(std::unique_ptr<UIIcon> icon, std::unique_ptr<Control> badge,
                                         eng::Corner corner) {
    icon->set_custom_minimum_size({0, CARD_ICON_H});
    icon->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    return UIKit::overlay(std::move(icon), std::move(badge), corner);
}

std::unique_ptr<eng::VBoxContainer> column() {
    auto col = std::make_unique<eng::VBoxContainer>("CardContent");
    col->add_theme_constant_override("separation", 6);
    return col;
}

}  // namespace

// Any tab other than "items" and "craft" is treated as the building tab. The result is null when a
// recipe or building id is not found, so the caller must test it before adding the card.
std::unique_ptr<Control> InventoryPanel::_card(PanelHost& h, const std::string& tab, const std::string& id,
                                               bool selected, const std::string& store) {
    std::unique_ptr<Control> content;
    Color accent = UIKit::CYAN;
    if (tab == "items") {
        content = _item_card(id);
        accent = UIKit::rarity_color(item_rarity(id));
    } else if (tab == "craft") {
        const RecipeData* r = recipe(id);
        if (!r) return nullptr;
        content = _recipe_card(*r, store);
        // An empty reason means that nothing prevents the craft. The same convention holds for
        // build_reason, and turquoise marks the ready state in both.
        accent = craft_reason(*r, store).empty() ? UIKit::TURQ : UIKit::CYAN;
    } else {
        const BuildingData* b = building(id);
        if (!b) return nullptr;
        content = _building_card(*b);
        accent = build_reason(*b).empty() ? UIKit::TURQ : UIKit::CYAN;
    }
    // id is copied into the callback because the card outlives this call.
    auto card = UIKit::card(std::move(content), CARD_SIZE, selected, accent, [&h, id] { h.select_inv(id); });
    card->set_clip_contents(true);
    card->set_meta("item", id);
    return card;
}

std::unique_ptr<Control> InventoryPanel::_item_card(const std::string& id) {
    InventoryManager& inv = *InventoryManager::get();
    const Color accent = UIKit::rarity_color(item_rarity(id));
    const int64_t n = inv.count(id), limit = inv.stack_limit(id);
    auto col = column();
    col->add_child(icon_with_badge(item_icon(id, {0, 0}), UIKit::pill(eng::format("×%d", n), accent),
                                   eng::CORNER_BOTTOM_RIGHT));
    auto* name = static_cast<Control*>(col->add_child(card_name(inv.item_name(id), UIKit::TEXT)));
    // The name absorbs the spare height, so the bar and the strip line up at the bottom whether
    // the name takes one line or two.
    name->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // An item without a positive stack limit gets no bar, as there is no maximum to measure
    // against. With 12 held and a limit of 50, the bar gets 12 of 50.
    if (limit > 0) col->add_child(UIKit::bar(double(n), double(limit), accent, 6));
    auto* strip = col->add_new_child<eng::ColorRect>(accent);
    strip->set_custom_minimum_size({0, 3});
    return col;
}

std::unique_ptr<Control> InventoryPanel::_recipe_card(const RecipeData& r, const std::string& store) {
    std::unique_ptr<Control> status;
    GameManager* gm = GameManager::get();
    // The first match wins. A ready recipe that yields 4 shows "Prête", not "×4"; a blocked one
    // shows "Labo" if its laboratory is not built, a missing game manager counting as not built.
    // One blocked for another reason shows "×4", or no badge when it yields a single item.
    if (craft_reason(r, store).empty())
        status = UIKit::pill("Prête", UIKit::TURQ);
    else if (r.requires_laboratory && !(gm && gm->has_building("laboratoire")))
        status = UIKit::pill("Labo", UIKit::WARN);
    else if (r.output_amount > 1)
        status = UIKit::pill(eng::format("×%d", r.output_amount), UIKit::CYAN);
    auto col = column();
    col->add_child(icon_with_badge(item_icon(r.output_item, {0, 0}), std::move(status), eng::CORNER_TOP_RIGHT));
    auto* name = static_cast<Control*>(col->add_child(card_name(r.display_name, UIKit::CYAN)));
    name->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // The costs are those of a single craft; the chosen quantity matters just in the detail side.
    col->add_child(_cost_icons(r.inputs, store));
    return col;
}

std::unique_ptr<Control> InventoryPanel::_building_card(const BuildingData& b) {
    const bool ready = build_reason(b).empty();
    const int built = _built_count(b.id);
    std::unique_ptr<Control> status;
    // Having been built takes precedence over being ready: with one built and another possible,
    // the badge reads "Construit ×1" while the icon is still turquoise.
    if (built > 0)
        status = UIKit::pill(eng::format("Construit ×%d", built), UIKit::MUTED);
    else if (ready)
        status = UIKit::pill("Prêt", UIKit::TURQ);
    auto col = column();
    col->add_child(icon_with_badge(std::make_unique<UIIcon>("structures", ready ? UIKit::TURQ : UIKit::CYAN, Vec2(0, 0)),
                                   std::move(status), eng::CORNER_TOP_RIGHT));
    auto* name = static_cast<Control*>(col->add_child(card_name(b.display_name, UIKit::CYAN)));
    name->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // The empty store name leaves storage out of the count, so a building is measured against the
    // inventory alone.
    col->add_child(_cost_icons(b.cost, ""));
    return col;
}

std::unique_ptr<Control> InventoryPanel::_cost_icons(const Cost& cost, const std::string& store) {
    InventoryManager& inv = *InventoryManager::get();
    auto flow = std::make_unique<eng::HFlowContainer>("CostIcons");
    flow->add_theme_constant_override("h_separation", 8);
    flow->add_theme_constant_override("v_separation", 4);
    for (const auto& [id, need] : cost) {
        // held is not capped, so the label can read "12/5". Having exactly the need is enough: 5/5
        // is turquoise and 4/5 is in the warning colour.
        const int64_t held = inv.total(id, store);
        auto* one = flow->add_new_child<eng::HBoxContainer>();
        one->add_theme_constant_override("separation", 3);
        auto* icon = static_cast<Control*>(one->add_child(item_icon(id, {18, 18})));
        icon->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        static_cast<UIIcon*>(icon)->radius = 4;
        one->add_child(UIKit::label(eng::format("%d/%d", held, need), 12, held >= need ? UIKit::TURQ : UIKit::WARN));
    }
    return flow;
}

}  // namespace tv
