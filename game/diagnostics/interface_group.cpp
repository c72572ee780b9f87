// The interface group: every HUD panel opens and closes, the inventory's tabs and craft
// categories, the wheel rule of an open panel, the codex panel (silhouettes, filters, search,
// page, cards, mosaic, tabs, header, scrolling, secrecy of unknown entries), the close button,
// the click-or-touch wording, the bag's stack limits, the kit's rows and sections, the codex
// image cache, the craft refusal, the starter and daily quests with the tracker, and old quest
// saves. The ship exit checks that follow it in the run wait for the ship.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/text.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/codex_images.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/camera_rig.h"
#include "game/quests/quest_manager.h"
#include "game/ui/codex_mosaic.h"
#include "game/ui/hud/hud.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/ui_kit.h"

namespace tv {

namespace {

const std::string CODE = "MAT-0001";

template <class Match>
int count_labels(eng::Node* n, const Match& match) {
    int k = 0;
    n->walk([&](eng::Node* c) {
        if (auto* l = dynamic_cast<eng::Label*>(c); l && match(*l)) ++k;
    });
    return k;
}

// The whole label must match, so a title "Codex" is not confused with a link that merely contains
// the word.
bool shows_text(eng::Node* n, const std::string& text) {
    return count_labels(n, [&](const eng::Label& l) { return l.text() == text; }) > 0;
}

// Pressing a tab rebuilds the panel, so call this again after each press instead of keeping the
// pointer.
eng::Node* first_body(Hud& hud) { return AccessKey::_panel_body(hud)->child_count() > 0 ? AccessKey::_panel_body(hud)->child(0) : nullptr; }

// Both records go, so that the next register_code() treats the code as a new discovery.
void forget(DiscoveryManager& dm, const std::string& code) {
    dm.discoveries.erase(code);
    dm.unlocked.erase(code);
}

// A point of a control on screen, as a share of its size from its top-left corner.
eng::Vec2 screen_point(const eng::Control* c, eng::Vec2 share) {
    // A missing control gives the screen's corner, so the caller's own check has to catch its
    // absence.
    if (!c) return eng::Vec2(0.0f);
    const eng::Rect2 r = c->global_rect();
    return r.position + r.size * share;
}

// One wheel notch at a point of the screen, on the road the platform's own events take: the
// input state, then the tree's dispatch (interface, then unhandled input).
void wheel_at(SelfTest& t, eng::Vec2 at, float notches) {
    eng::InputEvent ev;
    ev.type = eng::InputEvent::Type::MouseWheel;
    ev.wheel = notches;
    ev.x = at.x;
    ev.y = at.y;
    eng::Input::get().feed(ev);
    if (eng::SceneTree* tree = t.tree()) tree->dispatch_input(ev);
}

// The codex panel laid out on a screen of its own: it is no scroll area itself, its cards scroll
// in "CodexScroll", and a wheel notch over the cards moves them while the header and the category
// bar stay where they are.
eng::Task<void> codex_scroll_check(SelfTest& t, Hud& hud) {
    // Every card, on a screen the size of the panel's window.
    const std::string kept[] = {hud.codex_cat, hud.codex_rarity, hud.codex_only, hud.codex_query};
    // CodexPanel::build() reads its filters from the HUD, so they are emptied for the build and
    // put back right after it, before the first frame is awaited. Nothing else gets to see the
    // cleared filters.
    hud.codex_cat = hud.codex_rarity = hud.codex_only = hud.codex_query = "";
    // The small fixed window makes the cards overflow, which they must do for the wheel to have
    // something to scroll.
    auto* view = t.add_new_child<eng::GuiView>("CodexView", eng::Vec2(720.0f, 400.0f));
    eng::Control* body = static_cast<eng::Control*>(view->add_child(CodexPanel::build(hud)));
    hud.codex_cat = kept[0];
    hud.codex_rarity = kept[1];
    hud.codex_only = kept[2];
    hud.codex_query = kept[3];
    body->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    // The grid's height follows from its width: laid out twice.
    for (int i = 0; i < 2; ++i) {
        co_await eng::next_frame();
        view->gui().layout(true);
    }
    auto* scroll = dynamic_cast<eng::ScrollContainer*>(body->find_child("CodexScroll"));
    // The conditions go from the panel to its parts: the body is no scroll area, the cards' one
    // exists, and the first two children, header and category bar, lie outside it. The child count
    // is tested before either child is read.
    const bool apart = !dynamic_cast<eng::ScrollContainer*>(body) && scroll && body->child_count() >= 2 &&
                       !scroll->is_ancestor_of(body->child(0)) && !scroll->is_ancestor_of(body->child(1));
    auto top = [&](int i) {
        auto* c = dynamic_cast<eng::Control*>(body->child(i));
        // NAN equals nothing, not even itself, so a header or bar that is not a control fails the
        // comparison below instead of passing as unmoved.
        return c ? c->global_rect().position.y : NAN;
    };
    const float header = apart ? top(0) : NAN, bar = apart ? top(1) : NAN;
    const float before = scroll ? scroll->scroll_vertical() : 0.0f;
    if (apart) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::MouseWheel;
        // A negative notch scrolls down, so the scroll position must grow.
        ev.wheel = -1.0f;
        const eng::Vec2 at = screen_point(scroll, {0.5f, 0.5f});
        ev.x = at.x;
        ev.y = at.y;
        // The event goes straight to this view and not through the tree as in wheel_at(), because
        // the panel here lives on a screen of its own.
        view->push_input(ev);
        co_await eng::next_frame();
        view->gui().layout(true);
    }
    const float moved = scroll ? scroll->scroll_vertical() - before : 0.0f;
    // Exact equality is intended: the header and the bar must not shift at all. top() is only
    // reached when apart holds, so both children exist.
    t.check(apart && moved > 0.0f && top(0) == header && top(1) == bar,
            eng::format("Codex : seules les cartes défilent, en-tête et onglets restent en place (%.0f px)", moved));
    view->queue_free();
    co_await eng::next_frame();
}

eng::Task<void> panels_open_and_close(SelfTest& t, Hud& hud) {
    // An empty tab leaves the inventory's tab as it is. The inventory appears three times, once
    // for each tab.
    static const std::pair<const char*, const char*> PANELS[] = {
        {"codex", ""}, {"inventory", "items"}, {"inventory", "craft"}, {"inventory", "build"},
        {"quests", ""}, {"network", ""}, {"players", ""}};
    for (auto [name, tab] : PANELS) {
        if (*tab) hud.inv_tab = tab;
        AccessKey::_toggle(hud, name, true);
        co_await eng::next_frame();
        t.check(AccessKey::_modal(hud)->visible() && AccessKey::_panel_body(hud)->child_count() >= 1 && AccessKey::_open(hud) == name,
                eng::format("panneau %s %s : ouvert", name, tab));
        AccessKey::_close(hud);
        // Closing is checked without awaiting a frame, so the panel has to be hidden by the time
        // _close() returns.
        t.check(!AccessKey::_modal(hud)->visible(), eng::format("panneau %s : fermé", name));
    }
}

eng::Task<void> inventory_tabs(SelfTest& t, Hud& hud) {
    InventoryManager& inv = *InventoryManager::get();
    hud.inv_tab = "items";
    AccessKey::_toggle(hud, "inventory", true);
    co_await eng::next_frame();
    // The reference becomes null when its node is freed, which is how the test below sees that the
    // old panel is gone. The craft button belongs to that panel, so after the press it may only be
    // tested for null.
    eng::Ref<eng::Node> panel(first_body(hud));
    eng::Button* craft = SelfTest::_find_tab(panel.get(), "craft");
    t.check(craft != nullptr, "inventaire : onglet Fabrication trouvé");
    CameraRig* rig = t.world ? t.world->find_child_of_type<CameraRig>() : nullptr;
    const float distance = rig ? rig->distance : 0.0f;
    // The notch goes through the whole input road with the panel open. If the camera took it, the
    // rig's distance would differ from the one read just before.
    wheel_at(t, screen_point(AccessKey::_modal(hud), {0.5f, 0.5f}), -1.0f);
    co_await eng::next_frame();
    t.check(CameraRig::ui_owns_wheel() && rig && rig->distance == distance,
            "molette : un panneau ouvert la garde (pas de zoom)");
    if (craft) {
        craft->pressed.emit();
        co_await eng::next_frame();
    }
    t.check(craft && hud.inv_tab == "craft" && !panel.get() && AccessKey::_panel_body(hud)->child_count() == 1,
            "inventaire : un onglet redessine le panneau entier");
    eng::Variant cats = eng::Variant::object();
    // The categories of all recipes go into one map, so the check's message can print the whole
    // table when one of them is wrong.
    for (const auto& r : inv.recipes) cats[r->id] = InventoryPanel::recipe_category(*r);
    t.check(eng::get_string(cats, "fibre") == "materials" && eng::get_string(cats, "lampe") == "equipment" &&
                eng::get_string(cats, "resonateur") == "technology",
            eng::format("fabrication : catégories Matériaux / Équipement / Technologie (%s)", eng::to_json(cats)));
    // Looked up in the rebuilt panel, since the earlier one was replaced by the tab press.
    eng::Button* tech = SelfTest::_find_tab(first_body(hud), "technology");
    t.check(tech != nullptr, "fabrication : puce Technologie trouvée");
    if (tech) {
        tech->pressed.emit();
        co_await eng::next_frame();
    }
    // The list must be exactly this one recipe: an extra recipe in the category fails as much as a
    // missing one.
    t.check(tech && hud.craft_cat == "technology" &&
                InventoryPanel::entries("craft", false, "technology") == std::vector<std::string>{"resonateur"},
            "fabrication : le filtre Technologie ne garde que le résonateur");
    // The HUD remembers the filter, so it is cleared here, or the craft tab would go on showing
    // one category.
    hud.set_craft_cat("");
    AccessKey::_close(hud);
    co_await eng::next_frame();
    t.check(!CameraRig::ui_owns_wheel(), "molette : rendue à la caméra une fois le panneau fermé");
}

// The caller must have forgotten CODE first: the checks go from unknown to known and back to
// unknown, and leave the entry discovered.
eng::Task<void> codex_filters_and_parts(SelfTest& t, Hud& hud, const eng::Variant& entry) {
    DiscoveryManager& dm = *DiscoveryManager::get();
    const std::string name = eng::get_string(entry, "name");
    // The filtered list is worked out anew at each call, so the same question can be asked before
    // and after the discovery.
    auto has_code = [&] {
        auto codes = CodexPanel::codes_filtered(hud);
        return std::find(codes.begin(), codes.end(), CODE) != codes.end();
    };
    t.check(AccessKey::_icon_for(CODE, entry, false, eng::Vec2(10, 10))->silhouette, "Codex : silhouette d'une fiche inconnue");
    hud.codex_cat = "";
    hud.codex_only = "found";
    t.check(!has_code(), "Codex : le filtre « découvertes » écarte la fiche inconnue");
    // The "found" filter stays on: the entry that was left out a moment ago must now pass it,
    // which shows that discovery is what the filter looks at.
    dm.register_code(CODE, "test");
    t.check(!AccessKey::_icon_for(CODE, entry, true, eng::Vec2(10, 10))->silhouette && has_code(),
            "Codex : fiche découverte listée et en couleur");
    // This search text and the "found" filter stay set until the group's main function clears
    // them. The cards and pages below are built from a code, not from the filtered list.
    hud.codex_query = "zzzz";
    t.check(CodexPanel::codes_filtered(hud).empty(), "Codex : recherche sans résultat");

    // The page is built while the entry is known and kept for the section checks further down. It
    // must not be swapped for the page built after the entry is forgotten again.
    auto page = AccessKey::_detail(hud, CODE);
    int panels = 0;
    page->walk([&](eng::Node* n) { panels += dynamic_cast<eng::PanelContainer*>(n) ? 1 : 0; });
    t.check(panels > 2, "Codex : fiche détaillée en sections encadrées");
    auto card = AccessKey::_card(hud, CODE);
    t.check(dynamic_cast<eng::Button*>(card.get()) && count_labels(card.get(), [](const eng::Label&) { return true; }) >= 4,
            "Codex : carte avec catégorie, rareté, nom et résumé");
    auto feature = AccessKey::_card(hud, CODE, "feature");
    auto font_of_name = [&](eng::Node* c) {
        // Stays at -1 when no label carries the exact name, so a feature card without its name
        // cannot win the size comparison.
        int size = -1;
        c->walk([&](eng::Node* n) {
            if (auto* l = dynamic_cast<eng::Label*>(n); l && l->text() == name) size = l->get_theme_font_size();
        });
        return size;
    };
    t.check(CodexPanel::card_mode(0) == "feature" && CodexPanel::card_mode(4) == "wide" && CodexPanel::card_mode(1).empty() &&
                font_of_name(feature.get()) > font_of_name(card.get()),
            "Codex : carte vedette en tête au nom plus grand, carte large en 5e position");

    {
        // Nine cells with the codex's own card modes: cell 0 spans 2x2, cell 4 spans 2x1, the
        // others 1x1. The mosaic lives on the stack and owns its children, so kids must not be
        // used after this block.
        CodexMosaic mosaic;
        std::vector<eng::Control*> kids;
        for (int i = 0; i < 9; ++i) {
            auto* c = mosaic.add_new_child<eng::Control>();
            c->set_meta("sx", CodexPanel::card_mode(i).empty() ? 1 : 2);
            c->set_meta("sy", CodexPanel::card_mode(i) == "feature" ? 2 : 1);
            kids.push_back(c);
        }
        // The number of columns follows from the width, so the size comes before the layout call:
        // 900 px gives 4 columns.
        mosaic.set_size({900, 600});
        AccessKey::_layout(mosaic);
        const eng::Vec2 a = kids[0]->size(), b = kids[1]->size(), e = kids[4]->size();
        // Cell 1 serves as the single unit. The factor of 1.9 instead of 2 leaves some slack in
        // the measured sizes, and the wide card must keep the height of a plain one.
        t.check(mosaic.columns_for(900) == 4 && a.x > 1.9f * b.x && a.y > 1.9f * b.y && e.x > 1.9f * b.x &&
                    std::fabs(e.y - b.y) < 0.5f,
                eng::format("Codex : mosaïque (vedette 2x2, carte large 2 colonnes, une seule colonne si étroit : %d)",
                            mosaic.columns_for(200)));
        t.check(mosaic.columns_for(200) == 1, "Codex : une seule colonne à 200 px");
    }

    auto bar = AccessKey::_cat_bar(hud);
    int tabs = 0, counters = 0;
    bar->walk([&](eng::Node* n) {
        if (auto* b = dynamic_cast<eng::Button*>(n); b && b->has_meta("tab")) ++tabs;
        if (auto* l = dynamic_cast<eng::Label*>(n); l && l->has_meta("sup") && l->text().find('/') != std::string::npos)
            ++counters;
    });
    // One tab may lack a counter: the one for all entries.
    t.check(tabs >= 3 && counters >= tabs - 1,
            eng::format("Codex : onglets Tout + catégories avec compteurs (%d onglets)", tabs));
    auto header = AccessKey::_header(hud);
    // Neither part is attached to a screen, so the height is judged from the minimum sizes they
    // ask for, added together.
    header->reset_size();
    bar->reset_size();
    const float slim = header->get_combined_minimum_size().y + static_cast<eng::Control*>(bar.get())->get_combined_minimum_size().y;
    t.check(slim < 120.0f, eng::format("Codex : en-tête + recherche + onglets discrets (%d px)", int(slim)));
    t.check(!shows_text(header.get(), "Codex"), "Codex : l'en-tête ne répète pas le titre du panneau");

    const std::string kept_sel = hud.codex_sel;
    // With no entry selected the panel is built as the list of cards and not as the page of one
    // entry. The selection is put back once the scroll check has ended.
    hud.codex_sel.clear();
    co_await codex_scroll_check(t, hud);
    hud.codex_sel = kept_sel;

    t.check(AccessKey::_close_btn(hud)->text() == "✕" && AccessKey::_close_btn(hud)->get_combined_minimum_size().x <= 44 &&
                AccessKey::_close_btn(hud)->tooltip_text.find("Fermer") != std::string::npos,
            "panneau : bouton de fermeture ✕ discret avec son info-bulle");
    // The prefix includes the two spaces after the number, so a label that merely begins with 01
    // does not count. The back link is recognised by its meta as well as by its text.
    t.check(count_labels(page.get(), [](const eng::Label& l) { return l.text().rfind("01  ", 0) == 0; }) == 1 &&
                count_labels(page.get(), [](const eng::Label& l) { return l.text().rfind("02  ", 0) == 0; }) >= 1 &&
                SelfTest::_find_text(page.get(), "←  Codex") && SelfTest::_find_text(page.get(), "←  Codex")->has_meta("back"),
            "Codex : sections numérotées 01, 02… et lien retour");

    // Page and card are rebuilt after the entry is forgotten, since the earlier ones were made
    // while it was known. It is registered again afterwards so that the codex opens on a known
    // entry later.
    forget(dm, CODE);
    auto unknown_page = AccessKey::_detail(hud, CODE);
    auto unknown_card = AccessKey::_card(hud, CODE, "feature");
    t.check(!shows_text(unknown_page.get(), name) && !shows_text(unknown_card.get(), name),
            "Codex : une fiche inconnue ne montre jamais son nom");
    dm.register_code(CODE, "test");
}

void bag_limits(SelfTest& t) {
    InventoryManager& inv = *InventoryManager::get();
    ItemData* quartz = inv.item_data.find("quartz");
    if (!quartz) {
        t.check(false, "sac : l'objet quartz existe");
        return;
    }
    // Both values are put back at the end. The only early return comes before anything has been
    // changed.
    const int64_t kept_max = quartz->stack_max, kept_count = inv.count("quartz");
    // A stack_max of 0 means that the item sets no limit of its own, so the default of 99 plus the
    // bag bonus applies.
    quartz->stack_max = 0;
    const int64_t limit = 99 + int64_t(inv.effect_total("bag"));
    t.check(inv.stack_limit("quartz") == limit, eng::format("sac : limite par défaut de la catégorie (%d)", limit));
    // Written straight into the items to get past the limit that add() keeps, as an old save could
    // hold. With no bonus the limit is 99: 150 stays 150 and the 5 are dropped.
    inv.items["quartz"] = 150;
    inv.add("quartz", 5);
    t.check(inv.count("quartz") == 150 && inv.room_for("quartz") == 0,
            "sac : une quantité ancienne au-delà de la limite est gardée, rien n'est ajouté");
    // 90 + 50 would make 140. With a limit of 99 only 9 of the 50 fit and the rest is not stored.
    inv.items["quartz"] = 90;
    inv.add("quartz", 50);
    t.check(inv.count("quartz") == limit, "sac : l'ajout s'arrête à la limite");
    // When there was no quartz before, the entry is removed instead of being left at zero.
    if (kept_count > 0)
        inv.items["quartz"] = kept_count;
    else
        inv.items.erase("quartz");
    quartz->stack_max = kept_max;
}

void image_cache(SelfTest& t) {
    CodexImages* images = CodexImages::get();
    if (!images) {
        t.check(false, "images : le cache d'images existe");
        return;
    }
    eng::Image img(4, 4);
    // A real PNG, encoded here, because the texture check needs bytes that can be decoded.
    const std::vector<uint8_t> png = img.encode_png();
    const std::string bytes(png.begin(), png.end());
    t.check(images->store("TST-9999", "png", true, 200, bytes) && images->has_cached("TST-9999"),
            "images : une image reçue est gardée");
    t.check(images->get_texture("TST-9999") != nullptr, "images : sa texture est donnée");
    // A failed reply must leave no trace: store() refuses it and no texture can be had for its
    // code.
    t.check(!images->store("TST-9998", "png", false, 0, "") && !images->get_texture("TST-9998"),
            "images : un échec n'est pas gardé et ne donne pas de texture");
    // Only the accepted image was kept, so this one file is removed from the player's cache
    // folder.
    eng::fs::remove_file(images->path_of("TST-9999", "png"));
}

void craft_reason(SelfTest& t) {
    InventoryManager& inv = *InventoryManager::get();
    const RecipeData* plain = nullptr;
    // Takes the first recipe that needs no laboratory, so that missing ingredients are the only
    // thing that can stand in the way.
    for (const auto& r : inv.recipes)
        if (!r->requires_laboratory && !plain) plain = r.get();
    // The bag is emptied so that leftovers cannot satisfy the recipe. An empty reason means that
    // crafting is allowed.
    inv.reset();
    t.check(plain && !InventoryPanel::craft_reason(*plain).empty(), "fabrication : refusée sans ses ingrédients");
    if (plain)
        for (const auto& [id, n] : plain->inputs) inv.add(id, n);
    t.check(plain && InventoryPanel::craft_reason(*plain).empty(), "fabrication : possible avec ses ingrédients");
}

eng::Task<void> quests_and_tracker(SelfTest& t, Hud& hud) {
    QuestManager& qm = *QuestManager::get();
    InventoryManager& inv = *InventoryManager::get();
    DiscoveryManager& dm = *DiscoveryManager::get();
    // Quests and bag both start afresh, so the fibre counted below can be put down to the reward
    // of the first quest.
    qm.reset();
    inv.reset();
    const QuestData* first = qm.active_starter();
    t.check(first && first->kind == "scan_category", "quêtes : la première quête de démarrage est active (scan)");
    t.check(qm.daily_ids.size() == 3 && qm.roll_for("2026-01-01") == qm.roll_for("2026-01-01"),
            "quêtes : trois quotidiennes, même tirage pour le même jour");
    std::string flora;
    // The last plant in the list wins. It is forgotten and registered again, because a code that
    // is already known would not count as a new scan.
    for (const std::string& code : dm.local_order)
        if (const ScannableData* r = dm.local(code); r && r->category == "flora") flora = code;
    forget(dm, flora);
    dm.register_code(flora, "test");
    t.check(first && qm.is_done(first->id) && inv.count("fibre") >= 2,
            "quêtes : scan de flore terminé et récompense reçue");
    const QuestData* second = qm.active_starter();
    t.check(second && second->kind == "collect", "quêtes : la suivante est une collecte");
    // Two, then one more: the first step must show progress without finishing the quest, the
    // second must complete it. No frame is awaited, so progress has to follow the bag at once.
    inv.add("quartz", 2);
    t.check(second && qm.get_progress(*second) == 2 && !qm.is_done(second->id), "quêtes : collecte en cours (2)");
    inv.add("quartz", 1);
    t.check(second && qm.is_done(second->id), "quêtes : collecte terminée");

    AccessKey::_toggle(hud, "quests", true);
    co_await eng::next_frame();
    t.check(AccessKey::_tracker(hud) && AccessKey::_tracker(hud)->is_visible_in_tree(), "quêtes : le suivi de quête est affiché");
    // The tracker's top must lie at or below the bottom edge of the status box, which is its
    // position plus the height it needs, and near the left edge.
    t.check(AccessKey::_tracker(hud) && hud.top_box && AccessKey::_tracker(hud)->position().x < 40 &&
                AccessKey::_tracker(hud)->position().y >= hud.top_box->position().y + hud.top_box->get_combined_minimum_size().y,
            "quêtes : le suivi se place sous l'encadré d'état");
    // The tap height is only required on touch devices; elsewhere the second condition holds by
    // itself.
    t.check(AccessKey::_net_button(hud) && AccessKey::_net_button(hud)->get_theme_color("font_hover_color") == UITheme::TEXT &&
                (!UIKit::touch() || AccessKey::_net_button(hud)->get_combined_minimum_size().y >= UIKit::TAP),
            "réseau : bouton lisible au survol, assez haut au toucher");
    AccessKey::_close(hud);
    // An empty object stands for a save without any quest data: nothing done, the first starter
    // active and three daily quests drawn again.
    qm.from_dict(eng::Variant::object());
    t.check(qm.done.empty() && qm.active_starter() && !qm.starters.empty() && qm.active_starter() == qm.starters.front() &&
                qm.daily_ids.size() == 3,
            "quêtes : une sauvegarde vide repart de la première quête");
    qm.reset();
}

}  // namespace

