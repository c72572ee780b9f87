#pragma once
// The ship area's start-up: the parked ship as the planet scene's packaged ship scene, and the
// ship's entries of the upward hooks (boarding the cabin, standing at the cockpit, the cabin's
// kind and way out, the ambience's cabin question, the travel screen).
namespace tv {

void register_ship_scenes();
// After the rooms' hooks, whose entries for the kind of a room and its way out it extends.
void link_ship_hooks();

}  // namespace tv
