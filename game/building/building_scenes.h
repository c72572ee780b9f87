#pragma once

namespace tv {

// Registers the building scenes ("scenes/buildings/base_piece", "scenes/buildings/laboratory")
// and connects the content audit's scene lookup to the registry of packaged scenes.
void register_building_scenes();

}  // namespace tv
