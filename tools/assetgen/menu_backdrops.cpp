// Two planetscapes for the main menu, painted pixel by pixel: a deep sky with stars and a faint
// nebula, a ringed giant planet lit from the side with its atmosphere's rim, a small moon, and
// three ridges of mountains fading into a luminous haze over a glassy lake. Written as WebP.
#include "tools/assetgen/menu_backdrops.h"

#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace assetgen {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb add(Rgb a, Rgb b, float k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eases from 0 at e0 to 1 at e1 and stays flat beyond them; the two must differ, as their distance
// is the divisor.
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// The randomness in the pictures comes from this hash alone, so equal inputs repeat the same
// picture. Unsigned arithmetic wraps by definition, which also admits negative lattice
// coordinates.
uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps the low 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
// ends possible.
float rnd(int x, int y, uint32_t seed) { return float(hash(x, y, seed) & 0xffffff) / float(0xffffff); }

// Blends the random values at the four corners of a lattice cell; the eased weights u and v hide
// the cell edges. floor, unlike a plain cast, keeps the fractions within 0 to 1 for negative
// coordinates.
float value_noise(float x, float y, uint32_t seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const float fx = x - xi, fy = y - yi;
    const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    const float a = rnd(xi, yi, seed), b = rnd(xi + 1, yi, seed), c = rnd(xi, yi + 1, seed), d = rnd(xi + 1, yi + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Five octaves weigh 0.5, 0.25 and so on down to 0.03125, so the sum can't pass 0.96875; with four
// the limit is 0.9375.
float fbm(float x, float y, uint32_t seed, int octaves = 5) {
    float sum = 0, amp = 0.5f, f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * value_noise(x * f, y * f, seed + uint32_t(i) * 17u);
        f *= 2.03f;
        amp *= 0.5f;
    }
    return sum;
}

struct Scene {
    float planet_x, planet_y, planet_r;  // in units of the picture's height
    float moon_x, moon_y, moon_r;
    float horizon;                       // share of the height where the lake begins
};

// Layers go on from back to front, each covering or tinting what c already holds, so the order of
// the blocks decides what hides what. Channels may pass 1 here; write_backdrop compresses them.
Rgb paint(const Scene& s, float x, float y, float aspect) {
    // x in 0..aspect, y in 0..1 from the top.
    const Rgb zenith{0.015f, 0.02f, 0.06f}, dusk{0.10f, 0.16f, 0.30f}, glow{0.95f, 0.55f, 0.35f};
    const float t = smooth(0.0f, s.horizon, y);
    Rgb c = mix(zenith, dusk, t * t);
    c = add(c, glow, 0.55f * std::pow(smooth(s.horizon - 0.35f, s.horizon, y), 3.0f) *
                         (0.6f + 0.4f * std::exp(-std::pow((x - aspect * 0.62f) * 1.6f, 2.0f))));
    // Nebula veil.
    const float neb = fbm(x * 2.2f + 3.0f, y * 2.2f, 7u);
    c = add(c, Rgb{0.18f, 0.30f, 0.55f}, 0.35f * std::pow(clamp01(neb - 0.35f) * 2.0f, 2.0f) * (1 - t));
    c = add(c, Rgb{0.40f, 0.15f, 0.45f}, 0.22f * std::pow(clamp01(fbm(x * 3.1f, y * 3.1f + 9, 19u) - 0.45f) * 2.5f, 2.0f) *
                                             (1 - t));
    // Stars.
    const int gx = int(x * 700), gy = int(y * 700);
    const float sr = rnd(gx, gy, 3u);
    // About 0.35 % of the cells, 700 to the picture's height, hold a star. The excess over the
    // threshold sets its brightness: 0.998 gives b = 0.43 and a strength of 0.66.
    if (sr > 0.9965f && y < s.horizon - 0.05f) {
        const float b = (sr - 0.9965f) / 0.0035f;
        c = add(c, Rgb{0.85f, 0.9f, 1.0f}, 0.4f + 0.6f * b);
    }
    // The ringed giant.
    const float dx = (x - s.planet_x) / s.planet_r, dy = (y - s.planet_y) / s.planet_r;
    const float d2 = dx * dx + dy * dy;
    const float tilt = 0.32f;
    const float rx = dx * std::cos(tilt) + dy * std::sin(tilt), ry = -dx * std::sin(tilt) + dy * std::cos(tilt);
    // Stretching ry by 4.2 turns a circle into a flat ellipse: the ring reaches 2.25 planet radii
    // along its long axis but only about 0.54 across it.
    const float ring_d = std::sqrt(rx * rx + (ry * 4.2f) * (ry * 4.2f));
    const bool ring_band = ring_d > 1.35f && ring_d < 2.25f;
    const float ring_alpha = ring_band ? (0.55f + 0.45f * std::sin(ring_d * 40.0f)) * smooth(1.35f, 1.45f, ring_d) *
                                             (1 - smooth(2.1f, 2.25f, ring_d)) : 0.0f;
    const Rgb ring_col{0.85f, 0.78f, 0.65f};
    // y grows downward, so the front half is the lower one. The back half is painted before the
    // disc, which overwrites it, and the front half after the disc, so the ring seems to pass
    // round the planet.
    const bool ring_front = ry > 0;
    if (ring_band && !ring_front) c = mix(c, ring_col, 0.55f * ring_alpha);
    if (d2 < 1.0f) {
        const float dz = std::sqrt(1 - d2);
        // Dot product of the sphere's normal with a light of about unit length from the upper left
        // and towards the viewer; the clamp leaves the far side to the small ambient terms below.
        const float light = clamp01(-0.72f * dx - 0.35f * dy + 0.6f * dz);
        // The bands follow ry and so lie parallel to the ring; rx enters only through the inner
        // noise, which bends them.
        const float bands = fbm(ry * 1.5f, ry * 9.0f + fbm(rx * 3, ry * 3, 41u) * 1.4f, 23u, 4);
        Rgb surf = mix(Rgb{0.20f, 0.42f, 0.58f}, Rgb{0.75f, 0.88f, 0.86f}, bands);
        surf = mix(surf, Rgb{0.16f, 0.80f, 0.72f}, 0.25f * smooth(0.55f, 0.8f, bands));
        Rgb lit{surf.r * (0.05f + 1.1f * light), surf.g * (0.05f + 1.1f * light), surf.b * (0.07f + 1.1f * light)};
        const float rim = std::pow(1 - dz, 3.0f) * (0.3f + light);
        lit = add(lit, Rgb{0.35f, 0.85f, 0.95f}, 0.9f * rim);
        c = lit;
    } else {
        const float halo = std::exp(-(std::sqrt(d2) - 1) * 9.0f);
        c = add(c, Rgb{0.20f, 0.70f, 0.85f}, 0.35f * halo);
    }
    if (ring_band && ring_front) {
        // The planet's shadow falls on the ring behind it to the lower right.
        c = mix(c, ring_col, 0.7f * ring_alpha);
    }
    // The moon.
    const float mx = (x - s.moon_x) / s.moon_r, my = (y - s.moon_y) / s.moon_r;
    const float m2 = mx * mx + my * my;
    if (m2 < 1) {
        const float mz = std::sqrt(1 - m2);
        const float l = clamp01(-0.7f * mx - 0.3f * my + 0.65f * mz);
        const float crater = fbm(mx * 3 + 11, my * 3, 61u, 4);
        const Rgb rock = mix(Rgb{0.55f, 0.52f, 0.50f}, Rgb{0.80f, 0.78f, 0.74f}, crater);
        c = {rock.r * (0.03f + l), rock.g * (0.03f + l), rock.b * (0.04f + l)};
    } else {
        c = add(c, Rgb{0.8f, 0.85f, 0.9f}, 0.10f * std::exp(-(std::sqrt(m2) - 1) * 6.0f));
    }
    // Three ridges, far to near; each sits in more haze than the one before it.
    struct Ridge {
        float base, height, freq;
        uint32_t seed;
        Rgb col;
        float haze;
    } ridges[] = {
        {s.horizon - 0.07f, 0.16f, 1.6f, 101u, {0.20f, 0.26f, 0.40f}, 0.55f},
        {s.horizon - 0.025f, 0.12f, 2.6f, 202u, {0.09f, 0.13f, 0.22f}, 0.30f},
        {s.horizon + 0.005f, 0.09f, 4.0f, 303u, {0.03f, 0.05f, 0.09f}, 0.08f},
    };
    const Rgb haze_col{0.65f, 0.55f, 0.55f};
    for (const Ridge& r : ridges) {
        const float n = fbm(x * r.freq, r.freq * 0.37f, r.seed, 6);
        // Folding the noise about 0.5 gives creases where it crosses that value, which read as
        // sharp peaks.
        const float sharp = 1 - std::abs(2 * fbm(x * r.freq * 2.1f, 1.7f, r.seed + 5u, 4) - 1);
        // Smaller y is higher. For the far ridge with the horizon at 0.72, n = 0.5 and sharp = 0.8
        // give 0.65 - 0.16 * 0.455, a top at about 0.577.
        const float top = r.base - r.height * (0.55f * n + 0.45f * sharp * n);
        if (y > top && y < s.horizon + 0.02f) {
            const float depth = clamp01((y - top) / 0.12f);
            Rgb rock = mix(r.col, Rgb{r.col.r * 0.6f, r.col.g * 0.6f, r.col.b * 0.7f}, depth);
            // A lit edge on the sun's side.
            rock = add(rock, glow, 0.10f * (1 - depth) * smooth(0.0f, 1.0f, 1 - std::abs(x / aspect - 0.62f) * 2));
            c = mix(rock, haze_col, r.haze * (1 - 0.6f * depth));
        }
    }
    // The lake mirrors the sky above the horizon, darker and rippled.
    if (y > s.horizon + 0.02f) {
        const float below = y - (s.horizon + 0.02f);
        const float ripple = 0.004f * std::sin(y * 900.0f + fbm(x * 14, y * 40, 77u) * 6.0f);
        // The upper bound stays below the lake's edge at horizon + 0.02, so the nested paint call
        // never enters this block and the recursion ends after one level. With the horizon at
        // 0.72, y = 0.84 mirrors 0.65 before the ripple.
        const float mirrored = std::clamp(s.horizon + 0.02f - below * 0.9f + ripple, 0.0f, s.horizon + 0.015f);
        Rgb m = paint(s, x + ripple * 3, mirrored, aspect);
        const float fade = smooth(0.0f, 0.25f, below);
        c = mix(Rgb{m.r * 0.55f, m.g * 0.6f, m.b * 0.7f}, Rgb{0.01f, 0.02f, 0.035f}, fade * 0.85f);
    }
    return c;
}

bool write_backdrop(const std::string& path, int w, int h, const Scene& s) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    const float aspect = float(w) / float(h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Both coordinates are divided by the height, which keeps the planet and moon round at
            // either aspect.
            Rgb c = paint(s, float(i) / float(h), float(j) / float(h), aspect);
            // Filmic shoulder and a faint vignette.
            const float vx = float(i) / float(w) - 0.5f, vy = float(j) / float(h) - 0.5f;
            const float vig = 1 - 0.35f * (vx * vx + vy * vy) * 2;
            const float ch[3] = {c.r, c.g, c.b};
            for (int k = 0; k < 3; ++k) {
                const float v = ch[k] * vig;
                // Bright values are compressed rather than cut at once: 1 becomes 0.74, and only
                // values above about 1.54 reach the clamp.
                const float mapped = v / (1 + v * 0.35f);
                // Up to half an output level of noise, different for each channel, breaks up
                // visible steps in the smooth sky before rounding.
                const float dither = (rnd(i, j, 900u + uint32_t(k)) - 0.5f) / 255.0f;
                px[(size_t(j) * size_t(w) + size_t(i)) * 3 + size_t(k)] =
                    uint8_t(std::lround(255.0f * clamp01(std::pow(clamp01(mapped), 1 / 1.15f) + dither)));
            }
        }
    uint8_t* out = nullptr;
    const size_t bytes = WebPEncodeRGB(px.data(), w, h, w * 3, 86.0f, &out);
    if (!bytes) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The encoder allocated out, so it is released with WebPFree on success and failure alike,
    // even when the file didn't open.
    const bool ok = f && std::fwrite(out, 1, bytes, f) == bytes;
    if (f) std::fclose(f);
    WebPFree(out);
    return ok;
}

}  // namespace

bool generate_menu_backdrops(const std::string& root) {
    const std::string dir = root + "/assets/menu";
    std::error_code ec;
    // The error code form doesn't throw on a file system error; a missing folder shows up later,
    // when fopen fails.
    std::filesystem::create_directories(dir, ec);
    // Positions are in picture heights: at 900 pixels high the planet's centre is at (1125, 270)
    // with a radius of 180.
    const Scene wide{1.25f, 0.30f, 0.20f, 0.40f, 0.18f, 0.035f, 0.72f};
    const Scene tall{0.38f, 0.30f, 0.17f, 0.14f, 0.12f, 0.03f, 0.70f};
    return write_backdrop(dir + "/scene-03.webp", 1600, 900, wide) &&
           write_backdrop(dir + "/scene-01.webp", 900, 1600, tall);
}

}  // namespace assetgen
