/*
 * Turns touches into player input and HUD actions. A new finger is first tested against blocking
 * screens and the buttons; then the left half of the canvas starts a floating stick and the right
 * half adds a camera finger, and later drags are matched by finger id. The stick writes to the
 * input of the first-person body when there is one, else to the player's. One camera finger turns
 * the view and two pinch to zoom. Releasing the stick or losing application focus clears the
 * movement.
 */
#include "game/ui/touch_controls.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/player/camera_rig.h"
#include "game/player/first_person_body.h"
#include "game/player/player_controller.h"
#include "game/player/player_input.h"
#include "game/ui/hud/hud.h"
#include "game/ui/mc_chat.h"
#include "game/ui/ui_kit.h"

namespace tv {

namespace {

constexpr float CORNER_W = 80.0f, CORNER_H = 56.0f, CORNER_MARGIN = 16.0f;
constexpr float ACTION_MARGIN = 120.0f;
constexpr float KNOB_RADIUS = 34.0f;

}  // namespace

TouchControls::TouchControls() : eng::Control("TouchControls") {}

void TouchControls::enter_tree() {
    // Entering the tree a second time must not add the buttons and the focus handler again.
    if (_built) return;
    _built = true;
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    set_mouse_filter(eng::MouseFilter::Ignore);
    set_process_mode(eng::ProcessMode::Always);
    eng::Gui* gui = eng::Gui::of(this);
    // Measured before _build, which uses the insets for every button offset.
    insets = TouchJoystick::screen_insets(gui ? gui->canvas_size() : size());
    _build();
    // A finger lifted while the application is in the background may send no release here, which
    // would leave the player walking.
    if (auto* t = tree()) t->application_focus_out.connect(this, [this] { release_stick(); });
}

eng::Button* TouchControls::_add_button(const std::string& text, eng::Vec2 size, bool top_right) {
    auto b = std::make_unique<eng::Button>(text);
    UIKit::discreet(b.get(), top_right ? 14 : 20);
    b->set_focus_mode(eng::FocusMode::None);
    b->set_custom_minimum_size(size);
    // Left and right share one anchor, as do top and bottom, so offsets are plain distances from a
    // corner and the button keeps its size when the canvas changes. Offsets towards the inside are
    // negative from the right and bottom edges.
    for (eng::Side side : {eng::SIDE_LEFT, eng::SIDE_RIGHT}) b->set_anchor(side, 1.0f, false);
    for (eng::Side side : {eng::SIDE_TOP, eng::SIDE_BOTTOM}) b->set_anchor(side, top_right ? 0.0f : 1.0f, false);
    auto* shown = static_cast<eng::Button*>(add_child(std::move(b)));
    // The tree owns the button; this list serves the hit test in _on_button.
    _buttons.push_back(shown);
    return shown;
}

void TouchControls::_build() {
    // Centre of the scan button, measured from the bottom right corner. Without insets it is
    // (-120, -120), which puts "Agir" at (-262, -158) and "Bâtir" at (-158, -262), mirrored about
    // the diagonal and both about 147 from the scan centre.
    const eng::Vec2 c(-(insets.right + ACTION_MARGIN), -(insets.bottom + ACTION_MARGIN));
    auto centre_on = [](eng::Button* b, eng::Vec2 at, float side) {
        b->set_offset(eng::SIDE_LEFT, at.x - side / 2);
        b->set_offset(eng::SIDE_TOP, at.y - side / 2);
        b->set_offset(eng::SIDE_RIGHT, at.x + side / 2);
        b->set_offset(eng::SIDE_BOTTOM, at.y + side / 2);
    };
    eng::Button* scan = _add_button("Scan", {SCAN_BTN, SCAN_BTN}, false);
    centre_on(scan, c, SCAN_BTN);
    // Aiming lasts as long as the button is held, so it needs both the down and the up signal.
    scan->button_down.connect(this, [this] {
        _vibrate();
        if (PlayerInput* in = _move_input()) in->touch_aim = true;
    });
    scan->button_up.connect(this, [this] {
        if (PlayerInput* in = _move_input()) in->touch_aim = false;
    });
    eng::Button* act = _add_button("Agir", {BTN, BTN}, false);
    centre_on(act, c + eng::Vec2(-142, -38), BTN);
    act->button_down.connect(this, [this] {
        _vibrate();
        if (Hud* h = hud.get()) h->interact();
    });
    _build_btn = _add_button("Bâtir", {BTN, BTN}, false);
    centre_on(_build_btn, c + eng::Vec2(-38, -142), BTN);
    _build_btn->button_down.connect(this, [this] {
        _vibrate();
        // Construction opens only while the HUD has no first-person body.
        if (Hud* h = hud.get(); h && !h->fps.get()) h->open_build();
    });

    const float top = insets.top + CORNER_MARGIN;
    // Slots count leftwards from the right edge. Without insets slot 0 runs from -96 to -16 across
    // and from 16 to 72 down. The action is moved into the handler because the signal fires long
    // after _build has returned.
    auto corner = [&](const std::string& text, int slot, std::function<void()> action) {
        eng::Button* b = _add_button(text, {CORNER_W, CORNER_H}, true);
        const float right = -(insets.right + CORNER_MARGIN + float(slot) * CORNER_STEP);
        b->set_offset(eng::SIDE_LEFT, right - CORNER_W);
        b->set_offset(eng::SIDE_RIGHT, right);
        b->set_offset(eng::SIDE_TOP, top);
        b->set_offset(eng::SIDE_BOTTOM, top + CORNER_H);
        b->pressed.connect(this, [this, action = std::move(action)] {
            _vibrate();
            action();
        });
    };
    corner("II", 0, [this] {
        if (Hud* h = hud.get()) h->open_pause_menu();
    });
    corner("Chat", 1, [this] {
        Hud* h = hud.get();
        if (h && !h->pause_active)
            if (McChat* chat = h->mc_chat.get()) chat->toggle(false);
    });
}

// Keeps the button list in step with visibility. The search prevents a second entry when the same
// value is set twice; before _build there is no button and the call does nothing.
void TouchControls::set_build_visible(bool v) {
    if (!_build_btn) return;
    _build_btn->set_visible(v);
    auto it = std::find(_buttons.begin(), _buttons.end(), _build_btn);
    if (!v && it != _buttons.end()) _buttons.erase(it);
    if (v && it == _buttons.end()) _buttons.push_back(_build_btn);
}

// ----- targets -----

FirstPersonBody* TouchControls::_body() const {
    Hud* h = hud.get();
    return h ? h->fps_body() : nullptr;
}

PlayerInput* TouchControls::_move_input() const {
    // The body comes first even if its input is null; there is no fallback to the player's input
    // then.
    if (FirstPersonBody* body = _body()) return body->fps_input();
    PlayerController* p = player.get();
    return p ? p->input : nullptr;
}

// ----- touches -----

bool TouchControls::_blocked() const {
    // A missing HUD or GameManager does not block. The visibility test covers hidden parents as
    // well as this control.
    Hud* h = hud.get();
    auto* gm = GameManager::get();
    return (h && (h->panel_open() || h->pause_active)) || (gm && gm->is_typing()) || !is_visible_in_tree();
}

bool TouchControls::_on_button(eng::Vec2 at) const {
    // Touches arrive in input even when they land on a button, so without this test a press would
    // also start the stick or a camera drag.
    for (eng::Button* b : _buttons)
        if (b->is_visible_in_tree() && b->global_rect().has_point(at)) return true;
    return false;
}

void TouchControls::input(eng::InputEvent& ev) {
    using T = eng::InputEvent::Type;
    if (ev.type != T::Touch && ev.type != T::Drag) return;
    eng::Gui* gui = eng::Gui::of(this);
    const float scale = gui ? gui->content_scale() : 1.0f;
    // Events are divided by the content scale to match the canvas size and the button rectangles:
    // at scale 2, (800, 400) becomes (400, 200). The drag delta needs the same division, or
    // turning speed would change with the scale.
    const eng::Vec2 at = eng::Vec2(ev.x, ev.y) / scale;
    if (ev.type == T::Drag)
        _drag(ev.index, at, eng::Vec2(ev.dx, ev.dy) / scale);
    else if (ev.pressed)
        _finger_down(ev.index, at);
    else
        _finger_up(ev.index);
}

void TouchControls::_finger_down(int id, eng::Vec2 at) {
    // Tested for new fingers only. Drags and releases still pass, so a finger already down when a
    // panel opens can be let go properly.
    if (_blocked() || _on_button(at)) return;
    eng::Gui* gui = eng::Gui::of(this);
    const float half = (gui ? gui->canvas_size().x : size().x) * 0.5f;
    if (at.x < half) {
        // One finger holds the stick; a second on the left half is ignored and does not become a
        // camera finger.
        if (_joy_id >= 0) return;
        _joy_id = id;
        _joy_origin = at;
        _joy_raw = eng::Vec2(0.0f);
        queue_redraw();
        return;
    }
    _cam.emplace_back(id, at);
    // Measures the start distance now, so the first drag of a pinch compares with the real spacing
    // and the zoom does not jump.
    _pinch_dist = _first_two_distance();
}

void TouchControls::_finger_up(int id) {
    if (id == _joy_id) release_stick();
    auto it = std::find_if(_cam.begin(), _cam.end(), [id](const auto& f) { return f.first == id; });
    if (it == _cam.end()) return;
    _cam.erase(it);
    // With three fingers down, lifting one can change which two come first, so the old distance no
    // longer applies.
    _pinch_dist = _first_two_distance();
}

void TouchControls::_drag(int id, eng::Vec2 at, eng::Vec2 rel) {
    if (id == _joy_id) {
        eng::Vec2 raw = (at - _joy_origin) / TouchJoystick::RADIUS;
        float len = glm::length(raw);
        // Caps the length at 1 but keeps the direction: a finger two radii to the right gives (2,
        // 0), then (1, 0). Shorter pushes stay proportional.
        _joy_raw = len > 1.0f ? raw / len : raw;
        if (PlayerInput* in = _move_input()) {
            in->touch_move = TouchJoystick::shape(_joy_raw);
            in->touch_run = TouchJoystick::is_run(_joy_raw);
        }
        queue_redraw();
        return;
    }
    auto it = std::find_if(_cam.begin(), _cam.end(), [id](const auto& f) { return f.first == id; });
    if (it == _cam.end()) return;
    // Stored before the distance is measured, since _first_two_distance reads these positions.
    it->second = at;
    FirstPersonBody* body = _body();
    CameraRig* camera = rig.get();
    if (_cam.size() >= 2) {
        const float d = _first_two_distance();
        // Keeps both sides of the ratio away from zero. Fingers spreading from 200 to 250 give 200
        // / 250 = 0.8, and closing gives a factor above 1.
        if (_pinch_dist > 1.0f && d > 1.0f) {
            if (body)
                body->zoom_by(_pinch_dist / d);
            else if (camera)
                camera->zoom_by(_pinch_dist / d);
        }
        // Each step is relative to the last one, so the factors multiply up to the whole pinch.
        _pinch_dist = d;
        return;
    }
    if (body) {
        // The body may use the drag for something it has grabbed; it turns only when grab_drag
        // declines.
        if (!body->grab_drag(rel)) body->turn_by(-rel.x * TURN_PER_PIXEL);
    } else if (camera) {
        camera->turn_by(-rel.x * TURN_PER_PIXEL);
    }
}

float TouchControls::_first_two_distance() const {
    return _cam.size() >= 2 ? glm::distance(_cam[0].second, _cam[1].second) : 0.0f;
}

void TouchControls::release_stick() {
    _joy_id = -1;
    _joy_raw = eng::Vec2(0.0f);
    PlayerController* p = player.get();
    FirstPersonBody* body = _body();
    // Clears both inputs, not just the one _move_input would pick, because the view may have
    // switched between player and body while the stick was held.
    for (PlayerInput* in : {p ? p->input : nullptr, body ? body->fps_input() : nullptr}) {
        if (!in) continue;
        in->touch_move = eng::Vec2(0.0f);
        in->touch_run = false;
    }
    queue_redraw();
}

void TouchControls::_vibrate() const {
    if (eng::App* app = eng::App::current()) app->vibrate(VIBRATE_MS);
}

// ----- drawing -----

void TouchControls::draw() {
    if (_joy_id < 0) return;
    // The origin is in canvas coordinates while drawing is relative to this control.
    const eng::Vec2 origin = _joy_origin - global_position();
    const float r = TouchJoystick::RADIUS;
    draw_circle(origin, r, UITheme::PANEL.with_alpha(0.35f));
    draw_arc(origin, r, 0.0f, 6.2831853f, 48, UITheme::CYAN.with_alpha(0.45f), 2.0f);
    const bool running = glm::length(_joy_raw) > TouchJoystick::RUN_THRESHOLD;
    // Uses the capped raw position, not the shaped one sent to the player, so the knob follows the
    // finger and its centre stays within the ring.
    draw_circle(origin + _joy_raw * r, KNOB_RADIUS,
                running ? UITheme::TURQ.with_alpha(0.8f) : UITheme::CYAN.with_alpha(0.55f));
}

}  // namespace tv
