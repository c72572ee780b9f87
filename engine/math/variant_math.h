#pragma once
// Vectors stored in Variants as [x, y, z] lists.
#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace eng {

Variant vec3_to_variant(const Vec3& v);
// True and out set when v is a list of exactly three finite numbers (that fit a float); else out is kept.
bool variant_to_vec3(const Variant& v, Vec3& out);

}  // namespace eng
