// The page of one codex entry: breadcrumb, hero (art plate and dossier) and numbered sections.
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/scroll_container.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/discovery_manager.h"
#include "game/ui/codex_art.h"
#include "game/ui/panels/codex_entry_text.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/ui_kit.h"

namespace tv {

using eng::Color;
using eng::Control;
using eng::Vec2;

namespace {

constexpr float REVEAL_SECONDS = 1.2f;

// The container takes ownership of the label; the returned pointer is for further settings only
// and must not outlive that container.
eng::Label* add_label(eng::Container* to, const std::string& text, int size, Color color, bool wrap = false) {
    return static_cast<eng::Label*>(to->add_child(UIKit::label(text, size, color, wrap)));
}

// Numbers the sections of one page: 01, 02, ...
struct SectionCounter {
    eng::VBoxContainer* page;
    int next = 1;
    // A number is used up only when a section is really added, so skipped ones leave no gap: an
    // entry without properties or extra content shows its conditions as 02, right after the
    // description. The returned list belongs to the box given to the page, and callers fill it
    // afterwards.
    eng::VBoxContainer* add(const std::string& title) {
        UIKit::Section s = UIKit::section_box(eng::format("%02d  %s", next++, title), UIKit::TURQ);
        eng::VBoxContainer* list = s.list;
        page->add_child(std::move(s.box));
        return list;
    }
};

}  // namespace

// Builds the page from the top down, then wraps it for scrolling. Whether the entry is discovered
// is asked once and passed on, so the hero, dossier and sections agree within one page.
std::unique_ptr<eng::ScrollContainer> CodexPanel::_detail(PanelHost& h, const std::string& code) {
    DiscoveryManager& dm = *DiscoveryManager::get();
    // Held by value, so the references handed to the helpers stay valid until the page is built.
    const eng::Variant e = dm.get_entry(code);
    const bool known = dm.is_discovered(code);
    auto page = std::make_unique<eng::VBoxContainer>("CodexPage");
    page->add_theme_constant_override("separation", UIKit::GAP);
    page->add_child(_breadcrumb(h, codex_text::field(e, "category")));
    page->add_child(_hero(h, code, e, known));
    // Must run before the page is moved into the scroll container, after which page is empty.
    _add_sections(page.get(), code, e, known);
    auto scroll = UIKit::scroll(std::move(page));
    scroll->set_name("CodexPageScroll");
    return scroll;
}

// The callback is stored in the button and runs long after this returns, so it must own or outlive
// whatever it captures.
std::unique_ptr<Control> CodexPanel::_link(const std::string& text, std::function<void()> on_press) {
    auto b = std::make_unique<eng::Button>(text);
    b->flat = true;
    b->set_focus_mode(eng::FocusMode::None);
    b->set_custom_minimum_size({0, UIKit::touch() ? float(UIKit::TAP) : 28.0f});
    b->add_theme_font_size_override("font_size", 14);
    b->add_theme_color_override("font_color", UIKit::MUTED);
    b->add_theme_color_override("font_hover_color", UIKit::CYAN);
    b->add_theme_color_override("font_pressed_color", UIKit::CYAN);
    b->add_theme_color_override("font_hover_pressed_color", UIKit::CYAN);
    // The focus colour equals the normal one, so a focused link does not look hovered.
    b->add_theme_color_override("font_focus_color", UIKit::MUTED);
    b->pressed.connect(std::move(on_press));
    return b;
}

std::unique_ptr<Control> CodexPanel::_breadcrumb(PanelHost& h, const std::string& category) {
    auto row = std::make_unique<eng::HBoxContainer>("Breadcrumb");
    row->add_theme_constant_override("separation", 6);
    // Back to the list; with a category, the list of that category.
    auto back_to = [&h](const std::string& cat) {
        // cat is copied because back_to's parameter is a reference that may be gone when the link
        // is pressed; h is kept by reference, so the host must outlive the button. The selection
        // is cleared before render_panel so that the redraw shows the list.
        return [&h, cat] {
            h.codex_sel.clear();
            h.page_detail = false;
            // The "Codex" link passes an empty category and thus leaves the current filter as it
            // was.
            if (!cat.empty()) h.codex_cat = cat;
            h.render_panel();
        };
    };
    Control* back = static_cast<Control*>(row->add_child(_link("←  Codex", back_to(""))));
    back->set_meta("back", true);
    auto* slash = add_label(row.get(), "/", 14, UIKit::MUTED);
    slash->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add_child(_link(category_name(category), back_to(category)));
    return row;
}

// Places the art plate beside the dossier and, for an entry the host has marked in reveal_code,
// prepares a one-time reveal of its icon.
std::unique_ptr<Control> CodexPanel::_hero(PanelHost& h, const std::string& code, const eng::Variant& entry,
                                           bool known) {
    const bool t = UIKit::touch();
    std::unique_ptr<eng::BoxContainer> hero = std::make_unique<eng::BoxContainer>(t, "Hero");
    hero->add_theme_constant_override("separation", UIKit::GAP);
    // Touch asks for no minimum width and a height of 200; otherwise the plate reserves 340 by
    // 300.
    auto plate = _art(code, entry, known, t ? Vec2(0, 200) : Vec2(340, 300), true);
    plate->set_meta("plate", true);
    if (!t) plate->set_h_size_flags(eng::SIZE_FILL);
    // An undiscovered entry never starts the reveal here, and a plate without an icon is left
    // alone.
    if (known && h.reveal_code == code && plate->icon) {
        UIIcon* icon = plate->icon;
        icon->reveal = 0.0f;
        // The animation waits until the icon is in the tree, since the page is still being
        // assembled here. The mark is cleared at that moment, so later rebuilds show the icon at
        // once, and it is compared again because the host may have marked another entry meanwhile.
        // One-shot keeps a second entry into the tree from replaying it.
        icon->tree_entered.connect(
            icon,
            [&h, icon, code] {
                icon->set_reveal_animated(REVEAL_SECONDS);
                if (h.reveal_code == code) h.reveal_code.clear();
            },
            eng::CONNECT_ONE_SHOT);
    }
    // Ownership passes to the hero here, so every change made through plate has to come before
    // this line.
    hero->add_child(std::move(plate));
    auto* dossier = static_cast<Control*>(hero->add_child(_dossier(code, entry, known)));
    dossier->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    dossier->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    return hero;
}

// For an undiscovered entry, the dossier withholds name, summary and rarity but still shows the
// code, category and observer count, followed by a hint or the identification progress.
std::unique_ptr<Control> CodexPanel::_dossier(const std::string& code, const eng::Variant& entry, bool known) {
    DiscoveryManager& dm = *DiscoveryManager::get();
    const std::string rarity = codex_text::field(entry, "rarity");
    // The rarity colour would give the rarity away before discovery, hence the muted frame.
    const Color frame = known ? UIKit::rarity_color(rarity) : UIKit::MUTED;
    auto panel = std::make_unique<eng::PanelContainer>("Dossier");
    panel->add_theme_stylebox_override("panel", UIKit::box(UIKit::PANEL.with_alpha(0.85f), frame.with_alpha(0.6f),
                                                           UIKit::RADIUS, 16));
    auto* list = panel->add_new_child<eng::VBoxContainer>();
    list->add_theme_constant_override("separation", 8);

    auto* badges = list->add_new_child<eng::HFlowContainer>();
    badges->add_theme_constant_override("h_separation", 6);
    badges->add_theme_constant_override("v_separation", 6);
    badges->add_child(known ? UIKit::rarity_pill(rarity) : UIKit::pill("Inconnu", UIKit::MUTED));
    badges->add_child(UIKit::pill(eng::get_bool(entry, "remote") ? "Donnée officielle" : "Fiche du jeu",
                                  known ? UIKit::TURQ : UIKit::MUTED));

    add_label(list, known ? codex_text::field(entry, "name") : "???", 28, known ? UIKit::TEXT : UIKit::MUTED, true);
    if (known) add_label(list, codex_text::field(entry, "summary"), 15, UIKit::MUTED, true);

    const std::string observers = codex_text::count_field(entry, "observers");
    list->add_child(UIKit::table_row("Code", code, true));
    list->add_child(UIKit::table_row("Catégorie", category_name(codex_text::field(entry, "category")), false));
    // A count of 0 reads "0"; the dash appears only when the field is missing or has no usable
    // value.
    list->add_child(UIKit::table_row("Observateurs", observers.empty() ? "—" : observers, true));

    if (known) {
        const std::string at = codex_text::field(dm.discovery_info(code), "at");
        // Cutting at 16 characters drops the seconds, which the "Première découverte" section
        // keeps.
        add_label(list, eng::format("●  Documenté par vous  ·  %s", codex_text::date_text(at, 16)), 13, UIKit::TURQ,
                  true);
    } else {
        add_label(list, "Pas encore découvert", 14, UIKit::TEXT);
        // Generated entries show a hint in place of the percentage and bar.
        if (eng::get_bool(entry, "generated")) {
            add_label(list, CodexContent::hint(entry), 13, UIKit::MUTED, true);
        } else {
            const double p = std::clamp(dm.get_progress(code), 0.0, 1.0);
            // Rounding down keeps 99.9% from reading as 100%. The small addition makes up for
            // binary fractions: 0.29 * 100 comes out just below 29 and would otherwise show 28.
            add_label(list, eng::format("Identification : %d%%", int(std::floor(p * 100.0 + 1e-9))), 13, UIKit::MUTED);
            list->add_child(UIKit::bar(p, 1.0, UIKit::TURQ));
        }
    }
    return panel;
}

// The order of the calls sets the section numbers. An undiscovered entry gets at most the
// conditions section; the rest depends on known.
void CodexPanel::_add_sections(eng::VBoxContainer* page, const std::string& code, const eng::Variant& entry,
                               bool known) {
    DiscoveryManager& dm = *DiscoveryManager::get();
    SectionCounter sections{page};
    if (known) {
        std::string text = codex_text::field(entry, "description");
        // Falls back to the summary, so an entry without a description does not leave the first
        // section blank while it has one.
        if (text.empty()) text = codex_text::field(entry, "summary");
        add_label(sections.add("Description"), text, 15, UIKit::TEXT, true);
        const auto props = codex_text::properties(entry);
        // properties drops values it cannot show, so this can be empty even when the entry has a
        // properties field; the heading is then left out.
        if (!props.empty()) {
            eng::VBoxContainer* list = sections.add("Caractéristiques");
            for (size_t i = 0; i < props.size(); ++i)
                list->add_child(UIKit::table_row(props[i].first, props[i].second, i % 2 == 1));
        }
        for (const auto& [title, lines] : CodexContent::sections(code, entry)) {
            eng::VBoxContainer* list = sections.add(title);
            for (const std::string& line : lines) add_label(list, line, 14, UIKit::TEXT, true);
        }
    }
    // Outside the known block on purpose: the conditions are shown before discovery too.
    const std::string conditions = codex_text::field(entry, "conditions");
    if (!conditions.empty()) add_label(sections.add("Conditions de découverte"), conditions, 14, UIKit::TEXT, true);

    // A related entry the player has not discovered keeps its name to itself.
    std::vector<std::string> habitats, relations;
    for (const eng::Variant& rel : eng::as_list(eng::get_list(entry, "relations"))) {
        const std::string other = codex_text::field(rel, "code"), type = codex_text::field(rel, "type");
        // Without a code the related entry can be neither looked up nor checked for discovery.
        if (other.empty()) continue;
        const std::string name = dm.is_discovered(other) ? codex_text::field(dm.get_entry(other), "name") : "???";
        if (type == "habitat")
            habitats.push_back(name);
        else
            relations.push_back(eng::format("%s : %s", type, name));
    }
    // Habitats share one comma-separated line, while other relations get a line each with their
    // type in front.
    if (known && !habitats.empty()) add_label(sections.add("Habitats"), eng::text::join(habitats, ", "), 14, UIKit::TEXT, true);
    if (known && !relations.empty()) {
        eng::VBoxContainer* list = sections.add("Relations");
        for (const std::string& line : relations) add_label(list, line, 14, UIKit::TEXT, true);
    }
    // Everything below reads the discovery record, which matters only for a discovered entry.
    if (!known) return;
    const eng::Variant info = dm.discovery_info(code);
    eng::VBoxContainer* first = sections.add("Première découverte");
    first->add_child(UIKit::table_row("Date", codex_text::date_text(codex_text::field(info, "at")), true));
    first->add_child(UIKit::table_row(
        "Région · source", eng::format("%s · %s", codex_text::field(info, "region"), codex_text::field(info, "source")),
        false));
    std::string origin;
    // The generated flag is tested first, so it wins when an entry is also marked remote. Neither
    // flag means a local record, and a remote one without a version counts as version 1.
    if (eng::get_bool(entry, "generated"))
        origin = "Fiche du jeu (contenu de fabrication)";
    else if (eng::get_bool(entry, "remote"))
        origin = eng::format("Fiche Vevazudevaru v%d", eng::get_int(entry, "version", 1));
    else
        origin = "Fiche locale (pas encore synchronisée)";
    add_label(first, origin, 12, UIKit::MUTED, true);
}

}  // namespace tv
