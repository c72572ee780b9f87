/*
 * Connects the ship's classes to code that reaches them only through a scene name or a table of
 * callbacks. One function registers the factory for the parked ship; the other fills the hooks,
 * which find a cabin by dynamic_cast and so ignore other nodes.
 */
#include "game/ship/ship_scenes.h"

#include <memory>

#include "game/audio/ambience.h"
#include "game/core/upward_hooks.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/space_view.h"
#include "game/core/packaged_scenes.h"
#include "game/world/world.h"

namespace tv {

void register_ship_scenes() {
    register_packaged_scene(World::SHIP_SCENE, [] { return std::make_unique<Ship>(); });
}

void link_ship_hooks() {
    UpwardHooks& h = UpwardHooks::get();
    h.board_cabin = [](World& world) -> eng::Node* { return Interior::open(std::make_unique<ShipInterior>(), world); };
    h.ship_third_default = [] { return ShipInterior::third_default; };
    h.set_ship_third_default = [](bool on) { ShipInterior::third_default = on; };
    h.stand_in_cockpit = [](eng::Node* cabin) {
        if (auto* c = dynamic_cast<ShipInterior*>(cabin)) c->stand_in_cockpit();
    };
    h.stand_on_enter = [](eng::Node* cabin) {
        if (auto* c = dynamic_cast<ShipInterior*>(cabin)) c->stand_on_enter = true;
    };
    // The earlier callback is copied before the entry is overwritten, so rooms that are not cabins
    // still get their own kind, or "room" if there was none.
    auto room_kind = h.interior_kind;
    h.interior_kind = [room_kind](eng::Node* room) -> std::string {
        if (dynamic_cast<ShipInterior*>(room)) return "ship";
        return room_kind ? room_kind(room) : "room";
    };
    auto leave_room = h.exit_interior;
    h.exit_interior = [leave_room](eng::Node* room) -> eng::Task<void> {
        // The controls are let go before the earlier exit runs; that exit is then awaited for
        // cabins and other rooms alike.
        if (auto* cabin = dynamic_cast<ShipInterior*>(room)) cabin->leave_controls();
        if (leave_room) co_await leave_room(room);
    };
    h.make_space_view = [](World& world, bool nav) -> std::unique_ptr<eng::Node> {
        auto view = std::make_unique<SpaceView>();
        view->world = &world;
        view->nav_mode = nav;
        return view;
    };
    h.is_space_view = [](eng::Node* node) { return dynamic_cast<SpaceView*>(node) != nullptr; };
    Ambience::in_ship_cabin = [] { return dynamic_cast<ShipInterior*>(Interior::current) != nullptr; };
}

}  // namespace tv
