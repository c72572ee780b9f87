// The HUD's modal panel host: opening and closing panels, rebuilding the open body, the panel
// state handlers the bodies call, crafting and placing from the inventory.
#include <algorithm>

#include "engine/ui/gui.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/hud_facts.h"
#include "game/core/upward_hooks.h"
#include "game/ui/hud/panel_bodies.h"
#include "game/ui/ui_kit.h"

namespace tv {

using namespace hud_facts;

// On touch the window fills the viewport less 8 units per axis; otherwise it leaves 40 units free
// per axis and stops growing at 1120 by 640. A 1280x720 desktop view gives 1120x640, an 800x600
// one gives 760x560. The outer max keeps a tiny viewport from producing a negative size.
eng::Vec2 Hud::panel_size_for(eng::Vec2 viewport, bool touch) {
    if (touch) return glm::max(viewport - eng::Vec2(8.0f), eng::Vec2(0.0f));
    return glm::max(eng::Vec2(std::min(1120.0f, viewport.x - 40.0f), std::min(640.0f, viewport.y - 40.0f)),
                    eng::Vec2(0.0f));
}

void Hud::_build_host() {
    auto modal = std::make_unique<eng::CenterContainer>("Modal");
    modal->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    // The modal spans the whole screen, so it must ignore the mouse itself; otherwise its empty
    // area around the panel would take the clicks meant for what lies below.
    modal->set_mouse_filter(eng::MouseFilter::Ignore);
    modal->hide();
    _modal = static_cast<eng::Control*>(add_child(std::move(modal)));

    auto panel = std::make_unique<eng::PanelContainer>("Panel");
    panel->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL,
                                                             UITheme::CYAN.with_alpha(0.35f), 16, 18));
    _panel = static_cast<eng::PanelContainer*>(_modal->add_child(std::move(panel)));
    auto* column = _panel->add_new_child<eng::VBoxContainer>();
    column->add_theme_constant_override("separation", UIKit::GAP);

    auto* head = column->add_new_child<eng::HBoxContainer>("Head");
    head->add_theme_constant_override("separation", UIKit::GAP);
    auto back = UIKit::secondary("‹ Retour", [this] { _back(); });
    back->set_focus_mode(eng::FocusMode::None);
    back->hide();
    _back_btn = static_cast<eng::Button*>(head->add_child(std::move(back)));
    auto title = UIKit::label("", 22, UITheme::CYAN);
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    title->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    _panel_title = static_cast<eng::Label*>(head->add_child(std::move(title)));
    auto close = UIKit::secondary("✕", [this] { _close_pressed(); });
    close->set_focus_mode(eng::FocusMode::None);
    close->set_tooltip_text(touch_device() ? "Fermer" : "Fermer  [Échap]");
    float side = touch_device() ? float(UIKit::TAP) : 40.0f;
    close->set_custom_minimum_size({side, side});
    auto frameless = std::make_shared<eng::StyleBoxEmpty>();
    close->add_theme_stylebox_override("normal", frameless);
    close->add_theme_stylebox_override("disabled", frameless);
    _close_btn = static_cast<eng::Button*>(head->add_child(std::move(close)));

    auto body = std::make_unique<eng::MarginContainer>("PanelBody");
    body->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _panel_body = static_cast<eng::MarginContainer*>(column->add_child(std::move(body)));
    // Sizing comes last because _fit_panel returns at once while _panel is null.
    _fit_panel();
}

// The panel's size follows the visible viewport: fixed at start, and again whenever it resizes.
void Hud::_fit_panel() {
    if (!_panel) return;
    eng::Vec2 viewport = size();
    // Before layout the HUD's own size can still be zero, so the canvas size is tried next and
    // 1280x720 last, which yields a 1120x640 window off touch.
    if (viewport.x <= 0 || viewport.y <= 0)
        if (eng::Gui* gui = eng::Gui::of(this, false)) viewport = gui->canvas_size();
    if (viewport.x <= 0 || viewport.y <= 0) viewport = {1280.0f, 720.0f};
    _panel->set_custom_minimum_size(panel_size_for(viewport, touch_device()));
}

// True for more than the modal: an active pause or being at the controls counts as well, even with
// no panel name in _open.
bool Hud::panel_open() const { return (_modal && _modal->visible()) || pause_active || _at_controls(); }

// Asking for the panel that is already open closes it, unless force_open is set, in which case it
// is rebuilt in place. Story mode refuses the network and players panels before any state changes,
// forced or not.
void Hud::_toggle(const std::string& name, bool force_open) {
    if (story_mode() && (name == "network" || name == "players")) return;
    if (name == _open && !force_open) {
        _close();
        return;
    }
    if (name != _open) {
        // What was typed into the sign-in form belongs to the panel it was typed in.
        _typed_email.clear();
        _typed_password.clear();
        _email_touched = false;
    }
    _open = name;
    // Cleared before rendering, because render_panel reads it to decide on the back button.
    page_detail = false;
    _modal->show();
    render_panel();
}

// Shared by the ✕ button and the cancel key. On touch a detail page first steps back to its list,
// so closing from there takes two presses.
void Hud::_close_pressed() {
    if (touch_device() && page_detail) {
        _back();
        return;
    }
    _close();
}

void Hud::_back() {
    page_detail = false;
    render_panel();
}

void Hud::_close() {
    _close_panel_only();
    page_detail = false;
    // With the pause still active, closing a panel leads back to the pause menu rather than to the
    // game.
    if (pause_active) _pause_menu->show();
}

// Resets everything tied to the open panel, including bench mode, so an inventory opened later is
// not still bound to a laboratory bench. It leaves page_detail and the pause menu to _close.
void Hud::_close_panel_only() {
    _open = "";
    bench_mode = false;
    bench_store = "";
    _typed_email.clear();
    _typed_password.clear();
    _email_touched = false;
    _modal->hide();
    _clear_body();
}

void Hud::_clear_body() {
    // Both fields live inside the body about to be freed, so the pointers are dropped first and
    // cannot dangle.
    _email_field = nullptr;
    _password_field = nullptr;
    for (eng::Node* child : _panel_body->children()) {
        // Freeing is queued, so the old body is hidden at once; otherwise it could show together
        // with the new one added right after.
        if (auto* c = dynamic_cast<eng::Control*>(child)) c->hide();
        child->queue_free();
    }
}

eng::Control* Hud::_body_add(std::unique_ptr<eng::Control> body) {
    return static_cast<eng::Control*>(_panel_body->add_child(std::move(body)));
}

void Hud::render_panel() {
    _clear_body();
    bool list_detail = _open == "codex" || _open == "inventory" || _open == "quests";
    _back_btn->set_visible(touch_device() && page_detail && list_detail);
    PanelBody made = build_panel_body(_open, *this);
    // An unknown name leaves the body empty and the previous title in place.
    if (!made.known) return;
    _panel_title->set_text(made.title);
    // The body may be null: render_analysis and render_storage, for instance, return nothing and
    // attach their own through _body_add.
    if (made.body) _body_add(std::move(made.body));
}

std::unique_ptr<eng::ScrollContainer> Hud::_scroll(std::unique_ptr<eng::Control> child) {
    child->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    auto scroll = UIKit::scroll(std::move(child));
    scroll->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    return scroll;
}

// The window closes before placement starts, and _open is then empty. While the placer is active,
// the cancel key goes to it first.
void Hud::do_place(const BuildingData& bd) {
    _close();
    if (BuildingPlacer* placer = _placer()) placer->start(bd);
}

}  // namespace tv
