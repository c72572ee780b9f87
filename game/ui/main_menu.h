#pragma once
// MainMenu: the program's first screen. An account bar, the brand over a slowly drifting
// backdrop, "Jouer", four cards (multiplayer, customisation, codex, settings), the story
// buttons and a footer with the version, server and update lines; four sheets open over it
// (sign-in, update, multiplayer, settings); "Jouer" passes through the character choice while no
// character was chosen in this run. It builds itself when it enters the tree; as the
// current scene it also follows the window (small-window scale) and may check for updates. The
// run modes that start in the world (self-check, world capture, session probe) pass through it
// without building anything. Sources: main_menu.cpp (start-up, layout, account and footer),
// main_menu_sheets.cpp (play, sign-in, settings, update), main_menu_mp.cpp (multiplayer sheet).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/scroll_container.h"
#include "game/ui/touch_joystick.h"
#include "game/ui/ui_theme.h"

namespace tv {

class SessionService;

class MainMenu : public eng::Control {
public:
    // Options that go straight to the planet scene when the menu is the current scene.
    static inline const std::vector<std::string> PASS_ON_OPTIONS = {"--tv-test", "--tv-shot", "--tv-mp-probe"};
    static inline const std::string SHOT_OPTION = "--tv-shot-menu";
    static inline const std::string SHOT_TOKEN = "capture-menu-sans-envoi";
    static inline const std::string ART_LANDSCAPE = "assets/menu/scene-03.webp";
    static inline const std::string ART_PORTRAIT = "assets/menu/scene-01.webp";
    // How long the sheet waits for a session list, a server list or a join by code.
    static constexpr double SESSION_REPLY_TIMEOUT = 12.0;
    static inline const std::string NO_REPLY_TEXT = "Le service ne répond pas : réessayez plus tard.";

    MainMenu();
    ~MainMenu() override;

    // The sheets, as the builder returns them.
    struct Sheet {
        eng::Control* root = nullptr;
        eng::VBoxContainer* content = nullptr;
        eng::Label* title = nullptr;
    };

    // --- elements ---
    eng::Button* btn_play = nullptr;
    eng::Button* btn_mp = nullptr;
    eng::Button* btn_custom = nullptr;
    eng::Button* btn_codex = nullptr;
    eng::Button* btn_settings = nullptr;
    eng::Button* btn_story = nullptr;
    eng::Button* btn_story_new = nullptr;
    eng::Button* btn_update = nullptr;
    eng::Button* btn_quit = nullptr;

    // The planet scene; tests replace it.
    std::function<std::unique_ptr<eng::Node>()> make_world;

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    // --- builders ---
    static std::unique_ptr<eng::Label> _label(const std::string& text, int size = 17, eng::Color color = UITheme::TEXT);
    std::unique_ptr<eng::Button> _button(const std::string& text, std::function<void()> action, float min_width = 320);
    std::unique_ptr<eng::Button> _card(const std::string& text, std::function<void()> action);
    Sheet _panel(const std::string& title);
    std::unique_ptr<eng::LineEdit> _field(const std::string& placeholder, const std::string& text = "");
    void _show_sheet(eng::Control* sheet);
    void _refresh();
    void _refresh_account();
    void _maybe_check();
    void _on_resize();
    void _phone_scale();
    void _layout_sheets();
    // The display's safe area as insets in menu units.
    TouchJoystick::Insets _insets() const;

    // --- actions (main_menu_sheets.cpp) ---
    void _play();
    void _play_story(bool new_game);
    void _open_codex();
    void _open_customize();
    void _toggle_settings();
    void _login();
    void _save_url();
    void _open_update();
    void _set_action();
    void _update_action();
    void _on_login_failed(const std::string& kind, const std::string& message, int retry_after);
    void _on_progress(int64_t done, int64_t total);
    void _on_downloaded(bool ok, const std::string& message);
    void _acct_action();
    void _open_signup();

