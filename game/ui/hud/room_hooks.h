#pragma once
// The HUD's calls to the walk-in rooms, and the rooms' calls back to the HUD, as entries of the
// upward hooks table; filled once at start-up (and by tests that drive the planet scene with its HUD).
namespace tv {

void link_room_hooks();

}  // namespace tv
