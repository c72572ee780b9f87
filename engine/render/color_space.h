#pragma once
// sRGB encoding (as colours are written) to linear light (as the renderer computes) and back.
#include "engine/math/math.h"

namespace eng {

float srgb_to_linear(float c);
float linear_to_srgb(float c);
Vec3 srgb_to_linear(const Vec3& c);
Vec3 linear_to_srgb(const Vec3& c);

}  // namespace eng
