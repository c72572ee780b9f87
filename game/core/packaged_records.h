#pragma once
// The packaged content is one JSON record per file; a folder is read in file-name order.
#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace tv {

// Every JSON object of a packaged folder, in file-name order; a file that does not read as an
// object is left out with a warning.
std::vector<eng::Variant> read_packaged_records(const std::string& folder);

}  // namespace tv
