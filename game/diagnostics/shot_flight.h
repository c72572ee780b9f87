#pragma once
// The flight capture's staging: from a cabin the player stands in, the engines, the take-off, the
// ship put 3.4 departure radii out with the planet in the front window and the flight display on
// the glass, and the walker a step behind the console.
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace tv {

class ShipInterior;

eng::Task<void> stage_flight_shot(eng::Ref<ShipInterior> cabin);

}  // namespace tv