eng::Task<void> run_interface_group(SelfTest& t) {
    SelfTest::print_line("--- interface : panneaux, Codex, images, craft, quêtes ---");
    Hud* hud = Hud::current();
    if (!hud) {
        t.check(false, "interface : le HUD existe");
        co_return;
    }
    if (hud->pause_active) hud->resume_game();
    InventoryManager::get()->reset();
    co_await panels_open_and_close(t, *hud);
    co_await inventory_tabs(t, *hud);
    DiscoveryManager& dm = *DiscoveryManager::get();
    // The entry is forgotten first but still read: its name is needed to prove that the unknown
    // page and card do not show it.
    forget(dm, CODE);
    const eng::Variant entry = dm.get_entry(CODE);
    co_await codex_filters_and_parts(t, *hud, entry);
    // Comparing the two booleans covers both kinds of device: the touch wording must appear
    // exactly when touch is in use.
    t.check(eng::text::ends_with(UIKit::tap("une carte"), "une carte") &&
                (UIKit::tap("x").rfind("Touchez ", 0) == 0) == UIKit::touch(),
            "interface : « Cliquez sur » ou « Touchez » selon l'appareil");
    bag_limits(t);
    t.check(dynamic_cast<eng::PanelContainer*>(UIKit::table_row("a", "b", true).get()) &&
                UIKit::section_box("x").list->has_meta("box"),
            "kit : lignes de tableau et sections encadrées");
    // Clears the "found" filter and the search without results left by the filter checks, before
    // the codex is opened for real.
    hud->codex_query.clear();
    hud->codex_only.clear();
    hud->select_codex(CODE);
    AccessKey::_toggle(*hud, "codex", true);
    co_await eng::next_frame();
    t.check(AccessKey::_panel_body(*hud)->child_count() >= 1, "Codex : la fiche s'ouvre dans le panneau");
    AccessKey::_close(*hud);
    image_cache(t);
    // This empties the bag and the quest checks reset the quests, so both come after the panel
    // checks.
    craft_reason(t);
    co_await quests_and_tracker(t, *hud);
    co_await run_ship_exit_checks(t);
}

}  // namespace tv
