/*
 * Paints an atlas column by column. For each pixel paint_atlas works out its place in the column,
 * brush_value turns that and two noise fields into a brightness, and the brightness blends the
 * column's dark colour into its light one.
 */
#include "tools/assetgen/nature/paint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/noise.h"

namespace assetgen {

namespace {

uint8_t to_byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The terms simply add up and may leave 0 to 1; paint_atlas clamps the result.
float brush_value(Brush brush, const eng::Noise& fine, const eng::Noise& coarse, float s, float t, float x, float y) {
    switch (brush) {
    case Brush::Bark: {
        // Sampling ten times faster across than along the column draws the noise out into vertical
        // streaks.
        float streak = fine.get2(x * 6.0f, y * 0.6f);
        float knot = coarse.get2(x, y);
        return 0.55f * t + 0.25f + 0.28f * streak + 0.12f * knot;
    }
    case Brush::Leaf: {
        float speckle = fine.get2(x * 2.0f, y * 2.0f);
        float patch = coarse.get2(x * 0.7f, y * 0.7f);
        return 0.15f + 0.75f * t + 0.22f * speckle + 0.18f * patch;
    }
    case Brush::Petal: {
        float vein = std::abs(std::sin((s - 0.5f) * 18.0f)) * 0.12f;
        return 0.25f + 0.8f * t - vein + 0.08f * fine.get2(x, y);
    }
    case Brush::Smooth:
        return 0.2f + 0.8f * t + 0.06f * fine.get2(x, y);
    case Brush::Spots: {
        float spot = coarse.get2(x * 1.6f, y * 1.6f) > 0.35f ? 1.0f : 0.0f;
        return std::max(0.2f + 0.7f * t + 0.06f * fine.get2(x, y), spot);
    }
    case Brush::Stone: {
        float grain = fine.get2(x * 3.0f, y * 3.0f);
        // Is 1 where the coarse noise crosses zero and fades to 0 at 0.125 either side, which
        // gives thin dark lines.
        float cracks = 1.0f - std::min(1.0f, std::abs(coarse.get2(x, y)) * 8.0f);
        return 0.35f + 0.4f * t + 0.2f * grain - 0.25f * cracks;
    }
    }
    return t;
}

}  // namespace

eng::Image paint_atlas(int size, const std::vector<Column>& columns, int seed) {
    eng::Image img(size, size, {0, 0, 0, 255});
    eng::Noise fine, coarse;
    fine.seed = seed;
    fine.frequency = 0.09f;
    fine.octaves = 3;
    coarse.seed = seed + 1;
    coarse.frequency = 0.05f;
    coarse.octaves = 2;
    for (const Column& c : columns) {
        int x0 = int(c.u0 * float(size)), x1 = int(c.u1 * float(size));
        for (int y = 0; y < size; ++y) {
            // Row 0 is the top: at size 256 it gets t = 0.998, and row 255 gets 0.002.
            float t = 1.0f - (float(y) + 0.5f) / float(size);
            for (int x = x0; x < x1; ++x) {
                float s = (float(x - x0) + 0.5f) / float(std::max(1, x1 - x0));
                float v = std::clamp(brush_value(c.brush, fine, coarse, s, t, float(x), float(y)), 0.0f, 1.0f);
                eng::Vec3 rgb = glm::mix(c.dark, c.light, v);
                img.set_pixel(x, y, {to_byte(rgb.r), to_byte(rgb.g), to_byte(rgb.b), 255});
            }
        }
    }
    return img;
}

}  // namespace assetgen
