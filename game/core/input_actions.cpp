/*
 * Holds the default controls as a table and feeds them to the input service. define_input_actions
 * walks the table, then adds the aim action separately, because a table entry can hold only
 * keyboard scancodes.
 */
#include "game/core/input_actions.h"

#include <SDL2/SDL_scancode.h>

#include "engine/input/input.h"

namespace tv {

const std::vector<InputActionKeys>& input_action_keys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A scancode names a position: SDL_SCANCODE_W is the key marked Z on a French AZERTY
    // keyboard, so movement stays under the same fingers.
    static const std::vector<InputActionKeys> keys = {
        {"move_forward", {SDL_SCANCODE_W, SDL_SCANCODE_UP}},
        {"move_back", {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}},
        {"move_left", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}},
        {"move_right", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}},
        {"run", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}},
        {"pulse", {SDL_SCANCODE_SPACE}},
        {"interact", {SDL_SCANCODE_F}},
        {"codex", {SDL_SCANCODE_C}},
        {"quests", {SDL_SCANCODE_J}},
        {"inventory", {SDL_SCANCODE_I}},
        {"players", {SDL_SCANCODE_TAB}},
        {"build", {SDL_SCANCODE_B}},
        {"network", {SDL_SCANCODE_N}},
        {"cam_left", {SDL_SCANCODE_Q}},
        {"cam_right", {SDL_SCANCODE_E}},
        {"rotate_building", {SDL_SCANCODE_R}},
        {"cancel", {SDL_SCANCODE_ESCAPE}},
    };
    return keys;
}

void define_input_actions() {
    eng::Input& input = eng::Input::get();
    for (const InputActionKeys& entry : input_action_keys()) {
        // The test keeps an action that already exists; the keys below are added to it in either
        // case.
        if (!input.has_action(entry.action)) input.add_action(entry.action);
        for (int scancode : entry.scancodes) input.action_add_key(entry.action, scancode);
    }
    if (!input.has_action(AIM_ACTION)) input.add_action(AIM_ACTION);
    input.action_add_mouse_button(AIM_ACTION, AIM_MOUSE_BUTTON);
}

}  // namespace tv
