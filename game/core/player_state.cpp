/*
 * Stores a player's motion and tells listeners about it.
 */
#include "game/core/player_state.h"

#include <cmath>

namespace tv {

// Velocity is not passed to moved, but it is already stored when listeners run.
void PlayerState::update_motion(const eng::Vec3& pos, float new_yaw, const eng::Vec3& vel) {
    position = pos;
    yaw = new_yaw;
    velocity = vel;
    moved.emit(position, yaw);
}

// Vertical speed is ignored: a velocity of (3, -9, 4) gives 5.
float PlayerState::horizontal_speed() const { return std::hypot(velocity.x, velocity.z); }

void PlayerState::set_is_scanning(bool active) {
    if (active == _is_scanning) return;
    _is_scanning = active;
    scanning_changed.emit(active);
}

}  // namespace tv
