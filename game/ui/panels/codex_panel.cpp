/*
 * Builds the codex's list view: a count line with search and filters, a bar of category tabs, and
 * under them either a mosaic of cards or the discovery history. build() first decides between the
 * detail page and the list; for the list it takes one snapshot of the entries and hands it to the
 * header, the tabs and the mosaic. Filtering comes before sorting, and a card's place in the
 * sorted result decides its size. Controls capture the host by reference, so it must outlive them;
 * a filter callback stores its value before asking for the rebuild that reads it.
 */
#include "game/ui/panels/codex_panel.h"

#include <algorithm>
#include <map>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "game/core/game_manager.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/codex_images.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/ui/codex_art.h"
#include "game/ui/codex_mosaic.h"
#include "game/ui/panels/codex_entry_text.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Color;
using eng::Control;
using eng::Vec2;

namespace {

// Dereferences the singleton directly, so the discovery manager must exist before one of these
// builders runs.
DiscoveryManager& codex() { return *DiscoveryManager::get(); }

// The keys are the values filtered() compares with codex_only, so both places must change
// together. The empty key turns the filter off.
const std::vector<std::pair<std::string, std::string>> FOUND_CHOICES = {
    {"", "Toutes"}, {"found", "Découvertes"}, {"missing", "À trouver"}};

// Lets the mouse pass through the controls reached from root, so that a button sharing their space
// gets the hover and the press. Nodes that are not Controls are skipped by the cast.
void ignore_mouse(Control* root) {
    root->walk([](eng::Node* n) {
        if (auto* c = dynamic_cast<Control*>(n)) c->set_mouse_filter(eng::MouseFilter::Ignore);
    });
}

// A menu of (key, text) choices showing `current`; choosing stores the key and rebuilds.
std::unique_ptr<eng::OptionButton> choice_menu(PanelHost& h, const std::vector<std::pair<std::string, std::string>>& choices,
                                               std::string PanelHost::*field) {
    // The pointer to member lets one function serve several host fields; the caller names the
    // string that the menu reads and writes.
    auto menu = std::make_unique<eng::OptionButton>();
    for (size_t i = 0; i < choices.size(); ++i) {
        menu->add_item(choices[i].second, int(i));
        // An item's id is also its index in choices, which is how the callback gets back from the
        // chosen item to its key.
        if (choices[i].first == h.*field) menu->select(int(i));
    }
    menu->set_focus_mode(eng::FocusMode::None);
    menu->set_custom_minimum_size({150, UIKit::touch() ? float(UIKit::TAP) : 38.0f});
    // choices is captured by copy because the caller's list can be a local, like the rarities in
    // _search_row, which is gone by the time the player picks an item.
    menu->item_selected.connect([&h, choices, field](int index) {
        // A negative index, or one past the end, changes nothing and causes no rebuild.
        if (index < 0 || size_t(index) >= choices.size()) return;
        h.*field = choices[size_t(index)].first;
        h.render_panel();
    });
    return menu;
}

// Applied to the query and to the text it is looked for in, which makes the search ignore case.
std::string lower(const std::string& s) { return eng::text::to_lower(s); }

}  // namespace

// --- filters and order ---

bool CodexPanel::detail_open(const PanelHost& h) {
    // On touch a selection alone keeps the list on screen, where _card still marks the selected
    // code; page_detail must be set as well to open the page. Elsewhere the selection is enough.
    return !h.codex_sel.empty() && (!UIKit::touch() || h.page_detail);
}

// Rows carry the real name of undiscovered entries too, so code that reads Row::name must test
// known before showing or matching it.
std::vector<CodexPanel::Row> CodexPanel::rows() {
    DiscoveryManager& dm = codex();
    std::vector<Row> out;
    for (const std::string& code : dm.all_codes()) {
        const eng::Variant e = dm.get_entry(code);
        out.push_back({code, codex_text::field(e, "category"), codex_text::field(e, "rarity"), codex_text::field(e, "name"),
                       dm.is_discovered(code)});
    }
    return out;
}

