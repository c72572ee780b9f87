#pragma once
// The game's input actions, bound by physical key position so that the same positions act on
// any keyboard layout.
#include <string>
#include <vector>

namespace tv {

struct InputActionKeys {
    std::string action;
    std::vector<int> scancodes;  // SDL scancodes
};

// The keyboard actions in the order they are defined; "aim" follows on the right mouse button.
const std::vector<InputActionKeys>& input_action_keys();
inline const std::string AIM_ACTION = "aim";
constexpr int AIM_MOUSE_BUTTON = 3;  // right

// Creates each action that does not exist yet and adds its keys; bindings that an action already
// had stay.
void define_input_actions();

}  // namespace tv
