#pragma once
// The small JSON files of the player's services (look, characters): read whole, written whole
// through a temporary file and a rename. A file that exists but is longer than MAX_BYTES, does not
// parse or does not hold its owner's shape is damaged: it is copied aside to "<name>.damaged"
// before anything can replace it and the player is told once, so a damaged file is never lost to
// the first write of an empty state.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace tv {

enum class StoreRead { Missing, Good, Damaged };

struct StoreFile {
    static constexpr int64_t MAX_BYTES = 4 * 1024 * 1024;
    bool (*holds_shape)(const eng::Variant&);  // whether a parsed file is one of ours
    std::string told;                          // the toast of a damaged file
};

// Reads the user file `name` into `out` (an object when Good).
StoreRead read_store(const std::string& name, const StoreFile& file, eng::Variant& out);
// Writes the user file `name` atomically; false (and the old file kept) on failure.
bool write_store(const std::string& name, const eng::Variant& value);

}  // namespace tv
