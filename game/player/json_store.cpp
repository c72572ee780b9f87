/*
 * Turns the outcome of the shared user-file reader into a store's three results, and writes values
 * back as JSON.
 */
#include "game/player/json_store.h"

#include "engine/core/fs.h"
#include "game/core/user_files.h"

namespace tv {

StoreRead read_store(const std::string& name, const StoreFile& file, eng::Variant& out) {
    const std::string path = eng::fs::user_path(name);
    switch (read_user_json(path, StoreFile::MAX_BYTES, out, file.holds_shape)) {
        case UserFileRead::Missing: return StoreRead::Missing;
        case UserFileRead::Good: return StoreRead::Good;
        case UserFileRead::Damaged: break;
    }
    // Drops whatever the failed read left, so a caller that carries on after Damaged holds an
    // empty object.
    out = eng::Variant::object();
    keep_damaged(path, file.told);
    return StoreRead::Damaged;
}

bool write_store(const std::string& name, const eng::Variant& value) {
    return eng::fs::write_atomic(eng::fs::user_path(name), eng::to_json(value));
}

}  // namespace tv
