#pragma once
#include <string>

namespace assetgen {

// The "fantasy" pack: FBX models under assets/nature/ with their PNG skins beside them.
bool generate_fantasy_pack(const std::string& root);
// The "mega" pack: glTF models under assets/nature_mega/, each with its texture inside.
bool generate_mega_pack(const std::string& root);

}  // namespace assetgen
