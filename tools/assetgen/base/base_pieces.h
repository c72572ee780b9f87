#pragma once
#include <string>

namespace assetgen {

// The modular base pieces: glb models under assets/base/ (slabs, corridors, rooms, doors with
// their "open" and "close" clips, furniture), painted with vertex colours.
bool generate_base_pieces(const std::string& root);

}  // namespace assetgen