// Reads a fresh snapshot on each call. filtered() keeps the order of its input, so the result
// follows all_codes().
std::vector<std::string> CodexPanel::codes_filtered(const PanelHost& h) { return filtered(h, rows()); }

std::vector<std::string> CodexPanel::filtered(const PanelHost& h, const std::vector<Row>& rows) {
    // A query of " FAU-0001 " becomes "fau-0001". One made of blanks becomes empty and filters
    // nothing.
    const std::string q = lower(eng::text::trim(h.codex_query));
    std::vector<std::string> out;
    for (const Row& r : rows) {
        // "history" is the id of a tab and not a category. Without this exception no row would
        // match while that tab is selected.
        if (!h.codex_cat.empty() && h.codex_cat != "history" && r.category != h.codex_cat) continue;
        if (!h.codex_rarity.empty() && r.rarity != h.codex_rarity) continue;
        // Any value other than "found" and "missing", the empty one included, lets both kinds of
        // row through.
        if ((h.codex_only == "found" && !r.known) || (h.codex_only == "missing" && r.known)) continue;
        // The code can match for any row, the name just for a known one. Searching "0001" thus
        // finds FAU-0001 even before its discovery, while typing its name gives no hint that it
        // exists.
        if (!q.empty() && lower(r.code).find(q) == std::string::npos &&
            !(r.known && lower(r.name).find(q) != std::string::npos))
            continue;
        out.push_back(r.code);
    }
    return out;
}

// Takes the codes by value so that their strings can be moved into the keys and out again after
// the sort.
std::vector<std::string> CodexPanel::sorted_codes(std::vector<std::string> codes) {
    DiscoveryManager& dm = codex();
    struct Key {
        bool known;
        std::string name, code;
    };
    std::vector<Key> keys;
    keys.reserve(codes.size());
    for (std::string& c : codes) {
        const bool known = dm.is_discovered(c);
        // Braced initialisers are evaluated from left to right, so get_entry(c) reads the code
        // before std::move(c) empties it. Placing code ahead of name in Key would reverse that.
        // Undiscovered entries get an empty name, since they sort by code.
        keys.push_back({known, known ? codex_text::field(dm.get_entry(c), "name") : "", std::move(c)});
    }
    // Known entries come first, in natural order of name, so "Roche 2" precedes "Roche 10". Equal
    // names fall through to the code, which keeps the order the same from one rebuild to the next
    // when codes are distinct.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.known != b.known) return a.known;
        if (a.known)
            if (int c = eng::text::natural_compare(a.name, b.name)) return c < 0;
        return a.code < b.code;
    });
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (Key& k : keys) out.push_back(std::move(k.code));
    return out;
}

// With nineteen cards, index 0 is the feature and indexes 4, 11 and 18 are wide.
std::string CodexPanel::card_mode(int i) {
    if (i == 0) return "feature";
    return i % 7 == 4 ? "wide" : "";
}

// --- list view ---

std::unique_ptr<Control> CodexPanel::build(PanelHost& h) {
    // Returning here means that the entries are not read for the list when the detail page is
    // shown.
    if (detail_open(h)) return _detail(h, h.codex_sel);
    auto page = std::make_unique<eng::VBoxContainer>("CodexPanel");
    page->add_theme_constant_override("separation", 10);
    page->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    page->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // One snapshot for the three parts keeps the count line, the tab counters and the cards in
    // agreement.
    const std::vector<Row> all = rows();
    page->add_child(header_of(h, all));
    page->add_child(cat_bar_of(h, all));
    // Just the list goes inside the scroll. The header and the tabs are its siblings in the page,
    // so they stay in place while the cards move.
    auto scroll = UIKit::scroll(_list_side(h, all));
    scroll->set_name("CodexScroll");
    page->add_child(std::move(scroll));
    return page;
}

