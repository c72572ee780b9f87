// The HUD as the hub between the player and the world: the keys the interface did not take, the
// interact action, the first-person body, boarding and entering, the laboratory's stations with
// the analysis and storage bodies, the travel screen and ship mode.
#include <SDL2/SDL_keycode.h>

#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/ui/basic_controls.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/first_person_body.h"
#include "game/player/player_controller.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/hud_facts.h"
#include "game/core/upward_hooks.h"
#include "game/ui/hud/hud_widgets.h"
#include "game/ui/mc_chat.h"
#include "game/ui/touch_controls.h"
#include "game/ui/ui_kit.h"
#include "game/world/base_tower.h"
#include "game/world/claim_markers.h"
#include "game/world/world.h"

namespace tv {

using namespace hud_facts;

// Null both when fps is empty and when it holds a node of another type, so callers can test the
// result alone.
FirstPersonBody* Hud::fps_body() const { return dynamic_cast<FirstPersonBody*>(fps.get()); }

// Passing null means leaving the first-person view: the reticle hides and the touch build button
// returns. The reticle is created on the first call only, and _modal must exist by then because
// its index decides where the reticle is inserted.
void Hud::set_fps(eng::Node* o) {
    fps = o;
    if (!_reticle) {
        auto reticle = std::make_unique<HudReticle>(_reticle_on);
        reticle->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
        reticle->set_mouse_filter(eng::MouseFilter::Ignore);
        reticle->hide();
        // Under the panel window and the pause menu, like the other read-outs: a panel opened at a
        // station covers it instead of showing it over the panel's middle.
        _reticle = static_cast<eng::Control*>(add_child(std::move(reticle), _modal->index_in_parent()));
    }
    _reticle->set_visible(o != nullptr);
    if (TouchControls* overlay = touch.get()) overlay->set_build_visible(o == nullptr);
}

// Exactly one target gets the action, in a fixed order: the first-person body, then a tower
// offering to call the ship, then whatever the player stands near.
void Hud::interact() {
    if (FirstPersonBody* body = fps_body()) {
        body->interact_fps();
        return;
    }
    if (BaseTower* tower = _tower_offered()) {
        tower->call_ship();
        return;
    }
    PlayerController* p = player.get();
    if (!p) return;
    // The node is noted before acting, since interact() returns only a word and the laboratory's
    // entry id has to be read from the node itself.
    eng::Ref<eng::Node> noted = p->find_interactable();
    std::string what = p->interact();
    if (what == "lab") {
        eng::Node* lab = noted.get();
        eng::Variant id = lab ? lab->get_meta("entry_id", "") : eng::Variant("");
        // A missing node or an id that is not a string becomes "", so enter_lab still runs,
        // without a specific building.
        enter_lab(id.is_string() ? id.get<std::string>() : "");
    } else if (what == "ship") {
        board_ship();
    }
}

// Each link from the world to the tower may be absent, and any gap means no offer.
BaseTower* Hud::_tower_offered() const {
    World* w = world.get();
    ClaimMarkers* markers = w ? w->claim_markers.get() : nullptr;
    BaseTower* tower = markers ? markers->tower.get() : nullptr;
    return tower && tower->offered() ? tower : nullptr;
}

// Returns the boarded cabin, or null when nothing was entered: the ship has left without this crew
// member, the player is already in some interior, or the world or the hook is absent. Only the
// first case tells the player why.
eng::Node* Hud::board_ship() {
    const UpwardHooks& links = UpwardHooks::get();
    if (crew_not_host() && links.ship_phase && links.ship_phase() != "ground") {
        if (auto* gm = GameManager::get()) gm->toast("Le vaisseau est parti sans vous.", "info");
        return nullptr;
    }
    if (current_interior()) return nullptr;
    // Any open panel is closed only after the refusals above, so a refused boarding leaves the
    // interface as it was.
    _close();
    World* w = world.get();
    if (!w || !links.board_cabin) return nullptr;
    return links.board_cabin(*w);
}

eng::Node* Hud::enter_lab(const std::string& building_id) {
    if (current_interior()) return nullptr;
    _close();
    World* w = world.get();
    const UpwardHooks& links = UpwardHooks::get();
    if (!w || !links.enter_lab) return nullptr;
    eng::Node* lab = links.enter_lab(*w, building_id);
    // The signal goes out only when an interior was really made, so listeners never hear of a
    // failed entry.
    if (lab)
        if (auto* gm = GameManager::get()) gm->lab_entered.emit();
    return lab;
}

void Hud::open_lab_bench(std::string bid) {
    eng::Node* c = current_interior();
    // Without an id, the bench takes that of the laboratory the player is in. In any other
    // interior, or outside, the id stays empty.
    if (bid.empty() && c && kind_of(c) == "lab" && UpwardHooks::get().lab_building_id) bid = UpwardHooks::get().lab_building_id(c);
    bench_store = bid;
    // Bench state is set before _toggle, which renders the inventory immediately. The forced open
    // matters too: with the inventory already showing, a plain toggle would close it.
    bench_mode = true;
    inv_tab = "craft";
    _toggle("inventory", true);
}

void Hud::open_lab_analysis() { _toggle("analysis", true); }

void Hud::open_lab_storage(const std::string& bid) {
    // Set before the panel opens, because render_storage and every later _storage_move look the
    // store up by this id.
    storage_id = bid;
    _toggle("storage", true);
}

// Where the ship defaults to third person, this only boards, and only from outside. Otherwise a
// player in the ship is stood in the cockpit, one outside boards and is then stood up, and one in
// another interior, such as the laboratory, stays put.
void Hud::return_to_cockpit() {
    const UpwardHooks& links = UpwardHooks::get();
    eng::Node* c = current_interior();
    if (call(links.ship_third_default)) {
        if (!c) board_ship();
        return;
    }
    if (c && kind_of(c) == "ship") {
        if (links.stand_in_cockpit) links.stand_in_cockpit(c);
    } else if (!c) {
        if (eng::Node* cabin = board_ship(); cabin && links.stand_on_enter) links.stand_on_enter(cabin);
    }
}

eng::Node* Hud::open_space_view(bool nav) {
    // Crew members who are not the host may open only the navigation variant.
    if (crew_not_host() && !nav) return nullptr;
    _close();
    World* w = world.get();
    const UpwardHooks& links = UpwardHooks::get();
    if (!w || !links.make_space_view || !parent()) return nullptr;
    auto view = links.make_space_view(*w, nav);
    // The view is attached to the HUD's parent, making it a sibling rather than a child, so it
    // does not depend on the HUD's own visibility.
    return view ? parent()->add_child(std::move(view)) : nullptr;
}

// ----- analysis terminal -----

void Hud::render_analysis() {
    auto* dm = DiscoveryManager::get();
    if (!dm) return;
    std::vector<std::string> codes;
    const eng::Variant& generated = dm->generated();
    // Generated codes are left out of both the list and the totals. With 10 codes of which 2 are
    // generated, and 3 of the other 8 discovered, the header reads 3 / 8.
    for (const std::string& code : dm->all_codes())
        if (!generated.contains(code)) codes.push_back(code);
    int done = 0;
    for (const std::string& code : codes) done += dm->is_discovered(code) ? 1 : 0;

    auto row = std::make_unique<eng::HBoxContainer>("Analysis");
    row->add_theme_constant_override("separation", UIKit::GAP);
    auto* left = row->add_new_child<eng::VBoxContainer>("Codes");
    left->add_theme_constant_override("separation", 8);
    left->set_custom_minimum_size({360, 0});
    left->add_child(UIKit::label(eng::format("Découvertes : %d / %d", done, int(codes.size())), 16, UITheme::CYAN));
    auto list = std::make_unique<eng::VBoxContainer>("CodeList");
    list->add_theme_constant_override("separation", 4);
    if (done == 0)
        list->add_child(UIKit::label(
            "Aucune découverte à analyser. Identifiez des objets au scanner, puis revenez ici.", 14, UITheme::MUTED,
            true));
    for (const std::string& code : codes) {
        if (dm->is_discovered(code)) {
            std::string name = eng::get_string(dm->get_entry(code), "name");
            // The code is captured by value because the button outlives this loop. A click stores
            // the selection and rebuilds the whole body, which is how the highlight and the report
            // get updated.
            auto b = _button(eng::format("%s  ·  %s", code, name), [this, code] {
                analysis_sel = code;
                render_panel();
            });
            b->set_text_alignment(eng::HAlign::Left);
            b->set_clip_text(true);
            if (code == analysis_sel) b->add_theme_color_override("font_color", UITheme::CYAN);
            list->add_child(std::move(b));
        } else {
            // The percentage is truncated, not rounded: a progress of 0.999 shows as 99, so an
            // entry not yet discovered does not read 100 early.
            list->add_child(UIKit::label(
                eng::format("%s  ·  non analysé (%d %%)", code, int(dm->get_progress(code) * 100.0)), 14,
                UITheme::MUTED));
        }
    }
    auto* scroll = static_cast<eng::Control*>(left->add_child(_scroll(std::move(list))));
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);

