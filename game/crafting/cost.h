#pragma once
// A cost map (item -> quantity, in its written order): what a recipe takes and what a building
// costs. It sits below the item, recipe and building records so that each of them can use it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/variant.h"

namespace tv {

using Cost = std::vector<std::pair<std::string, int64_t>>;

// {"item": quantity, ...}; non-numeric quantities read as 0.
Cost cost_from_variant(const eng::Variant& v);
eng::Variant cost_to_variant(const Cost& cost);
int64_t cost_amount(const Cost& cost, const std::string& id);  // 0 when absent

}  // namespace tv
