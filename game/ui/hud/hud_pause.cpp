// The HUD's pause menu: pausing the tree while the HUD keeps running, the entries shown per
// situation (interior, travel screen, character, session, offline), and the pause actions.
#include <memory>

#include "engine/app/app.h"
#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/basic_controls.h"
#include "game/core/game_manager.h"
#include "game/core/session_service.h"
#include "game/core/save_manager.h"
#include "game/networking/network_manager.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/hud_facts.h"
#include "game/core/upward_hooks.h"
#include "game/ui/ui_kit.h"
#include "game/world/world.h"

namespace tv {

using namespace hud_facts;

namespace {

// Leaves the laboratory (when inside it) and goes on with the trip home or to the ship.
eng::Task<void> leave_lab_then(Hud* hud, bool to_base) {
    // The interior is looked up when the task starts, after the menu has already resumed the game.
    eng::Node* c = current_interior();
    // Only a "lab" interior is left here, and the wait matters: the trip home or the return to the
    // cockpit must not begin while the player is still leaving. In any other interior, or without
    // an exit hook, control falls straight through to the next step.
    if (c && kind_of(c) == "lab" && UpwardHooks::get().exit_interior) co_await UpwardHooks::get().exit_interior(c);
    if (!to_base) {
        hud->return_to_cockpit();
        co_return;
    }
    // The tree is dereferenced on the next line, so a HUD outside a tree stops here.
    if (!UpwardHooks::get().go_home || !hud->tree()) co_return;
    std::string refusal = co_await UpwardHooks::get().go_home(*hud->tree());
    // An empty text means the trip succeeded; anything else is the reason to show the player.
    if (!refusal.empty())
        if (auto* gm = GameManager::get()) gm->toast(refusal, "warning");
}

// Wraps the exit hook in a task that start() can run. It calls the hook unchecked, so the caller
// has to test it first, as _pause_exit_interior does.
eng::Task<void> leave_interior(eng::Node* interior) { co_await UpwardHooks::get().exit_interior(interior); }

}  // namespace

// Builds the menu once and leaves it hidden; open_pause_menu then only changes visibility and
// texts. The buttons appear in the order in which they are added here.
void Hud::_build_pause() {
    auto menu = std::make_unique<eng::Control>("PauseMenu");
    menu->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    // The full-screen menu itself stops the mouse, so clicks beside the panel do not reach what
    // lies underneath. The dimming layer and the centring container ignore the mouse and leave
    // that to it.
    menu->set_mouse_filter(eng::MouseFilter::Stop);
    menu->hide();
    _pause_menu = static_cast<eng::Control*>(add_child(std::move(menu)));
    auto* dim = _pause_menu->add_new_child<eng::ColorRect>(eng::Color{0, 0, 0, 0.6f}, "Dim");
    dim->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    dim->set_mouse_filter(eng::MouseFilter::Ignore);
    auto* centre = _pause_menu->add_new_child<eng::CenterContainer>("Centre");
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    centre->set_mouse_filter(eng::MouseFilter::Ignore);
    auto* panel = centre->add_new_child<eng::PanelContainer>("PausePanel");
    panel->add_theme_stylebox_override("panel", UITheme::box(UITheme::PANEL.with_alpha(0.97f),
                                                             UITheme::CYAN.with_alpha(0.4f), 16, 22));
    _pause_box = panel->add_new_child<eng::VBoxContainer>("PauseBox");
    _pause_box->add_theme_constant_override("separation", 10);
    _pause_box->set_custom_minimum_size({380, 0});

    auto title = UIKit::label("Pause", 26, UITheme::CYAN);
    title->set_horizontal_alignment(eng::HAlign::Center);
    _pause_box->add_child(std::move(title));
    // The box owns the button; the returned pointer is only for entries that must change later.
    auto entry = [this](const std::string& text, std::function<void()> action) {
        return static_cast<eng::Button*>(_pause_box->add_child(_button(text, std::move(action))));
    };
    auto note = [this](eng::Color colour) {
        auto label = UIKit::label("", 14, colour, true);
        label->hide();
        return static_cast<eng::Label*>(_pause_box->add_child(std::move(label)));
    };
    entry("Reprendre", [this] { resume_game(); });
    entry("Codex", [this] { _pause_open("codex"); });
    entry("Personnaliser", [this] { _pause_customize(); });
    // Story mode is tested at build time, so in that mode these two entries do not exist at all,
    // rather than being hidden.
    if (!story_mode()) {
        entry("Joueurs", [this] { _pause_open("players"); });
        entry("Paramètres", [this] { _pause_open("network"); });
    }
    // From here on, the entries and notes whose state depends on the situation are kept in
    // members.
    _pause_base = entry("Aller à la base", [this] { _pause_to_base(); });
    _pause_ship = entry("Retour au vaisseau", [this] { _pause_to_ship(); });
    _pause_exit = entry("Sortir du vaisseau", [this] { _pause_exit_interior(); });
    _pause_ship_note = note(UITheme::WARN);
    _pause_invite = entry("Inviter", [this] { _pause_invite_pressed(); });
    _pause_invite_note = note(UITheme::TURQ);
    _pause_leave = entry("Quitter la session", [this] { _pause_leave_session(); });
    entry("Menu principal", [this] { _pause_to_menu(); });
    entry("Quitter", [this] { _pause_quit(); });
}

// At the controls: the travel screen is open beside the HUD on its canvas layer.
bool Hud::_at_controls() const {
    const UpwardHooks& links = UpwardHooks::get();
    eng::Node* layer = parent();
    if (!layer || !links.is_space_view) return false;
    for (eng::Node* sibling : layer->children())
        if (sibling != this && links.is_space_view(sibling)) return true;
    return false;
}

// Works out the state of the entries afresh at each opening, since character, interior, session
// and connection may have changed. A second call while the menu is active does nothing.
void Hud::open_pause_menu() {
    if (pause_active) return;
    pause_active = true;
    if (tree()) tree()->set_paused(true);
    _close_panel_only();
    eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
    const UpwardHooks& links = UpwardHooks::get();
    bool controls = _at_controls();
    // Base and ship exclude each other. With an active character away from the controls, base
    // shows and ship hides; without a character, ship shows instead; at the controls both are
    // hidden.
    _pause_base->set_visible(call(links.has_active_character) && !controls);
    _pause_ship->set_visible(!controls && !_pause_base->visible());
    _pause_ship->set_disabled(false);
    eng::Node* interior = current_interior();
    _pause_exit->set_visible(interior != nullptr);
    _pause_exit->set_text(kind_of(interior) == "lab" ? "Sortir du laboratoire" : "Sortir du vaisseau");
    auto* nm = NetworkManager::get();
    // A missing network manager counts as offline.
    bool offline = !(nm && nm->is_online());
    // Set again at each opening, because the session case below may have replaced the text last
    // time.
    _pause_ship_note->set_text("Hors ligne : vous pouvez seulement piloter autour de la planète actuelle.");
    _pause_ship_note->set_visible(!controls && offline);
    _pause_menu->show();
    _pause_leave->set_visible(call(links.session_active));
    std::string code = links.join_code ? links.join_code() : "";
    // An invitation needs all three: a shared ship, being the host, and a code to give out.
    _pause_invite->set_visible(call(links.shared_ship) && call(links.is_host) && !code.empty());
    _pause_invite_note->hide();
    // This has to come after the general rules, because it overrides them: a crew member loses the
    // ship entry and sees the session note even when online.
    if (crew_not_host()) {
        _pause_ship->hide();
        _pause_ship_note->set_text("Session : seul l'hôte peut voyager.");
        _pause_ship_note->show();
    }
}

void Hud::resume_game() {
    pause_active = false;
    _pause_menu->hide();
    _close_panel_only();
    if (tree()) tree()->set_paused(false);
}

// Hides the menu without resuming: pause_active and the tree's pause are left as they are, so the
// panel opens over a paused game.
void Hud::_pause_open(const std::string& panel) {
    _pause_menu->hide();
    _toggle(panel, true);
}

// The screen becomes a child of the HUD and the menu stays open beneath it. A missing hook or a
// null screen leaves everything as it was.
void Hud::_pause_customize() {
    if (!UpwardHooks::get().make_customize_screen) return;
    if (auto screen = UpwardHooks::get().make_customize_screen()) add_child(std::move(screen));
}

// Asks for the code again instead of reusing the one from the opening. The note shows code and
// port, but the clipboard receives the code alone.
void Hud::_pause_invite_pressed() {
    std::string code = UpwardHooks::get().join_code ? UpwardHooks::get().join_code() : "";
    _pause_invite_note->set_text(eng::format("Code d'invitation : %s  (port %d)", code, SessionService::DEFAULT_PORT));
    _pause_invite_note->show();
    if (auto* app = eng::App::current()) app->set_clipboard(code);
}

void Hud::_pause_leave_session() {
    if (UpwardHooks::get().leave_session) UpwardHooks::get().leave_session();
    resume_game();
}

void Hud::_pause_exit_interior() {
    // Resuming comes first so that the exit task runs in an unpaused tree.
    resume_game();
    eng::Node* c = current_interior();
    if (!c || !UpwardHooks::get().exit_interior) return;
    start(leave_interior(c));
}

void Hud::_pause_to_base() {
    resume_game();
    start(leave_lab_then(this, true));
}

void Hud::_pause_to_ship() {
    resume_game();
    start(leave_lab_then(this, false));
}

void Hud::_pause_to_menu() {
    // Saving comes before the scene change, while the current world is still there.
    if (auto* sm = SaveManager::get()) sm->save_game();
    // The pause belongs to the tree, which outlives the scene, so without this the next scene
    // would start paused.
    resume_game();
    eng::SceneTree* t = tree();
    if (!t) return;
    // Until the main menu exists, the first screen is the planet.
    auto first = UpwardHooks::get().make_main_menu ? UpwardHooks::get().make_main_menu() : nullptr;
    t->change_scene(first ? std::move(first) : std::make_unique<World>());
}

void Hud::_pause_quit() {
    if (auto* sm = SaveManager::get()) sm->save_game();
    if (tree()) tree()->quit(0);
}

}  // namespace tv
