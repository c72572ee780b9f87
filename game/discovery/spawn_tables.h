#pragma once
// Where things are found on a planet: the spawn tables the chunk content draws from, the regrowth
// delay of each rarity and the codes of the three biomes in biome-index order. The chunk content
// and the terrain place things by them; the codex tells the player where to look by the same rows.
#include <array>
#include <string_view>

namespace tv::spawn {

struct ResourceRow {
    std::string_view code;
    int biome;  // -1: any biome
    double weight;
    std::string_view rarity;
};
struct LootRow {
    std::string_view code;
    double weight;
    std::string_view rarity;
};
struct CreatureRow {
    std::string_view code;
    int biome;
    std::string_view rarity;
};
struct StarterRow {
    std::string_view code;
    double x, z;
};
struct RespawnRow {
    std::string_view rarity;
    double seconds;
};

inline constexpr std::array<ResourceRow, 6> RESOURCES{{
    {"FLO-0001", 0, 5.0, "common"},
    {"FLO-0002", 1, 5.0, "uncommon"},
    {"MIN-0001", -1, 4.0, "uncommon"},
    {"MIN-0002", 2, 3.0, "rare"},
    {"FLO-0003", 0, 1.5, "rare"},
    {"MIN-0003", 1, 0.8, "epic"},
}};
inline constexpr std::array<LootRow, 3> LOOT{{
    {"MAT-0001", 5.0, "uncommon"},
    {"REC-0901", 5.0, "common"},
    {"TEC-0001", 1.0, "rare"},
}};
inline constexpr std::array<CreatureRow, 3> CREATURES{{
    {"FAU-0002", 0, "rare"},
    {"FAU-0001", 1, "common"},
    {"FAU-0003", 2, "epic"},
}};
inline constexpr std::array<StarterRow, 6> STARTERS{{
    {"FLO-0001", 5, 6},
    {"FLO-0001", -6, 8},
    {"MIN-0001", 7, -5},
    {"FAU-0002", -14, -10},
    {"STR-0001", 12, -58},
    {"ANO-0001", -24, 46},
}};
inline constexpr std::array<RespawnRow, 5> RESPAWN{{
    {"common", 150}, {"uncommon", 300}, {"rare", 600}, {"epic", 1200}, {"legendary", 1800},
}};

// Regrowth delay of a rarity; 300 s for a rarity outside the table.
constexpr double respawn_seconds(std::string_view rarity) {
    for (const auto& r : RESPAWN)
        if (r.rarity == rarity) return r.seconds;
    return 300.0;
}

// Biome index (0 forest, 1 glass, 2 brine) -> the biome's codex code.
inline constexpr std::array<std::string_view, 3> BIOME_CODES{"BIO-0002", "BIO-0001", "BIO-0003"};

}  // namespace tv::spawn
