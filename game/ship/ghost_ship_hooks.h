#pragma once
// What a shared world's session asks of the ship folder: the local parked ship's record and the
// ghost ships that stand for the other players' ships.
namespace tv {

// Fills the session's ship hooks of the upward table.
void link_ghost_ship_hooks();

}  // namespace tv
