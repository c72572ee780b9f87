#pragma once
// The small JSON files of the player's services (look, characters): read whole, written whole
// through a temporary file and a rename. A file that exists but does not hold a JSON object is
// reported once and copied aside to "<name>.damaged" before anything can replace it, so a damaged
// file is never lost to the first write of an empty state.
#include <string>

#include "engine/core/variant.h"

namespace tv {

enum class StoreRead { Missing, Good, Damaged };

// Reads the user file `name` into `out` (an object when Good).
StoreRead read_store(const std::string& name, eng::Variant& out);
// Writes the user file `name` atomically; false (and the old file kept) on failure.
bool write_store(const std::string& name, const eng::Variant& value);

}  // namespace tv