std::unique_ptr<eng::VBoxContainer> CodexPanel::_header(PanelHost& h) { return header_of(h, rows()); }

std::unique_ptr<eng::VBoxContainer> CodexPanel::header_of(PanelHost& h, const std::vector<Row>& rows) {
    // Counts over the rows passed in, which are unfiltered: choosing a rarity or searching does
    // not change the "known/total" line.
    const int known = int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.known; }));
    auto head = std::make_unique<eng::VBoxContainer>("CodexHeader");
    head->add_theme_constant_override("separation", 6);
    head->add_child(UIKit::label(eng::format("%d/%d documentées", known, int(rows.size())), 14, UIKit::MUTED));
    // The history view uses neither the query nor the rarity and found filters, so the row would
    // have no effect there.
    if (h.codex_cat != "history") head->add_child(_search_row(h));
    return head;
}

std::unique_ptr<Control> CodexPanel::_search_row(PanelHost& h) {
    const bool t = UIKit::touch();
    std::unique_ptr<eng::Container> row;
    // With the minimum widths below, the touch row needs 320 + 8 + 150 + 8 + 150 = 636 on one
    // line; a flow container can wrap the menus when there is less. The other layout needs 556 and
    // stays on one line. A flow container takes two separations where a box takes one.
    if (t) {
        auto flow = std::make_unique<eng::HFlowContainer>("SearchRow");
        flow->add_theme_constant_override("h_separation", 8);
        flow->add_theme_constant_override("v_separation", 8);
        row = std::move(flow);
    } else {
        row = std::make_unique<eng::HBoxContainer>("SearchRow");
        row->add_theme_constant_override("separation", 8);
    }
    auto* field = row->add_new_child<eng::LineEdit>("Search");
    field->set_placeholder(SEARCH_PLACEHOLDER);
    field->set_text(h.codex_query);
    field->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    field->set_custom_minimum_size({t ? 320.0f : 240.0f, t ? float(UIKit::TAP) : 38.0f});
    // Only Enter, or leaving the field with a changed text, applies the search: typing alone does not.
    field->text_submitted.connect(field, [&h](std::string text) {
        // The query must be stored before the rebuild, because the new field takes its text from
        // it and the list is filtered by it.
        h.codex_query = std::move(text);
        h.render_panel();
    });
    field->focus_exited.connect(field, [&h, field] {
        // After Enter the query already equals the field's text, so losing the focus does not
        // rebuild a second time. Leaving an untouched field does nothing either.
        if (field->text() == h.codex_query) return;
        h.codex_query = field->text();
        h.render_panel();
    });
    // The empty key comes first and means no rarity filter. The other keys are compared as they
    // are with Row::rarity.
    std::vector<std::pair<std::string, std::string>> rarities = {{"", "Toute rareté"}};
    for (const auto& [key, name] : UIKit::RARITY_NAME) rarities.emplace_back(key, name);
    row->add_child(choice_menu(h, rarities, &PanelHost::codex_rarity));
    row->add_child(choice_menu(h, FOUND_CHOICES, &PanelHost::codex_only));
    return row;
}

std::unique_ptr<Control> CodexPanel::_cat_bar(PanelHost& h) { return cat_bar_of(h, rows()); }

