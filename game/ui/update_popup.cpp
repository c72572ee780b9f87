/*
 * Builds a hidden panel once and then drives it from the update service's signals. A check that
 * ends with an available version fills and shows the panel; the action button first downloads,
 * then, once the service holds a downloaded path, saves the game, applies the update and restarts.
 * That path, not a flag kept here, decides which of the two a press does. Checks come from
 * entering the tree, a sign-in and a countdown in process().
 */
#include "game/ui/update_popup.h"

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/core/save_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_rules.h"
#include "game/ui/ui_theme.h"

namespace tv {

UpdatePopup::UpdatePopup() : eng::CanvasLayer("UpdatePopup") {
    layer = LAYER;
    set_process_mode(eng::ProcessMode::Always);
    auto panel = std::make_unique<eng::PanelContainer>("Panel");
    panel->set_theme(UITheme::build());
    panel->set_custom_minimum_size({420, 0});
    panel->hide();
    auto* column = panel->add_new_child<eng::VBoxContainer>();
    column->add_theme_constant_override("separation", 10);
    _title = column->add_new_child<eng::Label>("", "Title");
    _title->add_theme_font_size_override("font_size", 20);
    _title->add_theme_color_override("font_color", UITheme::CYAN);
    _notes = column->add_new_child<eng::Label>("", "Notes");
    _notes->set_autowrap(true);
    _notes->set_custom_minimum_size({380, 0});
    _bar = column->add_new_child<eng::ProgressBar>();
    _bar->set_range(0, 100);
    _bar->set_custom_minimum_size({0, 22});
    _bar->hide();
    auto* row = column->add_new_child<eng::HBoxContainer>();
    row->set_alignment(eng::BoxContainer::Alignment::End);
    row->add_theme_constant_override("separation", 10);
    _later = row->add_new_child<eng::Button>("Plus tard", "Later");
    _later->set_custom_minimum_size({0, 48});
    _later->pressed.connect(this, [this] { _on_later(); });
    _action = row->add_new_child<eng::Button>("Mettre à jour maintenant", "Action");
    _action->set_custom_minimum_size({0, 48});
    _action->pressed.connect(this, [this] { _on_action(); });
    // The tree owns the panel from here on; the raw member pointers just borrow widgets inside it.
    _panel = static_cast<eng::PanelContainer*>(add_child(std::move(panel)));
    _panel->resized.connect(this, [this] { _place(); });
}

UpdatePopup::~UpdatePopup() = default;

void UpdatePopup::enter_tree() {
    CanvasLayer::enter_tree();
    // Entering the tree again must not connect a second time, or each signal would run its handler
    // twice.
    if (_connected) return;
    _connected = true;
    if (auto* um = UpdateManager::get()) {
        um->check_finished.connect(this, [this](const eng::Variant&) { _maybe_show(); });
        um->download_progress.connect(this, [this](int64_t done, int64_t total) {
            _bar->set_value(MenuRules::progress_percent(done, total));
        });
        um->download_finished.connect(this, [this](bool ok, const std::string& m) { _on_downloaded(ok, m); });
    }
    if (auto* nm = NetworkManager::get()) nm->logged_in.connect(this, [this](const eng::Variant&) { _check(); });
    _check();
}

void UpdatePopup::process(double dt) {
    _until_check -= dt;
    // The countdown starts full because enter_tree() already makes the first check; it is rearmed
    // before the call, so a check that is skipped waits another full period.
    if (_until_check <= 0) {
        _until_check = CHECK_EVERY;
        _check();
    }
    if (_panel->visible()) _place();
}

void UpdatePopup::_check() {
    auto* um = UpdateManager::get();
    // No check runs during a download, as its result would come back through _maybe_show() and
    // reset the button and the progress bar.
    if (um && um->can_update() && !um->downloading) um->check();
}

void UpdatePopup::_maybe_show() {
    auto* um = UpdateManager::get();
    if (!um || !um->update_available()) return;
    if (tree() && dynamic_cast<MainMenu*>(tree()->current_scene())) return;
    const std::string latest = MenuRules::text_of(um->info, "latest", "");
    const bool mandatory = eng::get_bool(um->info, "mandatory");
    // Compares version text for equality: after "1.4" is put off, "1.5" is still offered, and a
    // mandatory "1.4" comes back too.
    if (latest == _dismissed && !mandatory) return;
    _title->set_text(eng::format("Mise à jour disponible : v%s", latest));
    _notes->set_text(MenuRules::text_of(um->info, "notes", ""));
    // A mandatory update hides the button that would close the panel.
    _later->set_visible(!mandatory);
    _action->set_text("Mettre à jour maintenant");
    _action->set_disabled(false);
    _bar->hide();
    _panel->show();
    _place();
}

void UpdatePopup::_start_download() {
    _action->set_disabled(true);
    _action->set_text("Téléchargement…");
    _bar->set_value(0);
    _bar->show();
    if (auto* um = UpdateManager::get()) um->download();
}

void UpdatePopup::_on_action() {
    auto* um = UpdateManager::get();
    if (!um) return;
    // Empty path means nothing is ready to install, so the same button also serves as the retry
    // after a failed download.
    if (um->downloaded_path.empty()) return _start_download();
    // Saving has to come before apply(), since success leads straight to a restart.
    if (auto* save = SaveManager::get()) save->save_game();
    if (um->apply()) return um->restart();
    // apply() checks the file again; a file that no longer matches its digest is dropped.
    if (um->downloaded_path.empty()) {
        _notes->set_text("Échec : le fichier téléchargé ne correspond plus à son empreinte SHA-256.");
        _action->set_text("Réessayer");
    }
}

void UpdatePopup::_on_downloaded(bool ok, const std::string& message) {
    // A result that arrives after the player closed the panel changes nothing here; the service
    // still holds the path, so the next offer's button can install at once.
    if (!_panel->visible()) return;
    _action->set_disabled(false);
    _action->set_text(ok ? "Installer" : "Réessayer");
    if (!ok) _notes->set_text("Échec : " + message);
}

void UpdatePopup::_on_later() {
    auto* um = UpdateManager::get();
    // Remembered in memory alone, so the choice lasts as long as this popup does.
    _dismissed = um ? MenuRules::text_of(um->info, "latest", "") : "";
    _panel->hide();
}

void UpdatePopup::_place() {
    eng::Gui* gui = eng::Gui::of(_panel, false);
    if (!gui) return;
    const eng::Vec2 view = gui->canvas_size();
    // Shrinks to the content before centring, so the position follows the current text. A 420 x
    // 200 panel on a 1280 x 720 canvas lands at (430, 260).
    _panel->reset_size();
    _panel->set_position((view - _panel->size()) / 2.0f);
}

}  // namespace tv
