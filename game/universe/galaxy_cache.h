#pragma once
// GalaxyCache: the part of the galaxy the web service has sent. Star systems by galaxy key, the
// sectors already received and the jump rules; answers which systems lie within a jump of a
// point and how long a jump takes. Owned by UniverseManager, saved to its own file.
#include <string>

#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace tv {

class GalaxyCache {
public:
    // Edge of a cubic galaxy sector, light-years.
    static constexpr double SECTOR = 100.0;
    static inline const std::string DEFAULT_PATH = "galaxy_cache.json";
    static inline const std::string TEST_PATH = "test_galaxy_cache.json";

    static eng::Variant default_rules();

    // Merges a galaxy sectors reply; the number of systems taken.
    int ingest(const eng::Variant& data);
    bool has_sector(int sx, int sy, int sz) const;
    // Systems with 0.5 < distance <= max_ly, exclude_key left out, nearest first, at most limit:
    // each {"system": record, "distance": light-years}.
    eng::Variant nearby(const eng::Vec3& position, double max_ly, const std::string& exclude_key = "",
                        int limit = 12) const;
    // Whole seconds of a jump of that length; -1 beyond the longest jump (or for a distance that
    // is not a finite number).
    int jump_seconds(double distance) const;

    // Floor of each coordinate over SECTOR; coordinates beyond the int range (or not finite)
    // are clamped to it, NaN counting as 0.
    static eng::IVec3 sector_of(const eng::Vec3& position);
    static std::string sector_key(int sx, int sy, int sz);
    // ("x", "y", "z") of a system record, 0 for a missing or unusable coordinate.
    static eng::Vec3 pos_of(const eng::Variant& record);

    // A file that does not parse as an object is reported, left out and rewritten empty.
    void load_file();
    void save_file() const;

    std::string path = DEFAULT_PATH;
    eng::Variant systems = eng::Variant::object();
    eng::Variant rules = default_rules();

private:
    friend struct AccessKey;

    double _rule(const char* key) const;
    // The "rules" of data replace the rules whole when they are a dictionary.
    void take_rules(const eng::Variant& data);

    eng::Variant _sectors = eng::Variant::object();
};

}  // namespace tv
