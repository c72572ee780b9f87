#pragma once
// ContentSync: the cache of the service's item and recipe catalogues ("content_cache.json"):
// {"versions": {"items": code -> version, "recipes": code -> version}, "items": [...], "recipes": [...]}.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace tv {

class ContentSync {
public:
    ContentSync() = delete;

    static inline const std::string REAL_PATH = "content_cache.json";
    static inline const std::string TEST_PATH = "content_cache_test.json";
    static constexpr int64_t MAX_CACHE_BYTES = 16 * 1024 * 1024;  // a longer file counts as damaged
    // The cache file's name in the user data directory; decided on first use from the user options
    // (the test name under --tv-test), and assignable.
    static std::string cache_path;

    static eng::Variant read_cache();
    static bool write_cache(const eng::Variant& versions, const eng::Variant& items, const eng::Variant& recipes);
    // Whether the item and recipe version maps of a content manifest differ from the cache's.
    static bool needs_update(const eng::Variant& remote, const eng::Variant& cache);

private:
    static const std::string& _path();
};

// A version number as a whole number: integers and reals alike, `def` for anything else.
int64_t whole_version(const eng::Variant& v, int64_t def = -1);

}  // namespace tv