    std::string report;
    const UpwardHooks& links = UpwardHooks::get();
    // The selection outlives the panel, so it is checked again here before a report is requested.
    if (!analysis_sel.empty() && dm->is_discovered(analysis_sel) && links.analysis_report)
        report = links.analysis_report(analysis_sel);
    // The invitation to choose an entry appears only when something is discovered and nothing is
    // selected. With no discoveries, or a selection without a report, the unavailable text is
    // shown instead.
    if (report.empty())
        report = done > 0 && analysis_sel.empty()
                     ? "[color=#7f95a8]Choisissez une fiche pour lancer l'analyse.[/color]"
                     : "[color=#7f95a8]Rapport d'analyse indisponible : aucune donnée.[/color]";
    auto text = std::make_unique<eng::RichTextLabel>(report, "Report");
    text->set_custom_minimum_size({380, 300});
    text->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    text->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    row->add_child(std::move(text));
    _body_add(std::move(row));
}

// ----- laboratory storage -----

void Hud::render_storage() {
    auto* inv = InventoryManager::get();
    if (!inv) return;
    auto row = std::make_unique<eng::HBoxContainer>("Storage");
    row->add_theme_constant_override("separation", UIKit::GAP);
    // One builder serves both columns; the deposit flag picks the direction in which the buttons
    // move items, and the column's node name.
    auto column = [this, inv](const std::string& header, const Bag& source, bool deposit) {
        auto col = std::make_unique<eng::VBoxContainer>(deposit ? "Bag" : "Store");
        col->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        col->add_theme_constant_override("separation", 8);
        col->add_child(UIKit::label(header, 16, UITheme::CYAN));
        auto list = std::make_unique<eng::VBoxContainer>("Items");
        list->add_theme_constant_override("separation", 6);
        if (source.empty()) list->add_child(UIKit::empty_state("Vide."));
        for (const auto& [id, count] : source) {
            auto* line = list->add_new_child<eng::HBoxContainer>("Item");
            line->add_theme_constant_override("separation", 8);
            auto name = UIKit::label(eng::format("%s ×%d", inv->item_name(id), count), 15);
            name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
            name->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
            line->add_child(std::move(name));
            // Id and count are copied for the callbacks, since the loop's references point into a
            // bag that the move itself changes.
            std::string item = id;
            int64_t all = count;
            line->add_child(UIKit::secondary("1", [this, item, deposit] { _storage_move(item, 1, deposit); }));
            line->add_child(UIKit::secondary("Tout", [this, item, all, deposit] { _storage_move(item, all, deposit); }));
        }
        auto* scroll = static_cast<eng::Control*>(col->add_child(_scroll(std::move(list))));
        scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
        return col;
    };
    row->add_child(column("Inventaire (déposer)", inv->items, true));
    row->add_child(column("Rangement (retirer)", inv->storage_of(storage_id), false));
    _body_add(std::move(row));
}

