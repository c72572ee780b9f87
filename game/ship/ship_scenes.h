#pragma once
// The ship area's start-up: the parked ship as the planet scene's packaged ship scene.
namespace tv {

void register_ship_scenes();

}  // namespace tv