std::unique_ptr<Control> CodexPanel::cat_bar_of(PanelHost& h, const std::vector<Row>& rows) {
    auto bar = std::make_unique<eng::HFlowContainer>("CodexTabs");
    bar->add_theme_constant_override("h_separation", 4);
    bar->add_theme_constant_override("v_separation", 4);
    // (discovered, total) by category; "" for all.
    std::map<std::string, std::pair<int, int>> counts;
    // A discovered entry with a category adds 1/1 both to the "" total and to its category; an
    // undiscovered one adds 0/1 to both. The tabs are therefore independent of the current
    // filters.
    for (const Row& r : rows)
        for (const std::string& key : {std::string(), r.category}) {
            counts[key].first += r.known ? 1 : 0;
            ++counts[key].second;
            if (r.category.empty()) break;  // counted once under "Tout"
        }
    auto counter = [&](const std::string& key) {
        // operator[] creates a zero pair for a missing key, so an empty codex shows "0/0" on the
        // first tab.
        const auto& c = counts[key];
        return eng::format("%d/%d", c.first, c.second);
    };
    bar->add_child(_cat_tab(h, "", "Tout", "item", counter("")));
    for (const auto& cat : DiscoveryManager::CATEGORY_NAMES) {
        const std::string key(cat.key);
        // Tested with count(), which does not insert: a category without entries gets no tab. Tab
        // order follows CATEGORY_NAMES, not the sorted map.
        if (!counts.count(key)) continue;
        bar->add_child(_cat_tab(h, key, std::string(cat.name), key, counter(key)));
    }
    // This counter is the number of history records, not a found/total pair. The empty icon name
    // leaves the tab without an icon.
    bar->add_child(_cat_tab(h, "history", "Historique", "", std::to_string(eng::as_list(codex().history).size())));
    return bar;
}

std::unique_ptr<Control> CodexPanel::_cat_tab(PanelHost& h, const std::string& id, const std::string& name,
                                              const std::string& icon, const std::string& counter) {
    const bool on = h.codex_cat == id, t = UIKit::touch();
    auto tab = std::make_unique<eng::PanelContainer>("CodexTab");
    auto look = UIKit::box(on ? UIKit::CYAN.with_alpha(0.08f) : UIKit::TRANSPARENT, UIKit::CYAN, 4, 0, 0);
    // The bottom corners are squared, and the active tab gets its 2-unit underline on that edge.
    look->set_corner_radius(eng::CORNER_BOTTOM_LEFT, 0);
    look->set_corner_radius(eng::CORNER_BOTTOM_RIGHT, 0);
    if (on) look->set_border_width(eng::SIDE_BOTTOM, 2);
    look->set_content_margin(eng::SIDE_LEFT, 10);
    look->set_content_margin(eng::SIDE_RIGHT, 10);
    look->set_content_margin(eng::SIDE_TOP, 4);
    look->set_content_margin(eng::SIDE_BOTTOM, 4);
    tab->add_theme_stylebox_override("panel", look);
    tab->set_custom_minimum_size({0, t ? float(UIKit::TAP) : 30.0f});
    auto* row = tab->add_new_child<eng::HBoxContainer>();
    row->add_theme_constant_override("separation", 6);
    if (!icon.empty()) {
        auto* ic = row->add_new_child<UIIcon>(icon, on ? UIKit::CYAN : UIKit::MUTED, Vec2(16, 16));
        ic->plain = true;
        ic->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    }
    // The name and its counter, raised like an exponent, centred together in the tab.
    auto* words = row->add_new_child<eng::HBoxContainer>();
    words->add_theme_constant_override("separation", 3);
    words->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    words->add_child(UIKit::label(name, 14, on ? UIKit::CYAN : UIKit::TEXT));
    auto* sup = static_cast<Control*>(words->add_child(UIKit::label(counter, 10, on ? UIKit::TURQ : UIKit::MUTED)));
    sup->set_meta("sup", true);
    sup->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);  // raised like an exponent
    // Must run after the icon and the labels are added, as it treats the tree as it stands. The
    // button below is a child of the tab, not of this row, and so keeps its mouse handling.
    ignore_mouse(row);

    // The button shares the tab's container with the row and draws nothing but its hover box. It
    // turns the whole tab into one target.
    auto* press = tab->add_new_child<eng::Button>();
    press->flat = true;
    press->set_meta("tab", id);
    press->set_tooltip_text(name);
    press->set_focus_mode(eng::FocusMode::None);
    auto hover = UIKit::box(UIKit::TEXT.with_alpha(0.05f), UIKit::TRANSPARENT, 4, 0);
    press->add_theme_stylebox_override("hover", hover);
    // id is copied into the callback, since the parameter is a reference that may not last until
    // the press.
    press->pressed.connect([&h, id] { h.set_codex_cat(id); });
    return tab;
}