    // --- multiplayer sheet (main_menu_mp.cpp) ---
    void _open_mp(const std::string& mode);
    void _mp_shared_fill(const eng::Variant& servers, bool reachable);
    void _mp_fill_list(const eng::Variant& sessions);
    void _mp_joined(bool ok, const std::string& msg);
    void _mp_failed(const std::string& msg);
    void _mp_refresh();

    // --- elements and state ---
    std::vector<eng::Control*> _mp_buttons;
    eng::Label* _play_hint = nullptr;
    eng::Label* _server = nullptr;
    eng::Label* _status = nullptr;
    eng::Label* _acct_initials = nullptr;
    eng::Label* _acct_name = nullptr;
    eng::Label* _acct_state = nullptr;
    eng::Button* _acct_btn = nullptr;
    std::vector<eng::Control*> _sheets;
    eng::Control* _login_sheet = nullptr;
    eng::Control* _update_panel = nullptr;
    eng::Control* _mp_panel = nullptr;
    eng::Control* _settings_panel = nullptr;
    eng::TextureRect* _art = nullptr;
    double _t = 0.0;
    float _prev_scale = 0.0f;
    eng::MarginContainer* _margin = nullptr;
    eng::BoxContainer* _main = nullptr;
    eng::GridContainer* _cards = nullptr;
    eng::BoxContainer* _footer = nullptr;
    bool _story_save_at_build = false;
    bool _built = false;
    bool _landscape_art = true;

    eng::VBoxContainer* _login_box = nullptr;
    eng::LineEdit* _email = nullptr;
    eng::LineEdit* _password = nullptr;
    eng::Label* _login_msg = nullptr;
    eng::LineEdit* _url_edit = nullptr;
    eng::Label* _account_label = nullptr;
    eng::Button* _btn_logout = nullptr;
    eng::Label* _net_msg = nullptr;
    eng::Label* _upd_title = nullptr;
    eng::Label* _upd_notes = nullptr;
    eng::ProgressBar* _upd_bar = nullptr;
    eng::Label* _upd_msg = nullptr;
    eng::Button* _upd_action = nullptr;

    eng::VBoxContainer* _mp_box = nullptr;
    eng::Ref<eng::Label> _mp_msg;
    eng::Ref<eng::VBoxContainer> _mp_list;
    eng::Ref<eng::OptionButton> _mp_planet;
    eng::Ref<eng::CheckBox> _mp_free;
    eng::Ref<eng::Label> _mp_shared_status;
    // "Serveur injoignable : …", shown once a try to reach a server failed.
    eng::Ref<eng::Label> _mp_note;
    eng::Ref<eng::Button> _mp_shared_btn;
    eng::Variant _mp_shared_info = eng::Variant::object();
    // Serial of the request the sheet waits for; a reply or time-out of an older one is ignored.
    uint64_t _mp_waiting = 0;
    uint64_t _mp_serial = 0;
    // What the sign-up link and the capture opened; tests read them.
    std::string _opened_url;
    // Whether this menu runs the capture (it then sends nothing and writes no session).
    bool _capture = false;

    bool _is_current_scene() const;
    void _build();
    void _build_account_bar(eng::VBoxContainer* column);
    void _build_actions(eng::BoxContainer* main);
    void _build_footer(eng::VBoxContainer* column);
    void _build_login_sheet();
    void _build_update_sheet();
    void _build_mp_sheet();
    void _build_settings_sheet();
    void _connect_services();
    void _set_art(bool landscape);
    void _go_to_world();
    // Starts waiting for a session reply; the sheet shows NO_REPLY_TEXT after the time-out.
    uint64_t _mp_wait(std::function<void()> on_timeout);
    bool _mp_reply_expected(uint64_t serial) { return serial != 0 && serial == _mp_waiting; }
    void _mp_clear(const std::string& title);
    void _mp_close_btn();
    void _mp_place_msg();
    SessionService* _sessions() const;
    eng::Vec2 _seen_window{-1.0f};
};

}  // namespace tv
