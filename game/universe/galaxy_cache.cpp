/*
 * Merges service replies and the saved file into one map of systems and answers distance questions
 * from it. ingest files system records under their keys and marks their sectors; nearby and
 * jump_seconds then work from memory alone. Jump rules can come with either source and replace the
 * current ones whole, while _rule falls back to the defaults key by key. ingest does not save, so
 * its caller has to call save_file afterwards.
 */
#include "game/universe/galaxy_cache.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "game/universe/reply_values.h"

namespace tv {

namespace {

// Converting a double outside the int range is undefined in C++, so the value is clamped before
// the cast. NaN has its own test because clamp does not catch it.
int clamped_int(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// A sector coordinate of a reply: absent gives 0; a value that is not a whole int gives nothing.
std::optional<int64_t> sector_coordinate(const eng::Variant& sector, const char* key) {
    if (!sector.contains(key)) return 0;
    return whole_number(sector[key]);
}

}  // namespace

eng::Variant GalaxyCache::default_rules() {
    return {{"jump_max_range", 300}, {"jump_base_seconds", 60}, {"jump_seconds_per_ly", 3}, {"jump_max_seconds", 1200}};
}

void GalaxyCache::take_rules(const eng::Variant& data) {
    if (data.is_object() && data.contains("rules") && data["rules"].is_object()) rules = data["rules"];
}

double GalaxyCache::_rule(const char* key) const {
    // Rules taken from a reply may lack a key, which then gets its default number. The key must be
    // one of those in default_rules.
    return eng::get_number(rules, key, default_rules()[key].get<double>());
}

int GalaxyCache::ingest(const eng::Variant& data) {
    // Rules are taken before the sectors are checked, so a reply with rules alone still updates
    // them and returns 0.
    take_rules(data);
    if (!data.is_object() || !data.contains("sectors") || !data["sectors"].is_array()) return 0;
    int taken = 0;
    for (const eng::Variant& sector : data["sectors"]) {
        if (!sector.is_object()) continue;
        auto sx = sector_coordinate(sector, "sx"), sy = sector_coordinate(sector, "sy"),
             sz = sector_coordinate(sector, "sz");
        // A sector named by garbage is not marked as received; its systems carry their own place.
        if (sx && sy && sz) _sectors[sector_key(int(*sx), int(*sy), int(*sz))] = true;
        for (const eng::Variant& system : eng::get_list(sector, "systems")) {
            if (!system.is_object() || !system.contains("key") || !system.contains("x")) continue;
            const eng::Variant& key = system["key"];
            // A key that is not a string is filed under its JSON text: 42 becomes "42". A repeated
            // key replaces the earlier record but still counts in taken.
            std::string text = key.is_string() ? key.get<std::string>() : eng::to_json(key);
            systems[text] = system;
            ++taken;
        }
    }
    return taken;
}

bool GalaxyCache::has_sector(int sx, int sy, int sz) const { return _sectors.contains(sector_key(sx, sy, sz)); }

eng::Variant GalaxyCache::nearby(const eng::Vec3& position, double max_ly, const std::string& exclude_key,
                                 int limit) const {
    struct Found {
        const eng::Variant* system;
        double distance;
    };
    // The pointers into systems stay valid because nothing changes the map before the records are
    // copied into the list.
    std::vector<Found> found;
    for (auto it = systems.begin(); it != systems.end(); ++it) {
        if (!exclude_key.empty() && it.key() == exclude_key) continue;
        eng::Vec3 d = pos_of(*it) - position;
        double distance = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        if (distance > 0.5 && distance <= max_ly) found.push_back({&*it, distance});
    }
    // Stable, so systems at equal distance keep the order of the map.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.distance < b.distance; });
    eng::Variant list = eng::Variant::array();
    for (const Found& f : found) {
        if (int(list.size()) >= limit) break;
        list.push_back({{"system", *f.system}, {"distance", f.distance}});
    }
    return list;
}

int GalaxyCache::jump_seconds(double distance) const {
    // With the default rules 100 ly gives 60 + 100 * 3 = 360 seconds, and 301 ly gives -1.
    if (!std::isfinite(distance) || distance > _rule("jump_max_range")) return -1;
    double seconds = std::round(_rule("jump_base_seconds") + distance * _rule("jump_seconds_per_ly"));
    return clamped_int(std::min(_rule("jump_max_seconds"), seconds));
}

eng::IVec3 GalaxyCache::sector_of(const eng::Vec3& position) {
    // floor rather than a cast keeps sectors equal in size around the origin: 250 falls in sector
    // 2 and -5 in sector -1.
    return {clamped_int(std::floor(position.x / SECTOR)), clamped_int(std::floor(position.y / SECTOR)),
            clamped_int(std::floor(position.z / SECTOR))};
}

std::string GalaxyCache::sector_key(int sx, int sy, int sz) { return eng::format("%d.%d.%d", sx, sy, sz); }

eng::Vec3 GalaxyCache::pos_of(const eng::Variant& record) {
    auto coordinate = [&](const char* key) { return float(finite_member(record, key).value_or(0.0)); };
    return {coordinate("x"), coordinate("y"), coordinate("z")};
}

void GalaxyCache::load_file() {
    eng::Variant data;
    CacheRead read = read_cache_file(path, "Cache de la galaxie", data);
    // read_cache_file has already dealt with the damaged file, so the current contents can be
    // written to its path.
    if (read == CacheRead::Damaged) save_file();
    if (read != CacheRead::Loaded) return;
    systems = eng::get_dict(data, "systems");
    _sectors = eng::get_dict(data, "sectors");
    take_rules(data);
}

void GalaxyCache::save_file() const {
    eng::Variant data = {{"systems", systems}, {"sectors", _sectors}, {"rules", rules}};
    eng::fs::write_atomic(eng::fs::user_path(path), eng::to_json(data));  // a failed write is skipped
}

}  // namespace tv
