/*
 * Keeps a copy of the service's catalogues on disk and decides whether a manifest makes that copy
 * stale. read_cache gives an empty object for a file it cannot use, and needs_update then finds no
 * held versions. _path settles the file name once, and reading and writing share it.
 */
#include "game/networking/content_sync.h"

#include <cmath>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/core/game_manager.h"
#include "game/core/user_files.h"

namespace tv {

std::string ContentSync::cache_path;

// Reals are rounded, so 3.0 gives 3. The 9.0e15 bound stays under 2^53, up to which a double holds
// whole numbers exactly; NaN and infinities give `def`.
int64_t whole_version(const eng::Variant& v, int64_t def) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9.0e15) return int64_t(std::llround(d));
    }
    return def;
}

const std::string& ContentSync::_path() {
    if (cache_path.empty()) {
        auto* gm = GameManager::get();
        cache_path = gm && gm->has_user_arg("--tv-test") ? TEST_PATH : REAL_PATH;
    }
    return cache_path;
}

eng::Variant ContentSync::read_cache() {
    const std::string path = eng::fs::user_path(_path());
    eng::Variant cache;
    UserFileRead read = read_user_json(path, MAX_CACHE_BYTES, cache, [](const eng::Variant& v) {
        return holds_shape(v, {{"items", Holds::List}, {"recipes", Holds::List}});
    });
    if (read == UserFileRead::Damaged) keep_damaged(path, "");
    if (read != UserFileRead::Good || !cache.contains("items") || !cache.contains("recipes")) return eng::Variant::object();
    return cache;
}

bool ContentSync::write_cache(const eng::Variant& versions, const eng::Variant& items, const eng::Variant& recipes) {
    eng::Variant cache = {{"versions", versions}, {"items", items}, {"recipes", recipes}};
    if (eng::fs::write_atomic(eng::fs::user_path(_path()), eng::to_json(cache))) return true;
    eng::log_warning("Cache du contenu impossible à écrire : " + _path());
    return false;
}

bool ContentSync::needs_update(const eng::Variant& remote, const eng::Variant& cache) {
    const eng::Variant& versions = eng::get_dict(cache, "versions");
    for (const char* kind : {"items", "recipes"}) {
        const eng::Variant& r = eng::get_dict(remote, kind);
        const eng::Variant& c = eng::get_dict(versions, kind);
        // The loop below walks only the remote codes, so without this size check a code dropped
        // from the manifest would go unnoticed.
        if (r.size() != c.size()) return true;
        for (const auto& [code, version] : r.items()) {
            // A code the cache lacks counts as -1, which differs from a real version number.
            int64_t held = c.contains(code) ? whole_version(c[code]) : -1;
            if (held != whole_version(version)) return true;
        }
    }
    return false;
}

}  // namespace tv
