/*
 * Turns loosely typed JSON into checked values: the number readers answer with an empty optional
 * instead of a wrong number, and whole_member and current_planet_of both rest on whole_number.
 * read_cache_file sorts a file into missing, damaged or loaded, and its caller decides what
 * follows.
 */
#include "game/universe/reply_values.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/core/user_files.h"

namespace tv {

std::optional<int64_t> whole_number(const eng::Variant& v, int64_t lo, int64_t hi) {
    // Unsigned values are compared as unsigned, since one above the int64 range would turn
    // negative if cast first. With the default range 3000000000 gives nothing.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (hi < 0 || u > uint64_t(hi)) return std::nullopt;
        int64_t i = int64_t(u);
        return i >= lo ? std::optional<int64_t>(i) : std::nullopt;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        return i >= lo && i <= hi ? std::optional<int64_t>(i) : std::nullopt;
    }
    if (!v.is_number_float()) return std::nullopt;
    double x = v.get<double>();
    // Wholeness and range are checked before the cast: 5.0 gives 5, while 5.5 gives nothing.
    if (!std::isfinite(x) || x != std::floor(x) || x < double(lo) || x > double(hi)) return std::nullopt;
    return int64_t(x);
}

std::optional<int64_t> whole_member(const eng::Variant& d, std::string_view key, int64_t lo, int64_t hi) {
    if (!d.is_object()) return std::nullopt;
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    return whole_number(*it, lo, hi);
}

std::optional<double> finite_member(const eng::Variant& d, std::string_view key) {
    if (!d.is_object()) return std::nullopt;
    auto it = d.find(key);
    if (it == d.end() || !it->is_number()) return std::nullopt;
    double x = it->get<double>();
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

std::optional<int64_t> current_planet_of(const eng::Variant& data) {
    // A missing or null id is an ordinary answer and gives no warning; only a value that cannot be
    // read as an id is logged.
    if (!data.is_object() || !data.contains("current_planet_id") || data["current_planet_id"].is_null())
        return std::nullopt;
    auto id = whole_number(data["current_planet_id"]);
    if (!id) eng::log_warning("Planète courante illisible dans la réponse du service");
    return id;
}

CacheRead read_cache_file(const std::string& rel_path, const std::string& label, eng::Variant& out) {
    std::string file = eng::fs::user_path(rel_path);
    switch (read_user_json(file, MAX_CACHE_FILE_BYTES, out, [](const eng::Variant& v) { return v.is_object(); })) {
        case UserFileRead::Missing: return CacheRead::Missing;
        case UserFileRead::Good: return CacheRead::Loaded;
        case UserFileRead::Damaged: break;
    }
    // Keeping the damaged file comes before the return because both cache owners write a new file
    // to the same path as soon as they see Damaged.
    keep_damaged(file, "", eng::format("%s illisible, reconstruit : %s", label, file));
    return CacheRead::Damaged;
}

const eng::Variant& reply_data(const eng::Variant& reply) { return eng::get_dict(reply, "data"); }

}  // namespace tv
