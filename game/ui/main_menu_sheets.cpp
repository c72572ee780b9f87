// The main menu's buttons and its sign-in, settings and update sheets.
#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/player/character_manager.h"
#include "game/ui/character_select.h"
#include "game/ui/customize_screen.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_rules.h"
#include "game/ui/ui_theme.h"

namespace tv {

// --- playing ---

void MainMenu::_play() {
    // Shared entry to the world for the codex card, a successful join and a started session. It
    // does nothing while no one is signed in.
    auto* nm = NetworkManager::get();
    if (!nm || !nm->is_logged_in()) return;
    auto* cm = CharacterManager::get();
    // With no character to choose, or no character manager, the trip goes straight to the world;
    // otherwise the choice opens over the menu and continues from its callback.
    if (!cm || !cm->needs_screen()) return _go_to_world();
    auto screen = std::make_unique<CharacterSelect>();
    // The callback holds a Ref and tests it, so it does nothing if the menu has gone by the time a
    // character is chosen.
    screen->enter_planet_scene = [menu = eng::Ref<MainMenu>(this)] {
        if (auto* m = menu.get()) m->_go_to_world();
    };
    // Given up, the trip takes its panel with it: the codex card asked for the codex on arrival.
    screen->back_to_menu = [] {
        if (auto* gm = GameManager::get()) gm->open_panel_on_start = "";
    };
    add_child(std::move(screen));
}

// Unlike _play, the story asks for neither a sign-in nor a character choice. The mode is set
// before the scene change so that the world finds it on arrival.
void MainMenu::_play_story(bool new_game) {
    if (auto* gm = GameManager::get()) gm->set_story_mode(true, new_game);
    _go_to_world();
}

void MainMenu::_open_codex() {
    auto* nm = NetworkManager::get();
    // _play makes the same test, but it has to come first here: otherwise a refused trip would
    // leave "codex" behind and the next trip would open that panel.
    if (!nm || !nm->is_logged_in()) return;
    if (auto* gm = GameManager::get()) gm->open_panel_on_start = "codex";
    _play();
}

void MainMenu::_open_customize() { add_child(std::make_unique<CustomizeScreen>()); }

void MainMenu::_toggle_settings() {
    // A null sheet closes the open one. The "Fermer" button of the settings sheet comes through
    // here too and relies on the sheet being visible at that moment.
    _show_sheet(_settings_panel->visible() ? nullptr : _settings_panel);
}

// One button for both directions: it signs out when an account is signed in and otherwise opens
// the sign-in sheet, also when there is no network manager.
void MainMenu::_acct_action() {
    auto* nm = NetworkManager::get();
    if (nm && nm->is_logged_in())
        nm->logout();
    else
        _show_sheet(_login_sheet);
}

// --- sign-in sheet ---

void MainMenu::_build_login_sheet() {
    Sheet s = _panel("Connexion à l'Vevazudevaru");
    _login_sheet = s.root;
    _login_box = s.content->add_new_child<eng::VBoxContainer>("LoginBox");
    _login_box->add_theme_constant_override("separation", 10);
    _email = static_cast<eng::LineEdit*>(_login_box->add_child(_field("E-mail")));
    _password = static_cast<eng::LineEdit*>(_login_box->add_child(_field("Mot de passe")));
    _password->set_secret(true);
    // Enter in the password field does the same as the "Connexion" button.
    _password->text_submitted.connect(this, [this](const std::string&) { _login(); });
    _login_box->add_child(_button("Connexion", [this] { _login(); }, 0));
    auto link = _button("Créer un compte", [this] { _open_signup(); }, 0);
    link->set_flat(true);
    link->add_theme_color_override("font_color", UITheme::TURQ);
    _login_box->add_child(std::move(link));
    _login_msg = static_cast<eng::Label*>(_login_box->add_child(_label("", 14, UITheme::WARN)));
    _login_msg->set_autowrap(true);
}

void MainMenu::_open_signup() {
    auto* nm = NetworkManager::get();
    // The sign-up page follows the service address in use, with the built-in one as fallback. The
    // result is stored even when no app is running to open it.
    _opened_url = MenuRules::signup_url(nm ? nm->base_url : ApiConfig::BASE_URL);
    if (auto* app = eng::App::current()) app->open_url(_opened_url);
}

// Checks the entries, then the service address, and only then passes the credentials on. The
// outcome comes back later, a failure through _on_login_failed.
void MainMenu::_login() {
    const std::string email = MenuRules::trim(_email->text());
    // The e-mail is trimmed, the password is not: spaces may be part of it. An incomplete form
    // keeps what was typed.
    if (email.empty() || _password->text().empty()) {
        _login_msg->set_text("Renseignez l'e-mail et le mot de passe.");
        return;
    }
    auto* nm = NetworkManager::get();
    if (nm) {
        // An address that the rules refuse stops the sign-in before anything is sent, and the
        // password field is emptied as after a real attempt.
        const std::string refusal = MenuRules::service_url_refusal(nm->base_url);
        if (!refusal.empty()) {
            _login_msg->set_text(refusal);
            _password->set_text("");
            return;
        }
    }
    _login_msg->set_text("Connexion…");
    if (nm) nm->login(email, _password->text());
    // Emptied after login() has been given the text; the other way round it would send an empty
    // password.
    _password->set_text("");
}

// The same text goes to the sign-in and the settings sheet, so it can be read in whichever one is
// open. Both sheets must have been built before this can be called.
void MainMenu::_on_login_failed(const std::string& kind, const std::string& message, int retry_after) {
    const std::string text = MenuRules::login_failure_text(kind, message, retry_after);
    _login_msg->set_text(text);
    _net_msg->set_text(text);
}

// --- settings sheet ---

void MainMenu::_build_settings_sheet() {
    Sheet s = _panel("Paramètres");
    _settings_panel = s.root;
    s.content->add_child(_label("URL de l'API", 15, UITheme::MUTED));
    auto* nm = NetworkManager::get();
    _url_edit = static_cast<eng::LineEdit*>(s.content->add_child(_field("https://…", nm ? nm->base_url : "")));
    s.content->add_child(_button("Enregistrer l'URL", [this] { _save_url(); }, 0));
    _account_label = static_cast<eng::Label*>(s.content->add_child(_label("Non connecté", 16, UITheme::TURQ)));
    _btn_logout = static_cast<eng::Button*>(s.content->add_child(_button("Se déconnecter", [] {
        if (auto* n = NetworkManager::get()) n->logout();
    }, 0)));
    _net_msg = static_cast<eng::Label*>(s.content->add_child(_label("", 14, UITheme::MUTED)));
    _net_msg->set_autowrap(true);
    auto touch = std::make_unique<eng::CheckButton>("Forcer les contrôles tactiles (prochaine partie)");
    auto* gm = GameManager::get();
    // Shows the current choice without emitting toggled, so building the sheet does not count as a
    // change by the player. Without a game manager the box starts unchecked.
    touch->set_pressed_no_signal(gm && gm->force_touch);
    touch->set_focus_mode(eng::FocusMode::None);
    touch->set_custom_minimum_size({0, 56});
    touch->set_clip_text(true);
    touch->toggled.connect(this, [](bool on) {
        if (auto* g = GameManager::get()) g->set_force_touch(on);
    });
    s.content->add_child(std::move(touch));
    s.content->add_child(_button("Fermer", [this] { _toggle_settings(); }, 0));
}

// A refused address changes nothing but the message: the network manager keeps its URL and the
// field keeps the text for correction.
void MainMenu::_save_url() {
    const std::string url = MenuRules::trim(_url_edit->text());
    const std::string refusal = MenuRules::service_url_refusal(url);
    if (!refusal.empty()) {
        _net_msg->set_text(refusal);
        return;
    }
    if (auto* nm = NetworkManager::get()) nm->set_base_url(url);
    _net_msg->set_text("URL enregistrée.");
    // Runs after the new URL has been set, and is skipped during a capture, which must send
    // nothing.
    if (auto* um = UpdateManager::get(); um && !_capture) um->check();
}

// --- update sheet ---

void MainMenu::_build_update_sheet() {
    Sheet s = _panel("Mise à jour");
    _update_panel = s.root;
    // The title is kept because _open_update rewrites it with the two version numbers.
    _upd_title = s.title;
    _upd_notes = static_cast<eng::Label*>(s.content->add_child(_label("", 16)));
    _upd_notes->set_autowrap(true);
    auto bar = std::make_unique<eng::ProgressBar>();
    // The scale matches the percentage that _on_progress sets. The bar stays hidden until a
    // download starts.
    bar->set_range(0, 100);
    bar->set_custom_minimum_size({0, 22});
    bar->hide();
    _upd_bar = static_cast<eng::ProgressBar*>(s.content->add_child(std::move(bar)));
    _upd_msg = static_cast<eng::Label*>(s.content->add_child(_label("", 15, UITheme::MUTED)));
    _upd_msg->set_autowrap(true);
    _upd_action = static_cast<eng::Button*>(s.content->add_child(_button("Télécharger", [this] { _update_action(); }, 0)));
    s.content->add_child(_button("Fermer", [root = s.root] { root->hide(); }, 0));
}

void MainMenu::_open_update() {
    _show_sheet(_update_panel);
    auto* um = UpdateManager::get();
    if (!um) return;
    // With version 1.0 installed and 1.1 announced, the title reads "Mise à jour · v1.0 → v1.1". A
    // missing "latest" or "notes" entry falls back to empty text.
    _upd_title->set_text("Mise à jour · v" + um->current_version() + " → v" + MenuRules::text_of(um->info, "latest", ""));
    const std::string notes = MenuRules::text_of(um->info, "notes", "");
    _upd_notes->set_text(notes.empty() ? "Pas de notes de version." : notes);
    _set_action();
}

// Names the button after the manager's state: a running download first, then a file ready to
// install, then nothing yet. _update_action tests in the same order; keep the two in step, or the
// button will do something other than what it says.
void MainMenu::_set_action() {
    auto* um = UpdateManager::get();
    if (!um) return;
    if (um->downloading)
        _upd_action->set_text("Annuler");
    else if (!um->downloaded_path.empty())
        _upd_action->set_text(um->is_content_patch(um->downloaded_path) ? "Installer et redémarrer" : "Installer");
    else
        _upd_action->set_text("Télécharger");
}

// One button carries the whole update: start, cancel, install. The step is read from the manager
// at each press, not remembered here.
void MainMenu::_update_action() {
    auto* um = UpdateManager::get();
    if (!um) return;
    if (um->downloading) {
        um->cancel_download();
    } else if (!um->downloaded_path.empty()) {
        // The program restarts only when apply() returns true; otherwise the player is told to
        // continue in the system's installer.
        if (um->apply())
            um->restart();
        else
            _upd_msg->set_text("Installeur ouvert. Suivez les instructions du système.");
    } else {
        // Text and bar are prepared before download() is called, so that a progress or end report
        // arriving during the call is not overwritten. Setting the value to 0 clears what an
        // earlier download left.
        _upd_msg->set_text("Téléchargement…");
        _upd_bar->set_value(0);
        _upd_bar->show();
        um->download();
    }
    _set_action();
}

void MainMenu::_on_progress(int64_t done, int64_t total) {
    _upd_bar->set_value(MenuRules::progress_percent(done, total));
    _upd_msg->set_text(MenuRules::progress_text(done, total));
}

// Ends a download. Success fills the bar to 100 whatever the last progress report said; failure
// hides it and leaves the message. The button is then renamed to match the manager's new state.
void MainMenu::_on_downloaded(bool ok, const std::string& message) {
    _upd_msg->set_text(message);
    _upd_bar->set_visible(ok);
    if (ok) _upd_bar->set_value(100);
    _set_action();
}

}  // namespace tv
