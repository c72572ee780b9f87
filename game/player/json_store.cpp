#include "game/player/json_store.h"

#include "engine/core/fs.h"
#include "engine/core/log.h"

namespace tv {

StoreRead read_store(const std::string& name, eng::Variant& out) {
    const std::string path = eng::fs::user_path(name);
    std::string text;
    if (!eng::fs::exists(path)) return StoreRead::Missing;
    if (eng::fs::read_text(path, text)) {
        out = eng::parse_json(text);
        if (out.is_object()) return StoreRead::Good;
    }
    out = eng::Variant::object();
    const std::string kept = path + ".damaged";
    bool copied = eng::fs::copy_file(path, kept);
    eng::log_warning(name + " est illisible : ignoré" + (copied ? ", copie gardée dans " + kept : ""));
    return StoreRead::Damaged;
}

bool write_store(const std::string& name, const eng::Variant& value) {
    return eng::fs::write_atomic(eng::fs::user_path(name), eng::to_json(value));
}

}  // namespace tv
