/*
 * Shows a crewmate by easing this node towards the last reported position and feeding the
 * resulting motion to a PlayerState that the figure shares. enter_tree builds figure and label;
 * process then moves the ghost and updates that state.
 */
#include "game/ship/ship_ghost.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/label_3d.h"
#include "game/player/appearance_manager.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"

namespace tv {

ShipGhost::ShipGhost() : eng::Node3D("ShipGhost"), _state(std::make_shared<PlayerState>()) {}

ShipGhost::~ShipGhost() = default;

void ShipGhost::enter_tree() {
    // Entering the tree again must not add a second figure and label.
    if (_visual) return;
    auto figure = std::make_unique<PlayerVisual>();
    figure->state = _state;
    const auto [dress, companion] = AppearanceManager::unpack(look);
    figure->set_look(dress, companion);
    _visual = static_cast<PlayerVisual*>(add_child(std::move(figure)));

    _label = add_new_child<eng::Label3D>("Name", username);
    _label->set_position({0.0f, LABEL_HEIGHT, 0.0f});
    _label->pixel_size = LABEL_PIXEL_SIZE;
    _label->billboard = true;
    _label->no_depth_test = true;
}

void ShipGhost::process(double dt) {
    // The first frame jumps to the target, so the ghost does not slide in from the cabin's origin,
    // and its speed that frame is zero.
    if (!_placed) {
        set_position(target);
        _placed = true;
    }
    const eng::Vec3 from = position();
    // At dt = 0.016 the weight is 0.224; from about 0.071 s on it is clamped to 1, so a slow frame
    // lands on the target without overshooting.
    const float weight = std::clamp(float(dt) * GLIDE_RATE, 0.0f, 1.0f);
    const eng::Vec3 to = from + (target - from) * weight;
    set_position(to);
    const float speed = glm::length(to - from) / std::max(float(dt), 0.001f);
    // The figure faces +z at yaw 0 while the crewmate's view looks along -z: a half turn makes the
    // figure face where its player looks.
    const float facing = std::remainder(yaw + eng::PI, eng::TAU);
    // The speed goes into x as a plain magnitude; this vector does not give the direction of
    // travel.
    _state->update_motion(to, facing, {speed, 0.0f, 0.0f});
}

}  // namespace tv
