#pragma once
// Colours: linear float components, alpha 1 unless given. Arithmetic works on all four components.
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace eng {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    // "#rrggbb" or "#rrggbbaa" (the "#" may be left out, either case); anything else gives
    // opaque black and a warning.
    static Color hex(std::string_view text);
    // The same parse, refusing malformed text instead.
    static bool parse_hex(std::string_view text, Color& out);
    // "#rrggbb" in lower case, components clamped to [0, 1]; "#rrggbbaa" with alpha.
    std::string to_hex(bool with_alpha = false) const;

    // Hue, saturation and value in [0, 1]; a hue outside wraps around.
    static Color from_hsv(float h, float s, float v, float a = 1);
    float h() const;
    float s() const;
    float v() const;

    // Moved towards white (or black) by amount, alpha kept.
    Color lightened(float amount) const;
    Color darkened(float amount) const;
    // `over` laid on top of this colour by its alpha (the "over" operator).
    Color blend(const Color& over) const;
    Color lerp(const Color& to, float t) const;
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    Vec4 to_vec4() const { return {r, g, b, a}; }
    static Color from_vec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    bool operator==(const Color& o) const = default;
};

}  // namespace eng
