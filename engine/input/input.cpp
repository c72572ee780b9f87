/*
 * Turns input events into polled state and named actions. feed records keys, buttons, touches and
 * mouse movement, then recomputes the actions, which are down while a bound key or button is held
 * or a simulated press is active. Changes are stamped with the current frame number, and the "just
 * pressed" and "just released" queries compare that stamp with it. end_frame therefore has to come
 * after the frame's events and queries. GameplayInput puts a filter over the same state that reads
 * as idle while the player types.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace eng {

Input& Input::get() {
    static Input instance;
    return instance;
}

// --- actions ---

Input::Action* Input::_find(const std::string& name) {
    // The index maps a name to a position in _actions, so entries must keep their positions; new
    // ones go at the end.
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &_actions[it->second];
}

const Input::Action* Input::_find(const std::string& name) const {
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &_actions[it->second];
}

// Gets the action or creates it unbound. The position is taken before the entry is added, so it is
// that of the new last element.
Input::Action& Input::_ensure(const std::string& name) {
    if (Action* a = _find(name)) return *a;
    _index[name] = _actions.size();
    Action& a = _actions.emplace_back();
    a.name = name;
    return a;
}

void Input::add_action(const std::string& name, float deadzone) { _ensure(name).deadzone = deadzone; }

bool Input::has_action(const std::string& name) const { return _find(name) != nullptr; }

void Input::action_add_key(const std::string& action, int scancode) {
    Action& a = _ensure(action);
    if (std::find(a.keys.begin(), a.keys.end(), scancode) == a.keys.end()) a.keys.push_back(scancode);
    // The key may be held already, in which case the action goes down now rather than at the next
    // event.
    _refresh(a);
}

void Input::action_add_mouse_button(const std::string& action, int button) {
    Action& a = _ensure(action);
    if (std::find(a.buttons.begin(), a.buttons.end(), button) == a.buttons.end()) a.buttons.push_back(button);
    _refresh(a);
}

std::vector<std::string> Input::actions() const {
    std::vector<std::string> out;
    for (const Action& a : _actions) out.push_back(a.name);
    return out;
}

std::vector<int> Input::action_keys(const std::string& action) const {
    const Action* a = _find(action);
    return a ? a->keys : std::vector<int>{};
}

std::vector<int> Input::action_mouse_buttons(const std::string& action) const {
    const Action* a = _find(action);
    return a ? a->buttons : std::vector<int>{};
}

bool Input::_held_physically(const Action& a) const {
    for (int k : a.keys)
        if (_keys.count(k)) return true;
    for (int b : a.buttons)
        if (_buttons.count(b)) return true;
    return false;
}

// Recomputes whether the action is down and stamps the frame of a change.
void Input::_refresh(Action& a) {
    // The sources are combined, so releasing one of two held keys bound to the action does not
    // release it.
    bool now = a.simulated > 0 || _held_physically(a);
    // Leaving early keeps the stamp of the real change; otherwise a held action would look newly
    // pressed after any key event.
    if (now == a.pressed) return;
    a.pressed = now;
    (now ? a.pressed_frame : a.released_frame) = _frame;
}

void Input::_refresh_all() {
    for (Action& a : _actions) _refresh(a);
}

bool Input::is_action_pressed(const std::string& action) const {
    const Action* a = _find(action);
    return a && a->pressed;
}

bool Input::is_action_just_pressed(const std::string& action) const {
    const Action* a = _find(action);
    // Does not look at pressed: an action that goes down and up within one frame counts as both
    // just pressed and just released, although is_action_pressed is already false.
    return a && a->pressed_frame == _frame;
}

bool Input::is_action_just_released(const std::string& action) const {
    const Action* a = _find(action);
    return a && a->released_frame == _frame;
}

float Input::get_action_strength(const std::string& action) const {
    const Action* a = _find(action);
    if (!a || !a->pressed) return 0;
    // A held key or button counts as full strength, even beside a weaker simulated press.
    return _held_physically(*a) ? 1.0f : std::clamp(a->simulated, 0.0f, 1.0f);
}

float Input::get_axis(const std::string& negative, const std::string& positive) const {
    return get_action_strength(positive) - get_action_strength(negative);
}

// Applies one round deadzone to the whole vector, using the average of the four actions'
// deadzones, with 0.5 for an unknown action.
Vec2 Input::get_vector(const std::string& neg_x, const std::string& pos_x, const std::string& neg_y,
                       const std::string& pos_y) const {
    Vec2 v(get_axis(neg_x, pos_x), get_axis(neg_y, pos_y));
    float deadzone = 0;
    for (const std::string* name : {&neg_x, &pos_x, &neg_y, &pos_y}) {
        const Action* a = _find(*name);
        deadzone += a ? a->deadzone : 0.5f;
    }
    deadzone *= 0.25f;
    float length = glm::length(v);
    // Also covers the zero vector, which would make the division by length below fail.
    if (length <= deadzone) return Vec2(0.0f);
    // Rescaled so that the deadzone's edge is 0 and full deflection 1, never longer than 1.
    float scaled = deadzone < 1.0f ? std::clamp((length - deadzone) / (1.0f - deadzone), 0.0f, 1.0f) : 1.0f;
    // Keeps the direction and replaces the length. With a deadzone of 0.5, a length of 0.75
    // becomes 0.5, and two keys giving (1, 1) become about (0.71, 0.71), so diagonals are not
    // faster.
    return v * (scaled / length);
}

// Matches the release of a bound key as well as its press. The action must exist, even for an
// event that names it directly.
bool Input::event_is_action(const InputEvent& ev, const std::string& action) const {
    const Action* a = _find(action);
    if (!a) return false;
    auto bound = [](const std::vector<int>& codes, int code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    switch (ev.type) {
        // Compares the physical key, the same code that feed stores in _keys.
        case InputEvent::Type::Key: return bound(a->keys, ev.physical);
        case InputEvent::Type::MouseButton: return bound(a->buttons, ev.button);
        case InputEvent::Type::Action: return ev.action == action;
        default: return false;
    }
}

bool Input::event_is_action_pressed(const InputEvent& ev, const std::string& action) const {
    return ev.pressed && !ev.echo && event_is_action(ev, action);
}

void Input::action_press(const std::string& action, float strength) {
    Action& a = _ensure(action);
    // _refresh takes a simulated strength above 0 as pressed, so a press with strength 0 is raised
    // to a tiny value and still counts.
    a.simulated = std::max(strength, 1e-6f);
    _refresh(a);
}

void Input::action_release(const std::string& action) {
    Action* a = _find(action);
    if (!a) return;
    // Ends the simulated press alone; the action stays down while a bound key or button is held.
    a->simulated = 0;
    _refresh(*a);
}

// --- devices ---

std::vector<int> Input::touch_indices() const {
    std::vector<int> out;
    for (auto& [index, pos] : _touches) out.push_back(index);
    return out;
}

Vec2 Input::touch_position(int index) const {
    auto it = _touches.find(index);
    return it == _touches.end() ? Vec2(0.0f) : it->second;
}

namespace {
// A real screen to grab the mouse on: not the offscreen or dummy drivers, not before video starts.
bool has_display() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
}  // namespace

void Input::set_mouse_mode(MouseMode mode) {
    _mouse_mode = mode;
    // The mode is remembered without a display too, but SDL is left alone then.
    if (has_display()) SDL_SetRelativeMouseMode(mode == MouseMode::Captured ? SDL_TRUE : SDL_FALSE);
}

// --- feeding ---

void Input::feed(const InputEvent& ev) {
    using T = InputEvent::Type;
    switch (ev.type) {
        case T::Key:
            if (ev.echo) return;  // a held key repeating changes nothing
            if (ev.pressed) _keys.insert(ev.physical);
            else _keys.erase(ev.physical);
            // One key may be bound to several actions, so they are all recomputed.
            _refresh_all();
            break;
        case T::MouseButton:
            _mouse_position = Vec2(ev.x, ev.y);
            if (ev.pressed) _buttons.insert(ev.button);
            else _buttons.erase(ev.button);
            _refresh_all();
            break;
        case T::MouseMotion:
            _mouse_position = Vec2(ev.x, ev.y);
            // Adds up, since several motion events can arrive in one frame; end_frame clears the
            // sum.
            _mouse_motion += Vec2(ev.dx, ev.dy);
            break;
        case T::MouseWheel:
            _wheel += ev.wheel;
            break;
        case T::Touch:
            if (ev.pressed) _touches[ev.index] = Vec2(ev.x, ev.y);
            else _touches.erase(ev.index);
            break;
        case T::Drag:
            // A drag for a finger that is not down is dropped; assigning directly would create a
            // touch with no press behind it.
            if (_touches.count(ev.index)) _touches[ev.index] = Vec2(ev.x, ev.y);
            break;
        case T::Action:
            // An event without a positive strength counts as a full press.
            if (ev.pressed) action_press(ev.action, ev.strength > 0 ? ev.strength : 1.0f);
            else action_release(ev.action);
            break;
        case T::Pinch:
        case T::Text:
            break;
    }
}

void Input::end_frame() {
    // Moving the frame number on is what ends "just pressed" and "just released"; the stamps
    // themselves stay.
    ++_frame;
    _mouse_motion = Vec2(0.0f);
    _wheel = 0;
}

void Input::release_all() {
    _keys.clear();
    _buttons.clear();
    _touches.clear();
    for (Action& a : _actions) a.simulated = 0;
    // Runs after all sources are cleared, so actions that were down are stamped as released in
    // this frame. Bindings stay, unlike in reset.
    _refresh_all();
}

// Overwrites the object in place, so references obtained from get() stay valid, while actions and
// bindings are dropped.
void Input::reset() {
    *this = Input();
}

// --- gameplay view ---

bool GameplayInput::is_action_pressed(const std::string& a) const { return !_typing && _input.is_action_pressed(a); }
// Typing hides the state without clearing it: a key pressed while typing and still held afterwards
// reads as pressed, but not as just pressed once its frame has passed.
bool GameplayInput::is_action_just_pressed(const std::string& a) const {
    return !_typing && _input.is_action_just_pressed(a);
}
bool GameplayInput::is_action_just_released(const std::string& a) const {
    return !_typing && _input.is_action_just_released(a);
}
float GameplayInput::get_action_strength(const std::string& a) const {
    return _typing ? 0.0f : _input.get_action_strength(a);
}
float GameplayInput::get_axis(const std::string& n, const std::string& p) const {
    return _typing ? 0.0f : _input.get_axis(n, p);
}
Vec2 GameplayInput::get_vector(const std::string& nx, const std::string& px, const std::string& ny,
                               const std::string& py) const {
    return _typing ? Vec2(0.0f) : _input.get_vector(nx, px, ny, py);
}

}  // namespace eng
