/*
 * Supplies the plain values that interface code passes around: a colour of four floats and a
 * rectangle stored as position and size. The colour type comes from the math library if its header
 * is found, otherwise from the subset defined here. The rectangle's methods return new values and
 * leave the original alone.
 */
#pragma once
// Small value types of the interface: rectangles in canvas pixels, and the colour type.
#include <algorithm>

#include "engine/math/math.h"

#if __has_include("engine/math/color.h")
#include "engine/math/color.h"
#else
// Until the shared colour type lands, a compatible subset of it.
#include <string_view>
namespace eng {
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    // "#4aa8ff" gives 74/255, 168/255 and 1.0. A character that is not a hex digit counts as 0,
    // and without a fourth pair alpha is 1.
    static Color hex(std::string_view s) {
        auto nib = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return 0;
        };
        if (!s.empty() && s[0] == '#') s.remove_prefix(1);
        auto byte = [&](size_t i) { return i + 1 < s.size() ? (nib(s[i]) * 16 + nib(s[i + 1])) / 255.0f : 1.0f; };
        return {byte(0), byte(2), byte(4), s.size() >= 8 ? byte(6) : 1.0f};
    }
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    Color lerp(const Color& to, float t) const {
        return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
    }
    Color lightened(float t) const { return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a}; }
    Color darkened(float t) const { return {r * (1 - t), g * (1 - t), b * (1 - t), a}; }
};
}  // namespace eng
#endif

namespace eng {

// Multiplies alpha too, so opaque white leaves the other colour unchanged.
inline Color color_mul(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
inline bool same_color(const Color& x, const Color& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
inline bool color_visible(const Color& c) { return c.a > 0.0f; }

struct Rect2 {
    Vec2 position{0.0f};
    Vec2 size{0.0f};

    Rect2() = default;
    Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    Vec2 end() const { return position + size; }
    Vec2 center() const { return position + size * 0.5f; }
    // The right and bottom edges are excluded, so a point on the border of two adjoining
    // rectangles belongs to just one.
    bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    bool has_area() const { return size.x > 0 && size.y > 0; }
    bool encloses(const Rect2& o) const {
        return o.position.x >= position.x && o.position.y >= position.y && o.end().x <= end().x && o.end().y <= end().y;
    }
    // A negative amount shrinks, and may push the size below zero: width 10 grown by -6 is -2,
    // which has_area rejects.
    Rect2 grown(float by) const { return {position - Vec2(by), size + Vec2(2 * by)}; }
    Rect2 intersection(const Rect2& o) const {
        Vec2 a = glm::max(position, o.position);
        Vec2 b = glm::min(end(), o.end());
        // Rectangles that lie apart give a size of 0 on the separated axis, never a negative one.
        return {a, glm::max(b - a, Vec2(0.0f))};
    }
    // The smallest rectangle holding both.
    Rect2 merge(const Rect2& o) const {
        // An empty rectangle still counts by its position, so merging with a default one stretches
        // the result to the origin.
        Vec2 a = glm::min(position, o.position);
        return {a, glm::max(end(), o.end()) - a};
    }
    bool intersects(const Rect2& o) const {
        // Strict comparisons: rectangles that merely share an edge do not intersect.
        return position.x < o.end().x && o.position.x < end().x && position.y < o.end().y && o.position.y < end().y;
    }
    bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
};

}  // namespace eng