// Moves items between the bag and the store named by storage_id, then requests a save and rebuilds
// the panel. The rebuild is required, because each "Tout" button holds the count from when it was
// made: after depositing 1 of 12, the new button must carry 11.
void Hud::_storage_move(const std::string& id, int64_t n, bool deposit) {
    auto* inv = InventoryManager::get();
    if (!inv) return;
    if (deposit)
        inv->storage_deposit(storage_id, id, n);
    else
        inv->storage_withdraw(storage_id, id, n);
    if (auto* sm = SaveManager::get()) sm->request_save();
    render_panel();
}

// ----- ship mode -----

void Hud::_update_ship_mode() {
    bool on = call(UpwardHooks::get().ship_mode);
    // Acts only on a change, so repeated calls do not override visibility set elsewhere in the
    // meantime.
    if (on == ship_mode) return;
    ship_mode = on;
    eng::Control* planet[] = {top_box, _bottom_bar, _tracker, _threat_label, _hp_bar, _scan_panel, _prompt};
    // Everything is hidden in both directions. On return to the planet only four controls are
    // shown again here; the threat warning, health bar and scanner read-out stay hidden at this
    // point.
    for (eng::Control* c : planet) c->hide();
    if (on) return;
    for (eng::Control* c : {static_cast<eng::Control*>(top_box), static_cast<eng::Control*>(_bottom_bar),
                            static_cast<eng::Control*>(_tracker), static_cast<eng::Control*>(_prompt)})
        c->show();
    // Runs after the general show, so the tracker's own update has the last word on it.
    _update_tracker();
}

