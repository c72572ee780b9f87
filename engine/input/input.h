#pragma once
// The state of the player's devices as the frame loop feeds it: named actions bound to physical
// key positions (SDL scancodes, the same places on every keyboard layout) and mouse buttons,
// held keys and buttons, the mouse and the fingers on a touch screen. One instance for the program.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/input_event.h"
#include "engine/math/math.h"

namespace eng {

class Input;

// Actions read the way gameplay reads them: while the player types into a text field every
// action counts as released, so typed letters never walk, scan or open panels.
class GameplayInput {
public:
    bool is_action_pressed(const std::string& action) const;
    bool is_action_just_pressed(const std::string& action) const;
    bool is_action_just_released(const std::string& action) const;
    float get_action_strength(const std::string& action) const;
    float get_axis(const std::string& negative, const std::string& positive) const;
    Vec2 get_vector(const std::string& neg_x, const std::string& pos_x, const std::string& neg_y,
                    const std::string& pos_y) const;
    bool typing() const { return _typing; }

private:
    friend class Input;
    GameplayInput(const Input& input, bool typing) : _input(input), _typing(typing) {}
    const Input& _input;
    bool _typing;
};

class Input {
public:
    enum class MouseMode { Visible, Captured };

    static Input& get();

    // --- actions, kept in creation order ---
    void add_action(const std::string& name, float deadzone = 0.5f);
    bool has_action(const std::string& name) const;
    // Binding an unknown action creates it; binding the same key twice keeps one binding.
    void action_add_key(const std::string& action, int scancode);
    void action_add_mouse_button(const std::string& action, int button);
    std::vector<std::string> actions() const;
    std::vector<int> action_keys(const std::string& action) const;
    std::vector<int> action_mouse_buttons(const std::string& action) const;

    // --- action queries (raw: they do not look at typing; see gameplay()) ---
    bool is_action_pressed(const std::string& action) const;
    // Pressed or released since the last end_frame() (physics ticks of the same frame see it too).
    bool is_action_just_pressed(const std::string& action) const;
    bool is_action_just_released(const std::string& action) const;
    float get_action_strength(const std::string& action) const;
    float get_axis(const std::string& negative, const std::string& positive) const;
    // Strength differences on two axes, with the radial deadzone of the four actions (their mean)
    // and a length of at most 1.
    Vec2 get_vector(const std::string& neg_x, const std::string& pos_x, const std::string& neg_y,
                    const std::string& pos_y) const;

    // Whether an event is one of the action's keys or buttons (or a simulated event of it);
    // the _pressed form also wants a press that is not a key repeat.
    bool event_is_action(const InputEvent& ev, const std::string& action) const;
    bool event_is_action_pressed(const InputEvent& ev, const std::string& action) const;

    // Simulated presses (touch buttons, scripts, tests): seen by every reader like real keys.
    void action_press(const std::string& action, float strength = 1.0f);
    void action_release(const std::string& action);

    // --- typing ---
    // The game tells whether a text field has the keyboard focus.
    void set_typing_predicate(std::function<bool()> predicate) { _typing = std::move(predicate); }
    bool is_typing() const { return _typing && _typing(); }
    GameplayInput gameplay() const { return GameplayInput(*this, is_typing()); }

    // --- devices ---
    bool is_physical_key_pressed(int scancode) const { return _keys.count(scancode) != 0; }
    bool is_mouse_button_pressed(int button) const { return _buttons.count(button) != 0; }
    Vec2 mouse_position() const { return _mouse_position; }
    // Relative mouse motion and wheel notches fed since the last end_frame().
    Vec2 mouse_motion() const { return _mouse_motion; }
    float wheel() const { return _wheel; }
    // Fingers down, by touch index.
    std::vector<int> touch_indices() const;
    bool is_touch_pressed(int index) const { return _touches.count(index) != 0; }
    Vec2 touch_position(int index) const;

    void set_mouse_mode(MouseMode mode);
    MouseMode mouse_mode() const { return _mouse_mode; }

    // --- driven by the frame loop ---
    void feed(const InputEvent& ev);
    void end_frame();
    // Everything held is let go (the window lost the focus); actions report just released.
    void release_all();
    // Back to no actions and nothing held (tests).
    void reset();

private:
    struct Action {
        std::string name;
        float deadzone = 0.5f;
        std::vector<int> keys, buttons;
        float simulated = 0;  // strength of a simulated press, 0 when none
        bool pressed = false;
        uint64_t pressed_frame = 0, released_frame = 0;
    };
    Action* _find(const std::string& name);
    const Action* _find(const std::string& name) const;
    Action& _ensure(const std::string& name);
    bool _held_physically(const Action& a) const;
    void _refresh(Action& a);
    void _refresh_all();

    std::vector<Action> _actions;
    std::map<std::string, size_t> _index;
    std::set<int> _keys, _buttons;
    std::map<int, Vec2> _touches;
    Vec2 _mouse_position{0.0f}, _mouse_motion{0.0f};
    float _wheel = 0;
    MouseMode _mouse_mode = MouseMode::Visible;
    std::function<bool()> _typing;
    uint64_t _frame = 1;
};

}  // namespace eng
