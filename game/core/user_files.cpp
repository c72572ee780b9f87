/*
 * Reads user files under a size limit and sorts the outcome into Missing, Good or Damaged.
 * read_user_json adds parsing and the caller's check to read_user_text, and holds_shape tests the
 * keys of a parsed dictionary. keep_damaged puts a copy of a rejected file beside it, under the
 * name damaged_copy_name gives.
 */
#include "game/core/user_files.h"

#include <cerrno>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/core/game_manager.h"

namespace tv {

UserFileRead read_user_text(const std::string& path, int64_t max_bytes, std::string& text) {
    if (!eng::fs::exists(path)) return UserFileRead::Missing;
    if (eng::fs::read_text(path, text, max_bytes)) return UserFileRead::Good;
    // errno is tested first, before another call can overwrite what the failed read left.
    if (errno == EFBIG) eng::log_warning(path + " dépasse la taille permise (" + std::to_string(max_bytes) + " octets)");
    text.clear();
    return UserFileRead::Damaged;
}

UserFileRead read_user_json(const std::string& path, int64_t max_bytes, eng::Variant& out,
                            bool (*good)(const eng::Variant&)) {
    std::string text;
    UserFileRead read = read_user_text(path, max_bytes, text);
    if (read != UserFileRead::Good) return read;
    out = eng::parse_json(text);
    if (good(out)) return UserFileRead::Good;
    // A refused value is cleared, while a failed read returns earlier and leaves out untouched.
    out = eng::Variant();
    return UserFileRead::Damaged;
}

static bool holds(const eng::Variant& v, Holds kind) {
    switch (kind) {
        case Holds::Dict: return v.is_object();
        case Holds::List: return v.is_array();
        case Holds::Text: return v.is_string();
        case Holds::Number: return v.is_number();
        case Holds::Flag: return v.is_boolean();
    }
    return false;
}

bool holds_shape(const eng::Variant& value, std::initializer_list<KeyShape> shape) {
    if (!value.is_object()) return false;
    for (const KeyShape& k : shape) {
        auto it = value.find(k.key);
        // An absent key fails only when required; unlisted keys are ignored.
        if (it == value.end() ? k.required : !holds(*it, k.holds)) return false;
    }
    return true;
}

std::string damaged_copy_name(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept; "a/b.json" gives
    // "b.json.damaged".
    return path.substr(path.find_last_of('/') + 1) + ".damaged";
}

// An empty result makes save_game stop before its rename replaces the damaged file.
std::string keep_damaged(const std::string& path, const std::string& told, const std::string& logged) {
    const std::string kept = path + ".damaged";
    const bool copied = eng::fs::copy_file(path, kept);
    eng::log_warning((logged.empty() ? path + " est endommagé : ignoré" : logged) +
                     (copied ? " (copie gardée dans " + kept + ")" : " (aucune copie n'a pu être gardée)"));
    if (!told.empty())
        if (auto* gm = GameManager::get()) gm->toast_held(eng::format(told, damaged_copy_name(path)), "warning");
    return copied ? kept : "";
}

}  // namespace tv
