#pragma once
// Vectors and rotations stored in Variants as lists: a vector as [x, y, z], a quaternion as
// [x, y, z, w]. Readers take only finite numbers and keep the output unchanged on a bad list.
#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace eng {

Variant vec3_to_variant(const Vec3& v);
// True and out set when v is a list of exactly three finite numbers (that fit a float); else out is kept.
bool variant_to_vec3(const Variant& v, Vec3& out);

// Double precision, for positions far from the origin.
Variant dvec3_to_variant(const DVec3& v);
bool variant_to_dvec3(const Variant& v, DVec3& out);

Variant quat_to_variant(const Quat& q);
// True and out set, normalised, when v is a list of four finite numbers of a usable length.
bool variant_to_quat(const Variant& v, Quat& out);

}  // namespace eng
