/*
 * Applies the piecewise sRGB curve to each channel: a straight segment near black, a power above
 * it.
 */
#include "engine/render/color_space.h"

#include <cmath>

namespace eng {

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float linear_to_srgb(float c) {
    // Negative light becomes 0, but values above 1 are not clamped.
    if (c <= 0) return 0;
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
Vec3 srgb_to_linear(const Vec3& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }
Vec3 linear_to_srgb(const Vec3& c) { return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b)}; }

}  // namespace eng
