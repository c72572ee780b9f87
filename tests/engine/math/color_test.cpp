/*
 * Checks Color's conversions to and from hex text, HSV and Vec4, and its mixing arithmetic, mostly
 * against tables of known results. Colours go through expect_color_near, which allows a small
 * error per channel, while hex strings are compared exactly. Channels are floats where 1 is full
 * strength, and six-digit hex text reads as opaque. The malformed-hex test replaces the log sink
 * and has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/color.h"

namespace {

using eng::Color;

void expect_color_near(const Color& got, const Color& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.a, want.a, eps);
}

TEST(Color, HexParsesAndFormats) {
    struct Case {
        const char* text;
        Color color;
        const char* hex;
        const char* hex_alpha;
    };
    // Input may be in either case and may lack the '#'; the output is lower case with it.
    const Case cases[] = {
        {"#05080d", {5 / 255.f, 8 / 255.f, 13 / 255.f, 1}, "#05080d", "#05080dff"},
        {"#FFFFFF", {1, 1, 1, 1}, "#ffffff", "#ffffffff"},
        {"00ff0080", {0, 1, 0, 128 / 255.f}, "#00ff00", "#00ff0080"},
        {"#000000", {0, 0, 0, 1}, "#000000", "#000000ff"},
        {"#aBcDeF12", {0xab / 255.f, 0xcd / 255.f, 0xef / 255.f, 0x12 / 255.f}, "#abcdef", "#abcdef12"},
    };
    for (const auto& c : cases) {
        Color got = Color::hex(c.text);
        expect_color_near(got, c.color);
        EXPECT_EQ(got.to_hex(), c.hex) << c.text;
        EXPECT_EQ(got.to_hex(true), c.hex_alpha) << c.text;
    }
    // Out-of-range components clamp; rounding is to the nearest step.
    EXPECT_EQ((Color{1.5f, -0.2f, 0.5f, 2.0f}).to_hex(true), "#ff0080ff");
    // 0.998 * 255 = 254.49 rounds down to fe, and 0.002 * 255 = 0.51 rounds up to 01.
    EXPECT_EQ((Color{0.998f, 0.002f, 0.0f}).to_hex(), "#fe0100");
    for (int byte : {0, 1, 127, 128, 254, 255}) {
        Color c{byte / 255.f, 0, 0};
        EXPECT_EQ(Color::hex(c.to_hex()).to_hex(), c.to_hex());
        // The high four bits give the first digit and the low four the second, so 128 must read
        // "80".
        EXPECT_EQ(c.to_hex().substr(1, 2), std::string({"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]}));
    }
}

TEST(Color, MalformedHexIsRefused) {
    const char* bad[] = {"", "#", "#fff", "#ffff", "#12345", "#1234567", "#123456789", "#gg0000", "# 12345", "##123456"};
    int warnings = 0;
    // The sink counts into a local by reference, so it has to be removed before that local goes
    // out of scope.
    eng::set_log_sink([&](eng::LogLevel, std::string_view) { ++warnings; });
    for (const char* text : bad) {
        Color out{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_FALSE(Color::parse_hex(text, out)) << text;
        // A refused string leaves the output colour as it was, whereas hex() falls back to opaque
        // black.
        expect_color_near(out, {0.5f, 0.5f, 0.5f, 0.5f});
        expect_color_near(Color::hex(text), {0, 0, 0, 1});
    }
    eng::set_log_sink(nullptr);
    // Both functions refused each string, yet one warning per string is expected, so only one of
    // the two may log.
    EXPECT_EQ(warnings, int(std::size(bad)));
}

TEST(Color, HsvRoundTrips) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    // Hue is a fraction of a full turn. For 0.25, 0.5, 0.8 the largest channel is 0.8 and the
    // smallest 0.8 * (1 - 0.5) = 0.4; the hue lies midway between yellow and green, so red is 0.6.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0}},
        {1.0f / 6, 1.0f, 1.0f, {1, 1, 0}},
        {1.0f / 3, 1.0f, 1.0f, {0, 1, 0}},
        {0.5f, 1.0f, 1.0f, {0, 1, 1}},
        {2.0f / 3, 1.0f, 1.0f, {0, 0, 1}},
        {5.0f / 6, 1.0f, 1.0f, {1, 0, 1}},
        {0.25f, 0.5f, 0.8f, {0.6f, 0.8f, 0.4f}},
        {0.9f, 0.25f, 0.4f, {0.4f, 0.3f, 0.36f}},
    };
    for (const auto& c : cases) {
        Color rgb = Color::from_hsv(c.h, c.s, c.v, 0.5f);
        expect_color_near(rgb, c.rgb.with_alpha(0.5f));
        EXPECT_NEAR(rgb.h(), c.h, 1e-5f);
        EXPECT_NEAR(rgb.s(), c.s, 1e-5f);
        EXPECT_NEAR(rgb.v(), c.v, 1e-5f);
    }
    // Hue wraps in both directions: 1.25 and -0.75 are both a quarter turn.
    expect_color_near(Color::from_hsv(1.25f, 0.5f, 0.8f), Color::from_hsv(0.25f, 0.5f, 0.8f));
    expect_color_near(Color::from_hsv(-0.75f, 0.5f, 0.8f), Color::from_hsv(0.25f, 0.5f, 0.8f));
    // Grey has no hue and black would divide by a zero maximum, so both fall back to exactly 0.
    Color grey{0.3f, 0.3f, 0.3f};
    EXPECT_EQ(grey.h(), 0.0f);
    EXPECT_EQ(grey.s(), 0.0f);
    EXPECT_EQ((Color{0, 0, 0}).s(), 0.0f);
}

TEST(Color, LightenDarkenBlendLerp) {
    Color c{0.2f, 0.4f, 0.8f, 0.5f};
    // Lightening moves each colour channel towards 1 (0.2 + 0.8 * 0.5 = 0.6) and leaves alpha
    // alone.
    expect_color_near(c.lightened(0.5f), {0.6f, 0.7f, 0.9f, 0.5f});
    expect_color_near(c.darkened(0.5f), {0.1f, 0.2f, 0.4f, 0.5f});
    expect_color_near(c.lightened(0), c);
    expect_color_near(c.lightened(1), {1, 1, 1, 0.5f});
    expect_color_near(c.darkened(1), {0, 0, 0, 0.5f});

    Color under{1, 0, 0, 1};
    expect_color_near(under.blend({0, 0, 1, 1}), {0, 0, 1, 1});
    expect_color_near(under.blend({0, 0, 1, 0}), under);
    expect_color_near(under.blend({0, 0, 1, 0.25f}), {0.75f, 0, 0.25f, 1});
    // Alpha is 0.5 + 0.5 * 0.5 = 0.75; green is 0.5 / 0.75 and red 0.25 / 0.75, as colours are not
    // stored premultiplied.
    expect_color_near((Color{1, 0, 0, 0.5f}).blend({0, 1, 0, 0.5f}), {1.0f / 3, 2.0f / 3, 0, 0.75f});
    // With a resulting alpha of 0 that division is impossible, and the result is all zeros.
    expect_color_near((Color{1, 1, 1, 0}).blend({1, 1, 1, 0}), {0, 0, 0, 0});

    expect_color_near(c.lerp({1, 1, 1, 1}, 0.5f), {0.6f, 0.7f, 0.9f, 0.75f});
    expect_color_near(c.lerp({1, 1, 1, 1}, 0), c);
    EXPECT_EQ(c.to_vec4(), eng::Vec4(0.2f, 0.4f, 0.8f, 0.5f));
    EXPECT_EQ(Color::from_vec4(c.to_vec4()), c);
    // Scaling includes alpha, hence 0.5 * 0.5 + 0 = 0.25.
    expect_color_near(c * 0.5f + Color{0.1f, 0.1f, 0.1f, 0}, {0.2f, 0.3f, 0.5f, 0.25f});
}

}  // namespace
