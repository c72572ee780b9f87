#pragma once
// Static description of everything the scanner can identify, and the codex vocabulary shared by
// every screen and service: the twelve category keys and the five rarities.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/rgb.h"

namespace tv {

struct KeyName {
    std::string_view key;
    std::string_view name;
};

// Codex tab order.
inline constexpr std::array<KeyName, 12> CATEGORY_NAMES{{
    {"fauna", "Faune"},
    {"flora", "Flore"},
    {"minerals", "Minéraux"},
    {"materials", "Matériaux"},
    {"resources", "Ressources"},
    {"equipment", "Équipement"},
    {"technologies", "Technologies"},
    {"buildings", "Constructions"},
    {"biomes", "Biomes"},
    {"anomalies", "Anomalies"},
    {"structures", "Structures"},
    {"recipes", "Recettes"},
}};

inline constexpr std::array<KeyName, 5> RARITY_NAMES{{
    {"common", "Commun"},
    {"uncommon", "Peu commun"},
    {"rare", "Rare"},
    {"epic", "Épique"},
    {"legendary", "Légendaire"},
}};

// RGB hex without '#'.
inline constexpr std::array<KeyName, 5> RARITY_COLORS{{
    {"common", "9fb3c8"},
    {"uncommon", "34d3a6"},
    {"rare", "2dd4e0"},
    {"epic", "b28cff"},
    {"legendary", "ffc857"},
}};

struct RarityTime {
    std::string_view key;
    double seconds;
};
inline constexpr std::array<RarityTime, 5> RARITY_SCAN_TIME{{
    {"common", 1.2}, {"uncommon", 2.0}, {"rare", 3.0}, {"epic", 4.0}, {"legendary", 5.5},
}};

// Display name of a key; the key itself when the table does not hold it.
template <size_t N>
std::string name_in(const std::array<KeyName, N>& table, std::string_view key) {
    for (const auto& e : table)
        if (e.key == key) return std::string(e.name);
    return std::string(key);
}
template <size_t N>
bool has_key(const std::array<KeyName, N>& table, std::string_view key) {
    for (const auto& e : table)
        if (e.key == key) return true;
    return false;
}
inline std::string category_name(std::string_view key) { return name_in(CATEGORY_NAMES, key); }
inline std::string rarity_name(std::string_view key) { return name_in(RARITY_NAMES, key); }
inline bool is_category(std::string_view key) { return has_key(CATEGORY_NAMES, key); }
// "" for a rarity outside the table (callers pick their own default colour).
std::string rarity_color(std::string_view key);

using Properties = std::vector<std::pair<std::string, std::string>>;

class ScannableData {
public:
    virtual ~ScannableData() = default;

    std::string code;
    std::string display_name;
    std::string category;
    std::string rarity = "common";
    std::string description;
    Properties properties;
    std::string asset_ref;
    std::string yield_item;
    int64_t yield_amount = 0;

    double scan_time() const;
    bool can_be_harvested() const { return !yield_item.empty() && yield_amount > 0; }

    // A record from its packaged JSON form; a record of a biome when it has a ground colour.
    static std::shared_ptr<ScannableData> from_variant(const eng::Variant& v);

protected:
    void read_fields(const eng::Variant& v);
};

class BiomeData : public ScannableData {
public:
    Rgb ground_color{0.1f, 0.15f, 0.2f};
    Rgb accent_color{0.2f, 0.8f, 0.9f};
    Rgb grass_color{0.1f, 0.4f, 0.4f};

    void read_biome_fields(const eng::Variant& v);
};

}  // namespace tv
