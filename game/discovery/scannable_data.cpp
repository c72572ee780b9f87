/*
 * Turns loosely typed records into ScannableData or BiomeData objects and looks up values by
 * rarity. from_variant picks the type, then read_fields fills the common part and
 * read_biome_fields adds the colours.
 */
#include "game/discovery/scannable_data.h"

#include <cmath>

namespace tv {

std::string rarity_color(std::string_view key) {
    for (const auto& e : RARITY_COLORS)
        if (e.key == key) return std::string(e.name);
    return "";
}

double ScannableData::scan_time() const {
    for (const auto& e : RARITY_SCAN_TIME)
        if (e.key == rarity) return e.seconds;
    // A rarity missing from the table still gets a usable scan time.
    return 2.0;
}

void ScannableData::read_fields(const eng::Variant& v) {
    code = eng::get_string(v, "code");
    display_name = eng::get_string(v, "display_name");
    category = eng::get_string(v, "category");
    rarity = eng::get_string(v, "rarity", "common");
    description = eng::get_string(v, "description");
    const eng::Variant& props = eng::get_dict(v, "properties");
    // Pairs are appended, so this expects a fresh record; reading into a used one would keep its
    // old properties.
    if (props.is_object())
        for (auto it = props.begin(); it != props.end(); ++it)
            properties.emplace_back(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    asset_ref = eng::get_string(v, "asset_ref");
    yield_item = eng::get_string(v, "yield_item");
    yield_amount = eng::get_int(v, "yield_amount", 0);
}

static bool read_rgb(const eng::Variant& v, std::string_view key, Rgb& out) {
    const eng::Variant& list = eng::get_list(v, key);
    if (!list.is_array() || list.size() != 3) return false;
    // Collected here first, so a list such as [0.2, "x", 0.4] leaves the target untouched instead
    // of half written.
    float c[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!list[i].is_number()) return false;
        double x = list[i].get<double>();
        if (!std::isfinite(x)) return false;
        c[i] = float(x);
    }
    out = {c[0], c[1], c[2]};
    return true;
}

// The results of read_rgb are ignored on purpose: a missing or malformed colour keeps the value
// the member already has.
void BiomeData::read_biome_fields(const eng::Variant& v) {
    read_rgb(v, "ground_color", ground_color);
    read_rgb(v, "accent_color", accent_color);
    read_rgb(v, "grass_color", grass_color);
}

std::shared_ptr<ScannableData> ScannableData::from_variant(const eng::Variant& v) {
    if (!v.is_object()) return nullptr;
    // Either sign is enough, so a record with a ground colour becomes a biome whatever its
    // category says.
    if (eng::get_string(v, "category") == "biomes" || v.contains("ground_color")) {
        auto biome = std::make_shared<BiomeData>();
        biome->read_fields(v);
        biome->read_biome_fields(v);
        return biome;
    }
    auto record = std::make_shared<ScannableData>();
    record->read_fields(v);
    return record;
}

}  // namespace tv