std::unique_ptr<Control> CodexPanel::_list_side(PanelHost& h, const std::vector<Row>& rows) {
    if (h.codex_cat == "history") return _history(h);
    auto side = std::make_unique<eng::VBoxContainer>("CodexList");
    side->add_theme_constant_override("separation", 10);
    // Sorting after filtering means that names are read again just for the codes that passed.
    const std::vector<std::string> codes = sorted_codes(filtered(h, rows));
    side->add_child(UIKit::label(eng::format("%d fiche(s) · ordre alphabétique", int(codes.size())), 13, UIKit::MUTED));
    if (codes.empty()) {
        side->add_child(UIKit::empty_state("Aucune fiche ne correspond aux filtres."));
        return side;
    }
    auto* mosaic = side->add_new_child<CodexMosaic>();
    mosaic->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The size depends on the position after sorting, so a new filter can make another entry the
    // feature card.
    for (size_t i = 0; i < codes.size(); ++i) mosaic->add_child(_card(h, codes[i], card_mode(int(i))));
    return side;
}

std::unique_ptr<Control> CodexPanel::_history(PanelHost& h) {
    DiscoveryManager& dm = codex();
    auto side = std::make_unique<eng::VBoxContainer>("CodexHistory");
    side->add_theme_constant_override("separation", 6);
    const eng::Variant& history = eng::as_list(dm.history);
    if (history.empty()) {
        side->add_child(UIKit::empty_state("Aucune découverte pour l'instant."));
        return side;
    }
    // Walks the list backwards, so the record stored last is shown at the top.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const std::string code = codex_text::field(*it, "code");
        const std::string name = dm.is_discovered(code) ? codex_text::field(dm.get_entry(code), "name") : "???";
        auto* b = static_cast<eng::Button*>(side->add_child(UIKit::secondary(
            eng::format("%s  ·  %s  (%s)", codex_text::date_text(codex_text::field(*it, "at"), 16).c_str(),
                        name.c_str(), codex_text::field(*it, "source").c_str()),
            [&h, code] { h.select_codex(code); })));
        b->set_text_alignment(eng::HAlign::Left);
    }
    return side;
}

// --- icon, art and card ---

std::unique_ptr<UIIcon> CodexPanel::_icon_for(const std::string& code, const eng::Variant& entry, bool known,
                                              Vec2 size) {
    // Starts with the category's symbol in the rarity colour, then replaces both when the entry
    // leads to an item.
    std::string kind = codex_text::field(entry, "category");
    Color color = UIKit::rarity_color(codex_text::field(entry, "rarity"));
    std::string item = codex_text::field(entry, "item");
    // The entry's own item wins. Otherwise its recipe, if one is found, lends its output item; if
    // neither exists, the category symbol stays.
    if (item.empty())
        if (const RecipeData* r = CodexContent::recipe_of(codex_text::field(entry, "recipe"))) item = r->output_item;
    if (!item.empty()) {
        kind = InventoryPanel::item_kind(item);
        // An item missing from the catalogue keeps the rarity colour, though its kind has already
        // replaced the category. Alpha is forced to 1, whatever the item's colour holds.
        if (const ItemData* d = InventoryManager::find_item(item)) color = Color{d->color.r, d->color.g, d->color.b, 1};
    }
    auto icon = std::make_unique<UIIcon>(kind.empty() ? "item" : kind, color, size);
    icon->silhouette = !known;
    // A picture is requested just for a discovered entry; the others stay a silhouette of the
    // symbol. Without an image store the symbol is used as well.
    if (known)
        if (CodexImages* images = CodexImages::get()) icon->texture = images->get_texture(code);
    return icon;
}

