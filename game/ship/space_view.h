#pragma once
// SpaceView: the travel screen, where the player chooses where the ship goes and follows the
// journey. The web service decides every journey and its duration; the screen shows the places
// (a system map of the universe's planets, or the galaxy map), sends the request and reports the
// answer. A side panel holds the title, the destinations, a status line and the buttons.
//
// Two uses, chosen before it enters the tree:
// - navigation (nav_mode): opened full screen from the cabin's terminal, or held by the cabin's
//   wall screen (embedded: never closes, ignores keys; read_only for a crew member). It offers a
//   destination, or a change of course during a journey; once the service accepts, the player
//   flies there and the screen closes.
// - journey (nav_mode false): opened by the HUD, it runs a whole trip by itself: the parked ship
//   lifts off, the orbit shows, the player asks, the trip counts down, the arrival and the new
//   planet's manifest are confirmed, and the screen lands (the universe saves and rebuilds).
// Each screen keeps its own pending request: only the screen that asked treats the answer as its own.
// Sources: space_view.cpp (phases, requests, answers, closing, keys), space_view_panel.cpp (the
// panel and its refresh), space_view_draw.cpp (the backdrop and the system map).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/ui/control.h"

namespace eng {
class Tween;
class Button;
class Label;
class ScrollContainer;
class VBoxContainer;
}

namespace tv {

class GalaxyMap;

class SpaceView : public eng::Control {
public:
    enum class Phase { TAKEOFF, ORBIT, TRAVEL, ARRIVING, LANDING, CLOSING };
    static constexpr float PANEL_SPACE = 420.0f;  // the panel's share of the screen's width
    static constexpr float MAP_PICK_PX = 26.0f;
    static constexpr double CHECK_INTERVAL = 3.0;
    static constexpr double LAND_DELAY = 1.4;
    static constexpr double TAKEOFF_WAIT = 2.0;
    static constexpr double REFUSAL_SHOWN = 5.0;
    static constexpr int STARS = 220;

    SpaceView();
    ~SpaceView() override;

    // --- set before entering the tree ---
    eng::Ref<eng::Node> world;  // the planet scene
    bool nav_mode = false;
    bool embedded = false;
    bool read_only = false;
    // What to do once a course is set from orbit (the toast "Cap sur %s : %s."): the view that
    // opened the screen says what it offers.
    std::string course_hint = "prenez les commandes au siège de pilotage";

    Phase phase = Phase::TAKEOFF;
    int selected = 0;
    std::string selected_key;
    bool galaxy_mode = false;

    bool can_travel() const;
    void set_galaxy_mode(bool on);
    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;
    void input(eng::InputEvent& ev) override;
    void gui_input(eng::InputEvent& ev) override;
    void draw() override;

private:
    friend struct AccessKey;

    // Minutes and two-digit seconds of the time rounded up: 125.2 s is "2:06".
    static std::string _fmt(double seconds);

    // --- panel (space_view_panel.cpp) ---
    void _build_panel();
    void _refresh();
    void _planet_buttons(const eng::Variant& planets);
    void _galaxy_block();
    void _nearby_block();
    void _orbit_hint(const eng::Variant& planets, const std::string& here_name);
    void _travel_info(const std::string& here_name);
    void _update_buttons(const std::string& here_name);
    void _update_markers();
    eng::Button* _list_toggle(const std::string& text, bool pressed, std::function<void()> action);
    void _list_label(const std::string& text, int size, const eng::Color& colour);
    void _set_status(const std::string& text, const eng::Color& colour);

    // --- choosing and asking (space_view.cpp) ---
    void _select(int id);
    void _select_key(const std::string& key);
    void _pick_system(const std::string& key);
    void _travel();
    eng::Task<void> _close_view();
    void _close();
    bool _can_redirect_phase() const;
    bool _shared_ship() const;
    int _estimate(int id) const;
    int _key_estimate() const;
    void _on_journey(const eng::Variant& journey);
    void _on_refused(const std::string& message);
    void _on_manifest(int planet);
    void _begin_landing();
    void _end_takeoff();
    void _follow_ship(eng::Tween* motion, double longest);
    bool _ship_moving(double dt);
    void _show_player(bool on);
    Phase _resting_phase() const;

    // --- the system map (space_view_draw.cpp) ---
    eng::Rect2 _map_rect() const;
    eng::Vec2 _gpos(const eng::Variant& planet) const;
    eng::Vec2 _map_point(const eng::Variant& planet) const;
    int _map_pick(eng::Vec2 at) const;
    void _draw_system_map();
    void _draw_route(const eng::Variant& planets);

    GalaxyMap* _gmap = nullptr;
    eng::Label* _title = nullptr;
    eng::Button* _mode_btn = nullptr;
    eng::Label* _info = nullptr;
    eng::ScrollContainer* _list_scroll = nullptr;
    eng::VBoxContainer* _list = nullptr;
    eng::Label* _status = nullptr;
    eng::Button *_travel_btn = nullptr, *_wait_btn = nullptr, *_land_btn = nullptr, *_close_btn = nullptr;

    std::string _gsys;
    std::string _hop_key;
    bool _galaxy_asked = false;
    bool _requested = false;
    std::string _hint;
    eng::Color _hint_color;
    double _refusal_t = 0.0;  // the refusal stays readable in the status line this long
    double _check_t = 0.0;
    double _land_t = -1.0;
    double _fade = 0.0;
    eng::Ref<eng::Tween> _ship_motion;  // the parked ship's lift or touch-down
    double _motion_t = 0.0, _motion_len = 0.0;
    bool _touching_down = false;
    std::vector<eng::Vec2> _stars;
    std::vector<std::unique_ptr<eng::Node>> _discarded;  // the list's last controls, freed next frame
};

}  // namespace tv
