#pragma once
// Values that come from the web service or from cache files may be of any type and size: these
// readers turn numbers into integers only when they are finite, whole and within range, and read
// cache files without trusting them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace tv {

// The id range the game keeps (ids travel as `int` to other services).
constexpr int64_t ID_MIN = -2147483647LL - 1;
constexpr int64_t ID_MAX = 2147483647LL;

// v as a whole number within [lo, hi]; nothing for another type, a fraction, a non-finite or
// out-of-range value.
std::optional<int64_t> whole_number(const eng::Variant& v, int64_t lo = ID_MIN, int64_t hi = ID_MAX);
// d[key] the same way; nothing when d is not a dictionary or lacks the key.
std::optional<int64_t> whole_member(const eng::Variant& d, std::string_view key, int64_t lo = ID_MIN,
                                    int64_t hi = ID_MAX);
// d[key] as a finite number; nothing otherwise.
std::optional<double> finite_member(const eng::Variant& d, std::string_view key);

// The "current_planet_id" of a reply's data when it is not null; nothing for null or missing, and
// nothing, with a warning, for a value that is no planet id.
std::optional<int64_t> current_planet_of(const eng::Variant& data);

// Reads a cache file of the user data directory into out. A file longer than MAX_CACHE_FILE_BYTES
// or that does not parse as a JSON object is reported as `label` damaged and kept aside as
// "<file>.damaged"; its owner then rebuilds it.
constexpr int64_t MAX_CACHE_FILE_BYTES = 32 * 1024 * 1024;
enum class CacheRead { Missing, Damaged, Loaded };
CacheRead read_cache_file(const std::string& rel_path, const std::string& label, eng::Variant& out);

// The reply's "data" when it is a dictionary, else an empty one.
const eng::Variant& reply_data(const eng::Variant& reply);

}  // namespace tv
