#pragma once
// Hud: the in-game interface of the planet scene, on its own canvas layer, running while the game
// is paused. Its frame shows the status box (biome, codex count, clock, health), the threat
// warning, the network button, the scanner read-out, the action and placement bars, the prompt,
// toasts, the discovery banner and the quest tracker, refreshed every frame and on game events.
// It hosts every in-game panel in one modal window and keeps the state the panel bodies read
// (selections, tabs, filters, quantities); it owns the pause menu; and it is the hub through which
// keys and the interact action reach the world: the laboratory and its stations, the ship, and
// the first-person body an interior hands over.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"
#include "game/networking/network_manager.h"
#include "game/ui/panels/panel_host.h"

namespace tv {

class BaseTower;
class BuildingPlacer;
class ChatPanel;
class FirstPersonBody;
class McChat;
class PlayerController;
class TouchControls;
class World;

class Hud : public eng::Control, public PanelHost {
public:
    static constexpr double TOAST_HOLD = 3.5;
    static constexpr double TOAST_FADE = 0.6;
    static constexpr int MAX_TOASTS = 4;
    static constexpr double BANNER_HOLD = 4.5;
    static constexpr double BANNER_FADE = 0.8;
    static inline const eng::Color THREAT_COLOR = eng::Color::hex("#ff7a50");
    static inline const std::string THREAT_TEXT = "Créature hostile proche · impulsion pour la repousser";
    // The settings key of the address that prefills the sign-in field ("" by default).
    static inline const std::string EMAIL_SETTING = NetworkManager::EMAIL_SETTING;

    Hud();
    ~Hud() override;
    // The planet scene's HUD, or null.
    static Hud* current();
    // This planet scene's HUD; null without a scene or a HUD.
    static Hud* of(const World* world);

    // ----- frame -----
    eng::Ref<World> world;
    eng::Ref<PlayerController> player;
    eng::PanelContainer* top_box = nullptr;
    // The chat panel (kept hidden: the chat's store and transport), the overlay chat (none in
    // story mode) and the touch overlay (touch devices only).
    eng::Ref<ChatPanel> chat;
    eng::Ref<McChat> mc_chat;
    eng::Ref<TouchControls> touch;

    void open_build();
    // The bodies of the panels the HUD builds itself (the panel table calls them).
    void render_network();
    void render_analysis();
    void render_storage();
    void render_players();

    // ----- panel host -----
    bool panel_open() const;
    void render_panel() override;
    // The panel's minimum size for a visible viewport size.
    static eng::Vec2 panel_size_for(eng::Vec2 viewport, bool touch);

    void do_place(const BuildingData& bd) override;

    // ----- pause menu -----
    bool pause_active = false;

    void open_pause_menu();
    void resume_game();

    // ----- interaction hub -----
    eng::Ref<eng::Node> fps;
    bool ship_mode = false;
    FirstPersonBody* fps_body() const;
    void set_fps(eng::Node* o);
    // The interact action: the first-person body's, else the laboratory door's or the ship's.
    void interact();
    eng::Node* board_ship();
    eng::Node* enter_lab(const std::string& building_id);
    void open_lab_bench(std::string bid = "");
    void open_lab_analysis();
    void open_lab_storage(const std::string& bid);
    void return_to_cockpit();
    eng::Node* open_space_view(bool nav = false);

    // ----- players and network -----
    // The address that prefills the sign-in form: the last one that signed in, else the
    // configured one ("" when none is set).
    static std::string prefill_email();

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    friend struct AccessKey;

