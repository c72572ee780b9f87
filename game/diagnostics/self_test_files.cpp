/*
 * Keeps the list of reserved file names and deletes a user file only when the name asked for
 * equals one of them.
 */
#include "game/diagnostics/self_test_files.h"

#include <algorithm>

#include "engine/core/fs.h"
#include "engine/core/log.h"

namespace tv {

// The list is built on the first call, and the returned reference stays valid afterwards.
const std::vector<std::string>& SelfTestFiles::names() {
    static const std::vector<std::string> list = {
        "test_save.json",
        "test_save.json.bak",
        "test_story_save.json",
        "codex_cache_test.json",
        "session_test.cfg",
        "net_queue_test.json",
        "content_cache_test.json",
        "appearance_test.json",
        "test_characters.json",
        "test_universe_cache.json",
        "test_galaxy_cache.json",
        "test_chunk_cache.json",
        "test_story_chunk_cache.json",
        "test_galaxy_unit.json",
    };
    return list;
}

bool SelfTestFiles::is_self_test_file(const std::string& name) {
    // Exact names only: "./test_save.json", "x/../test_save.json" or an absolute path never match.
    const auto& list = names();
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool SelfTestFiles::remove(const std::string& name) {
    // The name is tested before it is joined to the user directory, so a refused one never reaches
    // the file system.
    if (!is_self_test_file(name)) {
        eng::log_warning("Auto-vérification : suppression refusée de \"" + name + "\"");
        return false;
    }
    const std::string path = eng::fs::user_path(name);
    if (!eng::fs::exists(path)) return true;
    // A false result can therefore mean a refused name or a failed deletion; only the refusal is
    // logged here.
    return eng::fs::remove_file(path);
}

}  // namespace tv
