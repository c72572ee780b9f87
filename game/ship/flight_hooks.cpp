#include "game/ship/flight_hooks.h"

#include "game/audio/ambience.h"
#include "game/core/upward_hooks.h"
#include "game/ship/flight.h"

namespace tv {

void link_flight_hooks() {
    Ambience::flight_active = [] { return Flight::current != nullptr; };
    UpwardHooks::get().ship_mode = [] { return Flight::current != nullptr; };
}

}  // namespace tv
