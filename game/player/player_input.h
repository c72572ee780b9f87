#pragma once
// PlayerInput: turns the input actions and the touch overlay's values into the four queries that
// a steered body reads. Every query is read fresh; nothing is buffered.
#include "engine/core/node.h"
#include "engine/math/math.h"

namespace tv {

class PlayerInput : public eng::Node {
public:
    static constexpr float TOUCH_MOVE_THRESHOLD = 0.05f;

    PlayerInput() : eng::Node("PlayerInput") {}

    // x -1 left .. +1 right, y -1 forward .. +1 back; length at most 1; zero while typing.
    eng::Vec2 move_vector() const;
    bool is_running() const;
    bool is_aiming() const;
    // -1 (cam_left) .. +1 (cam_right).
    float camera_turn() const;

    // Written by the touch overlay.
    eng::Vec2 touch_move{0.0f};  // y positive when pushed down the screen (backwards)
    bool touch_aim = false;
    bool touch_run = false;
};

}  // namespace tv
