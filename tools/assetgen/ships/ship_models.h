#pragma once
#include <string>

namespace assetgen {

// The 35 ship models "assets/ships/ship_<n>.glb" (nose towards +z, lowest point at y 0, identity
// root), each from its own seed, and a thumbnail "assets/ships/thumbs/<n>.png" of each drawn in
// software.
bool generate_ship_models(const std::string& root);

}  // namespace assetgen
