#pragma once
// What the services below the ship ask of the space flight: the ambience plays the space track
// while a flight lives, and the HUD is in its ship mode. Filled once at start-up.
namespace tv {

void link_flight_hooks();

}  // namespace tv