    // ----- frame -----
    eng::Label* _biome_label = nullptr;
    eng::Label* _codex_label = nullptr;
    eng::Label* _time_label = nullptr;
    eng::ProgressBar* _hp_bar = nullptr;
    eng::Label* _threat_label = nullptr;
    eng::Button* _net_button = nullptr;
    eng::PanelContainer* _scan_panel = nullptr;
    eng::Label* _scan_name = nullptr;
    eng::Label* _scan_meta = nullptr;
    eng::ProgressBar* _scan_bar = nullptr;
    eng::RichTextLabel* _scan_text = nullptr;
    eng::HBoxContainer* _bottom_bar = nullptr;
    eng::Label* _prompt = nullptr;
    eng::PanelContainer* _placement_bar = nullptr;
    eng::Label* _placement_label = nullptr;
    eng::VBoxContainer* _toasts = nullptr;
    eng::Button* _banner = nullptr;
    eng::PanelContainer* _tracker = nullptr;
    eng::Label* _tracker_title = nullptr;
    eng::ProgressBar* _tracker_bar = nullptr;
    eng::Control* _reticle = nullptr;
    bool _reticle_on = false;
    void _refresh();
    void _toast(const std::string& text, const std::string& kind);
    void _on_discovery(const std::string& code);
    void _on_banner();
    void _update_tracker();
    void _place_tracker();
    void _open_inv(const std::string& tab);
    void _manual_save();
    // The frame refresh (also run by process).
    void _frame_refresh();

    // ----- panel host -----
    eng::Control* _modal = nullptr;
    eng::PanelContainer* _panel = nullptr;
    eng::Button* _back_btn = nullptr;
    eng::Label* _panel_title = nullptr;
    eng::Button* _close_btn = nullptr;
    eng::MarginContainer* _panel_body = nullptr;
    std::string _open;
    void _toggle(const std::string& name, bool force_open = false);
    void _close_pressed();
    void _back();
    void _close();
    void _close_panel_only();
    void _clear_body();
    // A scroll area that takes the free space, scrolls vertically and gives the child the full width.
    std::unique_ptr<eng::ScrollContainer> _scroll(std::unique_ptr<eng::Control> child);

    // ----- pause menu -----
    eng::Control* _pause_menu = nullptr;
    eng::VBoxContainer* _pause_box = nullptr;
    eng::Button* _pause_base = nullptr;
    eng::Button* _pause_ship = nullptr;
    eng::Button* _pause_exit = nullptr;
    eng::Label* _pause_ship_note = nullptr;
    eng::Button* _pause_invite = nullptr;
    eng::Label* _pause_invite_note = nullptr;
    eng::Button* _pause_leave = nullptr;
    void _pause_open(const std::string& panel);
    void _pause_customize();
    void _pause_invite_pressed();
    void _pause_leave_session();
    void _pause_exit_interior();
    void _pause_to_base();
    void _pause_to_ship();
    void _pause_to_menu();
    void _pause_quit();

    // ----- interaction hub -----
    void _storage_move(const std::string& id, int64_t n, bool deposit);
    void _update_ship_mode();
    // The keys not taken by the interface; true when the event was used.
    bool _route_input(eng::InputEvent& ev);

    // ----- players and network -----
    eng::LineEdit* _email_field = nullptr;
    eng::LineEdit* _password_field = nullptr;
    void _do_login();
    void _sync_now();

    // ----- building the frame -----
    std::unique_ptr<eng::Label> _label(const std::string& text, int size = 16, eng::Color color = eng::Color{});
    std::unique_ptr<eng::Button> _button(const std::string& text, std::function<void()> action);
    std::unique_ptr<eng::Button> _hud_button(const std::string& text, std::function<void()> action);
    std::string _key_hint(const std::string& hint) const;
    eng::Control* _body_add(std::unique_ptr<eng::Control> body);

    void _build_status();
    void _build_scanner();
    void _build_bars();
    void _build_toasts();
    void _build_host();
    void _build_pause();
    void _build_tracker();
    void _build_chat();
    void _build_touch();
    void _connect_signals();
    void _fit_panel();
    void _update_scanner();
    // The planet scene's building placer, or null.
    BuildingPlacer* _placer() const;
    void _update_prompt();
    // The base tower when "interact" calls the ship rather than acting on anything else.
    BaseTower* _tower_offered() const;
    void _kill_banner();
    bool _at_controls() const;

    bool _built = false;
    eng::Ref<eng::Tween> _banner_tween;
    // The text typed into the sign-in form, kept across rebuilds while the network panel is open.
    std::string _typed_email, _typed_password;
    bool _email_touched = false;
};

}  // namespace tv

namespace tv {
// Registers the packaged HUD scene (World::HUD_SCENE).
void register_hud_scene();
}  // namespace tv
