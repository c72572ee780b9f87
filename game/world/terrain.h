#pragma once
// The terrain's biomes, by biome index: 0 "forest", 1 "glass", 2 "brine".
#include <array>
#include <string_view>

namespace tv {

class Terrain {
public:
    static constexpr std::array<std::string_view, 3> BIOME_CODES{"BIO-0002", "BIO-0001", "BIO-0003"};
};

}  // namespace tv
