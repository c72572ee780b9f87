#include "game/ship/flight_hooks.h"

#include "game/audio/ambience.h"
#include "game/core/upward_hooks.h"
#include "game/ship/flight.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"

namespace tv {

void link_flight_hooks() {
    Ambience::flight_active = [] { return Flight::current != nullptr; };
    // Flying, or watching the ship from outside (not walking its cabin).
    UpwardHooks::get().ship_mode = [] {
        if (Flight::current) return true;
        auto* cabin = dynamic_cast<ShipInterior*>(Interior::current);
        const ShipThird* view = cabin ? cabin->third.get() : nullptr;
        return view && !view->cabin;
    };
}

}  // namespace tv
