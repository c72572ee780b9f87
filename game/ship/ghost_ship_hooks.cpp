/*
 * Fills three entries of the upward hook table, through which a session reads the local ship's
 * place, heading and flame and makes and lights ghost ships. The callbacks look up the game's
 * objects at each call and keep no state of their own.
 */
#include "game/ship/ghost_ship_hooks.h"

#include <cmath>

#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/ship/engine_flame.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/world/world.h"

namespace tv {

namespace {

const eng::Vec3 FLAME_ON{1.6f, 1.6f, 2.5f};
const eng::Vec3 FLAME_OFF{1.0f, 1.0f, 0.6f};

// On false the outputs are untouched. The parked ship's nose is its +z axis; yaw uses the
// horizontal part alone, so a nose along +x gives a quarter turn.
bool own_ship_record(eng::Vec3& pos, float& yaw, bool& visible, bool& flame) {
    const GameManager* gm = GameManager::get();
    auto* world = gm ? dynamic_cast<World*>(gm->world.get()) : nullptr;
    eng::Node3D* ship = world ? world->ship.get() : nullptr;
    if (!ship || !ship->is_inside_tree()) return false;
    pos = ship->global_position();
    const eng::Vec3 nose = ship->global_transform().basis[2];
    yaw = std::atan2(nose.x, nose.z);
    visible = ship->is_visible_in_tree();
    auto* cabin = dynamic_cast<ShipInterior*>(Interior::current);
    flame = cabin && cabin->engines;
    return true;
}

}  // namespace

void link_ghost_ship_hooks() {
    UpwardHooks& h = UpwardHooks::get();
    h.own_ship_record = own_ship_record;
    h.make_ghost_ship = [] { return std::make_unique<Ship>(); };
    h.set_ghost_flame = [](eng::Node3D* ghost, bool on) {
        auto* ship = dynamic_cast<Ship*>(ghost);
        // A node that is not a Ship, or has no flame, is passed over.
        if (EngineFlame* f = ship ? ship->flame() : nullptr) f->set_scale(on ? FLAME_ON : FLAME_OFF);
    };
}

}  // namespace tv
