/*
 * Answers movement, run, aim and camera queries by combining the touch overlay's fields with the
 * engine's input actions at the moment of asking.
 */
#include "game/player/player_input.h"

#include <glm/geometric.hpp>

#include "engine/input/input.h"
#include "game/core/game_manager.h"

namespace tv {

namespace {

bool typing() {
    auto* gm = GameManager::get();
    return gm && gm->is_typing();
}

}  // namespace

eng::Vec2 PlayerInput::move_vector() const {
    if (typing()) return eng::Vec2(0.0f);
    eng::Vec2 v = glm::length(touch_move) > TOUCH_MOVE_THRESHOLD
                      ? touch_move
                      : eng::Input::get().get_vector("move_left", "move_right", "move_forward", "move_back");
    float length = glm::length(v);
    // Only shortens: (1, 1) has length 1.41 and becomes about (0.71, 0.71), while a half push of
    // 0.5 stays 0.5.
    return length > 1.0f ? v / length : v;
}

bool PlayerInput::is_running() const { return touch_run || eng::Input::get().is_action_pressed("run"); }

bool PlayerInput::is_aiming() const { return touch_aim || (!typing() && eng::Input::get().is_action_pressed("aim")); }

float PlayerInput::camera_turn() const { return eng::Input::get().get_axis("cam_left", "cam_right"); }

}  // namespace tv
