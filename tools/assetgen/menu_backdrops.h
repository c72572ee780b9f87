#pragma once
// The main menu's backdrops: two planetscapes (landscape and portrait) painted from noise.
#include <string>

namespace assetgen {

bool generate_menu_backdrops(const std::string& root);

}  // namespace assetgen
