/*
 * Converts colours between hex text, hue-saturation-value and float components, and mixes them.
 * Text is read into and written from bytes of 0 to 255, while the mixing functions work on plain
 * floats and do not clamp their results or amounts.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void put_byte(std::string& out, float component) {
    static const char digits[] = "0123456789abcdef";
    // NaN is replaced first because clamp would let it through to the rounding. A component of 0.5
    // becomes 127.5, rounds to 128 and is written as "80".
    float c = std::isnan(component) ? 0.0f : std::clamp(component, 0.0f, 1.0f);
    int byte = static_cast<int>(std::lround(c * 255.0f));
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

}  // namespace

bool Color::parse_hex(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha starts at 1 for the six-digit form. Digits collect here so that out stays untouched
    // when a later one is bad.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

Color Color::hex(std::string_view text) {
    Color c;
    if (!parse_hex(text, c)) {
        log_warning("Color: \"" + std::string(text) + "\" is not a #rrggbb colour");
        return Color{};
    }
    return c;
}

std::string Color::to_hex(bool with_alpha) const {
    std::string out = "#";
    put_byte(out, r);
    put_byte(out, g);
    put_byte(out, b);
    if (with_alpha) put_byte(out, a);
    return out;
}

Color Color::from_hsv(float h, float s, float v, float a) {
    // Keeps the fraction of the hue, so -0.25 becomes 0.75 and 1 becomes 0.
    h = std::isfinite(h) ? h - std::floor(h) : 0.0f;
    float sector = h * 6.0f;
    // A tiny negative hue can round up to exactly 1 above, giving sector 6; the remainder brings
    // it back to 0.
    int i = static_cast<int>(sector) % 6;
    float f = sector - std::floor(sector);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, t, a};
        case 3: return {p, q, v, a};
        case 4: return {t, p, v, a};
        default: return {v, p, q, a};
    }
}

float Color::h() const {
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float delta = mx - mn;
    // Greys have no hue; returning here also avoids a division by zero.
    if (delta <= 0.0f) return 0.0f;
    float hue;
    if (mx == r) hue = (g - b) / delta;
    else if (mx == g) hue = 2.0f + (b - r) / delta;
    else hue = 4.0f + (r - g) / delta;
    hue /= 6.0f;
    // Hues between magenta and red come out negative: (1, 0, 1) gives -1/6, which wraps to 5/6.
    return hue < 0.0f ? hue + 1.0f : hue;
}

float Color::s() const {
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    return mx > 0.0f ? (mx - mn) / mx : 0.0f;
}

float Color::v() const { return std::max({r, g, b}); }

Color Color::lightened(float amount) const {
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
}

Color Color::darkened(float amount) const { return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a}; }

Color Color::blend(const Color& over) const {
    float rest = 1.0f - over.a;
    float out_a = a * rest + over.a;
    if (out_a <= 0.0f) return {0, 0, 0, 0};
    // Components are not premultiplied, so each is weighted by its alpha and divided by the
    // resulting one. White at alpha 0.5 over black at 0.5 gives alpha 0.75 and components of 0.5 /
    // 0.75, about 0.67.
    auto mix = [&](float under, float top) { return (under * a * rest + top * over.a) / out_a; };
    return {mix(r, over.r), mix(g, over.g), mix(b, over.b), out_a};
}

Color Color::lerp(const Color& to, float t) const {
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
}

}  // namespace eng