std::unique_ptr<CodexArt> CodexPanel::_art(const std::string& code, const eng::Variant& entry, bool known,
                                           Vec2 min_size, bool marks) {
    // The same known flag goes to the icon and to the art around it, so the two cannot disagree on
    // whether the entry is revealed.
    auto art = std::make_unique<CodexArt>(_icon_for(code, entry, known, {0, 0}),
                                          UIKit::rarity_color(codex_text::field(entry, "rarity")), known, code,
                                          category_name(codex_text::field(entry, "category")), min_size, marks);
    art->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    return art;
}

std::unique_ptr<Control> CodexPanel::_card(PanelHost& h, const std::string& code, const std::string& mode) {
    DiscoveryManager& dm = codex();
    const eng::Variant e = dm.get_entry(code);
    // known decides each text below. Name, summary and category label have a neutral replacement,
    // so a new field taken from the entry needs the same test.
    const bool known = dm.is_discovered(code), feature = mode == "feature";
    const std::string rarity = codex_text::field(e, "rarity"), category = codex_text::field(e, "category");

    auto content = std::make_unique<eng::VBoxContainer>("CardContent");
    content->add_theme_constant_override("separation", 6);
    auto* art = static_cast<Control*>(content->add_child(_art(code, e, known, {0, 60}, feature)));
    // The art takes the height that the text leaves, down to its minimum of 60, so the text lines
    // sit at the bottom of the card.
    art->set_v_size_flags(eng::SIZE_EXPAND_FILL);

    auto* top = content->add_new_child<eng::HBoxContainer>();
    top->add_theme_constant_override("separation", 6);
    auto* cat_icon = top->add_new_child<UIIcon>(category.empty() ? "item" : category, UIKit::MUTED, Vec2(14, 14));
    cat_icon->plain = true;
    cat_icon->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto* cat = static_cast<eng::Label*>(
        top->add_child(UIKit::label(known ? category_name(category) : "Non découvert", 11, UIKit::MUTED)));
    cat->set_uppercase(true);
    cat->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    cat->set_ellipsis(true);
    cat->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    top->add_child(known ? UIKit::rarity_pill(rarity) : UIKit::pill("???", UIKit::MUTED));

    auto* name = static_cast<eng::Label*>(content->add_child(
        UIKit::label(known ? codex_text::field(e, "name") : "???", feature ? 34 : 20, known ? UIKit::TEXT : UIKit::MUTED)));
    auto* summary = static_cast<eng::Label*>(content->add_child(
        UIKit::label(known ? codex_text::field(e, "summary") : "Scannez ou obtenez cet élément pour le documenter.",
                     13, UIKit::MUTED)));
    // The feature card has room to wrap its name and up to three lines of summary. The other sizes
    // cut both to one line with an ellipsis, which keeps their text the same height.
    if (feature) {
        name->set_autowrap(true);
        summary->set_autowrap(true);
        summary->set_max_lines_visible(3);
        for (eng::Label* l : {name, summary}) l->set_custom_minimum_size({0, 0});
    } else {
        for (eng::Label* l : {name, summary}) {
            l->set_ellipsis(true);
            l->set_max_lines_visible(1);
        }
    }
    content->add_child(known ? UIKit::label("●  documenté", 11, UIKit::TURQ) : UIKit::label("non découvert", 11, UIKit::MUTED));

    // Undiscovered cards respond to the press too, and their frame is muted instead of taking the
    // rarity colour.
    auto card = UIKit::card(std::move(content), {0, 0}, code == h.codex_sel, known ? UIKit::rarity_color(rarity) : UIKit::MUTED,
                            [&h, code] { h.select_codex(code); });
    card->set_clip_contents(true);
    card->set_meta("mode", mode);
    // Feature gives 2 and 2, wide gives 2 and 1, and the empty mode gives 1 and 1. Any other
    // non-empty mode would count as wide.
    card->set_meta("sx", mode.empty() ? 1 : 2);
    card->set_meta("sy", feature ? 2 : 1);
    return card;
}

}  // namespace tv
