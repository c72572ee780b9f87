/*
 * Shows quests as cards beside a detail side, reading quest records and progress from the quest
 * manager and the tab and selection from the panel host. build picks the list with list_for and
 * makes one card per quest; the detail side looks its quest up by id, apart from that list.
 * state_of supplies both the pill text and the test for a locked quest, and state_color follows
 * the same order of checks. Clicks go to the host, which stores the choice and builds the body
 * again.
 */
#include "game/ui/panels/quest_panel.h"

#include <algorithm>

#include "engine/core/format.h"
#include "game/inventory/inventory_manager.h"
#include "game/quests/quest_manager.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Color;
using eng::Control;

namespace {

// The quest manager must exist before any function here that reads quests is called; the pointer
// is not checked.
QuestManager& quests() { return *QuestManager::get(); }

// Gives a pointer into the manager's own by_id entry, or null for an unknown id; the caller does
// not own it.
const QuestData* quest_by_id(const std::string& id) {
    auto it = quests().by_id.find(id);
    return it == quests().by_id.end() ? nullptr : &it->second;
}

// The container owns the label; the returned pointer serves to set further properties while the
// layout is built.
eng::Label* add_label(eng::Container* to, const std::string& text, int size, Color color, bool wrap = false) {
    return static_cast<eng::Label*>(to->add_child(UIKit::label(text, size, color, wrap)));
}

}  // namespace

std::vector<const QuestData*> QuestPanel::list_for(const std::string& tab) {
    return tab == "daily" ? quests().daily_quests() : quests().starters;
}

// Done is tested before active, so a finished quest reads as finished whatever is_active says;
// what is neither counts as locked. state_color must keep this order, or text and colour would
// disagree.
std::string QuestPanel::state_of(const QuestData& q) {
    if (quests().is_done(q.id)) return "Terminée";
    return quests().is_active(q) ? "En cours" : "Verrouillée";
}

Color QuestPanel::state_color(const QuestData& q) {
    if (quests().is_done(q.id)) return UIKit::TURQ;
    return quests().is_active(q) ? UIKit::CYAN : UIKit::MUTED;
}

// Rewards of 5 and 2 give "+5 name, +2 name". Without an inventory manager the raw id stands in
// for the name.
std::string QuestPanel::rewards_text(const QuestData& q) {
    InventoryManager* inv = InventoryManager::get();
    std::string out;
    for (const auto& [id, n] : q.rewards) {
        if (!out.empty()) out += ", ";
        out += eng::format("+%d %s", n, inv ? inv->item_name(id) : id);
    }
    return out;
}

std::unique_ptr<Control> QuestPanel::build(PanelHost& h) {
    // All three are needed: a touch layout, the detail flag and a selection. With no quest chosen
    // the list stays, so there is something to tap.
    const bool detail_page = UIKit::touch() && h.page_detail && !h.quest_sel.empty();
    auto page = std::make_unique<eng::VBoxContainer>("QuestPanel");
    page->add_theme_constant_override("separation", UIKit::GAP);
    page->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    page->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    if (!detail_page)
        page->add_child(UIKit::tabs(eng::parse_json(R"([["start", "Démarrage"], ["daily", "Quotidiennes"]])"),
                                    h.quest_tab, [&h](const std::string& id) { h.set_quest_tab(id); }));
    auto grid = UIKit::grid();
    for (const QuestData* q : list_for(h.quest_tab)) grid->add_child(_card(h, *q));
    auto split = UIKit::split(UIKit::scroll(std::move(grid)), _detail_side(h.quest_sel), detail_page);
    split->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    page->add_child(std::move(split));
    // Depends on the tab alone, so the notice also stands under a daily quest's detail page.
    if (h.quest_tab == "daily")
        page->add_child(UIKit::label("Nouvelles quêtes quotidiennes à minuit (heure locale).", 13, UIKit::MUTED));
    return page;
}

std::unique_ptr<Control> QuestPanel::_card(PanelHost& h, const QuestData& q) {
    const Color c = state_color(q);
    // Compares the displayed text, as _detail_side does; rewording this state in state_of means
    // changing both comparisons too.
    const bool locked = state_of(q) == "Verrouillée";
    auto content = std::make_unique<eng::VBoxContainer>("CardContent");
    content->add_theme_constant_override("separation", 8);
    auto* top = content->add_new_child<eng::HBoxContainer>();
    top->add_theme_constant_override("separation", 8);
    auto* title = add_label(top, q.title, 16, locked ? UIKit::MUTED : UIKit::TEXT);
    // The title takes the spare width, which pushes the pill to the right edge; the ellipsis cuts
    // a long title instead of widening the row.
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    title->set_ellipsis(true);
    auto* pill = static_cast<Control*>(top->add_child(UIKit::pill(state_of(q), c)));
    pill->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto* desc = add_label(content.get(), q.description, 13, UIKit::MUTED, true);
    desc->set_custom_minimum_size({0, 0});
    desc->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    content->add_child(UIKit::bar(double(quests().get_progress(q)), double(q.amount), c, 6));
    // Copied so that the click handler owns its id and does not depend on q after the card is
    // built. The host is held by reference and must outlive the card.
    const std::string id = q.id;
    auto card = UIKit::card(std::move(content), {300, 140}, id == h.quest_sel, c, [&h, id] { h.select_quest(id); });
    card->set_meta("quest", id);
    return card;
}

std::unique_ptr<Control> QuestPanel::_detail_side(const std::string& sel) {
    auto panel = UIKit::detail_panel();
    auto list = std::make_unique<eng::VBoxContainer>("Detail");
    list->add_theme_constant_override("separation", 10);
    // Searches by_id rather than the open tab's list. set_quest_tab leaves quest_sel alone, so a
    // quest chosen in one tab can stay in the detail side after switching to the other.
    const QuestData* q = quest_by_id(sel);
    if (!q) {
        _empty_detail(list.get());
    } else {
        const int64_t progress = quests().get_progress(*q);
        add_label(list.get(), q->title, 22, UIKit::TEXT, true);
        auto* pill = static_cast<Control*>(list->add_child(UIKit::pill(state_of(*q), state_color(*q))));
        pill->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
        add_label(list.get(), q->description, 15, UIKit::MUTED, true);
        // Shows the raw numbers, such as 3/5, while the bar below gets the same two values as
        // doubles.
        add_label(list.get(), eng::format("PROGRESSION  %d/%d", progress, q->amount), 12, UIKit::TURQ);
        list->add_child(UIKit::bar(double(progress), double(q->amount), UIKit::TURQ));
        add_label(list.get(), "RÉCOMPENSE", 12, UIKit::TURQ);
        add_label(list.get(), rewards_text(*q), 15, UIKit::TEXT, true);
        if (state_of(*q) == "Verrouillée")
            add_label(list.get(), "Terminez d'abord les quêtes précédentes.", 14, UIKit::WARN, true);
    }
    panel->add_child(UIKit::scroll(std::move(list)));
    return panel;
}

void QuestPanel::_empty_detail(eng::VBoxContainer* list) {
    add_label(list, "Quêtes", 22, UIKit::TEXT);
    // Null is taken to mean that no starter quest remains, and the text says so instead of naming
    // a current one.
    const QuestData* tracked = quests().tracked();
    list->add_child(UIKit::empty_state(UIKit::tap("une quête") + " pour son détail.\n" +
                                       (tracked ? "Actuelle : " + tracked->title
                                                : "Toutes les quêtes de démarrage sont terminées.")));
}

}  // namespace tv
