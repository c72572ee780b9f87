/*
 * Computes gradient noise by hashing the lattice corners around a point, taking each corner's
 * gradient dotted with the offset to the point, and blending the results with a smooth curve. get2
 * and get3 hand a sampler to fractal, which calls it once per octave with that octave's seed and
 * frequency and averages the results by weight. Nothing is stored between calls, so a result
 * depends only on the settings and the coordinates.
 */
#include "engine/core/noise.h"

#include <cmath>
#include <cstdint>

namespace eng {

namespace {

constexpr uint32_t PRIME_X = 501125321u;
constexpr uint32_t PRIME_Y = 1136930381u;
constexpr uint32_t PRIME_Z = 1720413743u;

// Unsigned products wrap by definition, so the result is the same everywhere. The shifts fold high
// bits down, which matters because the gradient tables are indexed by the lowest three or four
// bits.
uint32_t hash_cell(uint32_t seed, uint32_t x, uint32_t y, uint32_t z) {
    uint32_t h = seed ^ (x * PRIME_X) ^ (y * PRIME_Y) ^ (z * PRIME_Z);
    h *= 0x27d4eb2du;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a visible crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float lerp(float a, float b, float t) { return a + t * (b - a); }

// The eight directions of a square's edges and corners.
float grad2(uint32_t h, float dx, float dy) {
    static const float g[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const float* v = g[h & 7u];
    return v[0] * dx + v[1] * dy;
}

// The twelve directions towards a cube's edges, four of them twice to make sixteen.
float grad3(uint32_t h, float dx, float dy, float dz) {
    static const float g[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
    const float* v = g[h & 15u];
    return v[0] * dx + v[1] * dy + v[2] * dz;
}

// The integer cell of a coordinate, wrapping like the hash does.
uint32_t cell(float x) { return static_cast<uint32_t>(static_cast<int64_t>(std::floor(x))); }

// With these gradients both dimensions reach extremes of almost exactly +-1 unscaled.
float perlin2(uint32_t seed, float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    // For x = -0.25 the floor is -1, the cell is the largest 32-bit value and dx is 0.75; x0 + 1
    // then wraps to 0, the same corner the cell right of zero uses, so the noise is continuous
    // there.
    uint32_t x0 = cell(x), y0 = cell(y);
    float dx = x - fx, dy = y - fy;
    float n00 = grad2(hash_cell(seed, x0, y0, 0), dx, dy);
    float n10 = grad2(hash_cell(seed, x0 + 1, y0, 0), dx - 1, dy);
    float n01 = grad2(hash_cell(seed, x0, y0 + 1, 0), dx, dy - 1);
    float n11 = grad2(hash_cell(seed, x0 + 1, y0 + 1, 0), dx - 1, dy - 1);
    float u = fade(dx), v = fade(dy);
    return lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

float perlin3(uint32_t seed, float x, float y, float z) {
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    uint32_t x0 = cell(x), y0 = cell(y), z0 = cell(z);
    float dx = x - fx, dy = y - fy, dz = z - fz;
    float n[2][2][2];
    for (uint32_t i = 0; i < 2; ++i) {
        for (uint32_t j = 0; j < 2; ++j) {
            for (uint32_t k = 0; k < 2; ++k) {
                uint32_t h = hash_cell(seed, x0 + i, y0 + j, z0 + k);
                n[i][j][k] = grad3(h, dx - float(i), dy - float(j), dz - float(k));
            }
        }
    }
    float u = fade(dx), v = fade(dy), w = fade(dz);
    // The digits in these names are the y and z corners; x is already blended away.
    float x00 = lerp(n[0][0][0], n[1][0][0], u), x10 = lerp(n[0][1][0], n[1][1][0], u);
    float x01 = lerp(n[0][0][1], n[1][0][1], u), x11 = lerp(n[0][1][1], n[1][1][1], u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

template <class Sample>
float fractal(const Noise& n, Sample sample) {
    int octaves = n.octaves < 1 ? 1 : n.octaves;
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f, frequency = n.frequency;
    for (int i = 0; i < octaves; ++i) {
        // A different seed per octave gives each its own lattice. With gain 0.5, three octaves
        // weigh 1, 0.5 and 0.25, and the sum is divided by 1.75.
        sum += amplitude * sample(static_cast<uint32_t>(n.seed) + static_cast<uint32_t>(i), frequency);
        weight += amplitude;
        amplitude *= n.gain;
        frequency *= n.lacunarity;
    }
    // A negative gain can cancel the weights: -1 with two octaves gives 0, and the result is then
    // 0.
    return weight > 0.0f ? sum / weight : 0.0f;
}

// Cells are 32-bit: beyond that range the lattice would not be continuous.
bool usable(float v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f; }

}  // namespace

float Noise::get2(float x, float y) const {
    return fractal(*this, [&](uint32_t s, float f) {
        float px = x * f, py = y * f;
        // An octave out of range adds 0 but its weight still counts, which flattens the result.
        return usable(px) && usable(py) ? perlin2(s, px, py) : 0.0f;
    });
}

float Noise::get3(float x, float y, float z) const {
    return fractal(*this, [&](uint32_t s, float f) {
        float px = x * f, py = y * f, pz = z * f;
        return usable(px) && usable(py) && usable(pz) ? perlin3(s, px, py, pz) : 0.0f;
    });
}

}  // namespace eng