// ----- keys -----

bool Hud::_route_input(eng::InputEvent& ev) {
    auto* gm = GameManager::get();
    // While the player types, no key is claimed here, so letters in a text field do not open
    // panels.
    if (gm && gm->is_typing()) return false;
    const eng::Input& input = eng::Input::get();
    // Chat keys are matched by raw key code ahead of the actions, so they win over an action bound
    // to the same key. Key repeats are ignored, as they would flip the chat open and shut.
    if (ev.type == eng::InputEvent::Type::Key && ev.pressed && !ev.echo && !pause_active && mc_chat.get()) {
        int k = ev.keycode;
        if (k == SDLK_t || k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SLASH) {
            mc_chat->toggle(k == SDLK_SLASH);
            return true;
        }
    }
    auto is = [&](const char* action) { return input.event_is_action_pressed(ev, action); };
    // During a pause only cancel is handled, in steps: an open panel closes first, and with none
    // open the game resumes.
    if (pause_active) {
        if (!is("cancel")) return false;
        if (!_open.empty())
            _close_pressed();
        else
            resume_game();
        return true;
    }
    if (is("codex")) {
        _toggle("codex");
    } else if (is("inventory")) {
        // Coming from another panel or from none starts on the items tab; if the inventory is
        // already open, the key simply closes it and the tab is kept.
        if (_open != "inventory") inv_tab = "items";
        _toggle("inventory");
    } else if (is("build")) {
        inv_tab = "build";
        // Forced open, so this key switches an open inventory to the build tab instead of closing
        // it.
        _toggle("inventory", true);
    } else if (is("quests")) {
        _toggle("quests");
    } else if (is("network")) {
        // In story mode _toggle refuses this panel, yet the key still counts as used.
        _toggle("network");
    } else if (is("players")) {
        _toggle("players");
    } else if (is("interact")) {
        interact();
    } else if (is("cancel")) {
        // Cancel undoes the most immediate thing first: an active placement, then an open panel,
        // and only then does it bring up the pause menu.
        BuildingPlacer* placer = _placer();
        if (placer && placer->active) {
            placer->cancel();
        } else if (!_open.empty()) {
            _close_pressed();
        } else {
            open_pause_menu();
        }
    } else {
        return false;
    }
    return true;
}

void Hud::unhandled_input(eng::InputEvent& ev) {
    // The flag is only ever raised here, so an event not used by the HUD stays available to
    // others.
    if (_route_input(ev)) ev.handled = true;
}

}  // namespace tv
