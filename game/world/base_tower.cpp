/*
 * Builds a glowing beacon tower out of child nodes and lets the player call the ship to it from
 * close by. enter_tree() makes the column, the beacon, its light and a hidden hint label, and
 * process() then shows or hides that label by asking offered(). call_ship() moves the ship without
 * asking offered() itself, so the caller decides when the call applies.
 */
#include "game/world/base_tower.h"

#include "engine/render/material.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/models/proc_assets.h"
#include "game/world/world.h"

namespace tv {

namespace {

const eng::Vec4 COLUMN{0.25f, 0.3f, 0.35f, 1.0f};
const eng::Vec4 BEACON{0.3f, 1.0f, 0.85f, 1.0f};
constexpr float BEACON_HEIGHT = 9.6f;

}  // namespace

void BaseTower::enter_tree() {
    // Entering the tree again after a removal must not add a second set of children.
    if (_built) return;
    _built = true;
    auto column_mat = std::make_shared<eng::StandardMaterial>();
    column_mat->albedo = COLUMN;
    column_mat->roughness = 0.7f;
    auto* column = add_new_child<eng::MeshInstance3D>("Column", ProcAssets::cyl(0.35f, 0.8f, 9.0f, 8));
    column->material_override = column_mat;
    // Half of the 9 m height, so the column runs from 0 to 9 m and the beacon sphere, from 8.7 to
    // 10.5 m, overlaps its top.
    column->set_position({0.0f, 4.5f, 0.0f});

    auto glow = std::make_shared<eng::StandardMaterial>();
    glow->albedo = BEACON;
    glow->unshaded = true;
    glow->emission_enabled = true;
    glow->emission = BEACON;
    glow->emission_energy = 2.0f;
    auto* beacon = add_new_child<eng::MeshInstance3D>("Beacon", ProcAssets::sphere(0.9f, 16, 8));
    beacon->material_override = glow;
    beacon->cast_shadow = false;
    beacon->set_position({0.0f, BEACON_HEIGHT, 0.0f});

    auto* light = add_new_child<eng::OmniLight3D>("Light");
    light->light_color = BEACON;
    light->range = 24.0f;
    light->set_position({0.0f, BEACON_HEIGHT, 0.0f});

    _hint = add_new_child<eng::Label3D>("Hint", HINT);
    _hint->billboard = true;
    _hint->no_depth_test = true;
    _hint->set_position({0.0f, HINT_HEIGHT, 0.0f});
    _hint->hide();
}

void BaseTower::process(double) { _hint->set_visible(offered()); }

bool BaseTower::offered() const {
    PlayerController* player = world ? world->player.get() : nullptr;
    // Inside a room the body outside stays hidden where it stood.
    if (!player || !player->is_visible_in_tree()) return false;
    const float d = glm::length(player->global_position() - global_position());
    if (d >= HINT_DISTANCE) return false;
    const eng::Node3D* other = player->find_interactable();
    // A tie goes to the other thing: with both 3 m away the tower offers nothing, at 2.9 m it
    // does.
    return !other || d < glm::length(other->global_position() - player->global_position());
}

void BaseTower::call_ship() {
    eng::Node3D* ship = world ? world->ship.get() : nullptr;
    if (!ship) return;
    const eng::Vec3 at = global_position() + eng::Vec3(SHIP_DISTANCE, 0.0f, 0.0f);
    ship->set_global_position(world->ground(at.x, at.z));
    if (auto* gm = GameManager::get()) gm->toast(ARRIVAL_TOAST, "info");
}

}  // namespace tv
