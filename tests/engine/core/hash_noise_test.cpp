/*
 * Pins the hash and the noise to fixed numbers, then checks general properties of the noise over
 * many points. The tables catch a change in the computed values. The later tests take their points
 * from a seeded Rng or a plain formula, so a failure comes back at the same point in the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/hash.h"
#include "engine/core/noise.h"
#include "engine/core/rng.h"

namespace {

TEST(Hash64, FixedValues) {
    struct Case {
        const char* text;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {"Planète Ω", 0x813952f942470bdfull},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::hash64(c.text), c.hash) << c.text;
    // Also requires hash64 to work at compile time, with the same result as at run time.
    static_assert(eng::hash64("a") == 0xaf63dc4c8601ec8cull);
}

TEST(Noise, FixedValues) {
    // Some coordinates are negative, where rounding down and rounding toward zero choose different
    // lattice cells.
    const float points[4][3] = {{0.3f, 0.7f, 1.1f}, {12.5f, -3.25f, 40.0f}, {-100.1f, 250.7f, -9.9f},
                                {1000.0f, 2000.5f, 3000.25f}};
    struct Case {
        int seed;
        float frequency;
        int octaves;
        // Both arrays follow the order of points; get2 takes only the first two coordinates.
        float want2[4], want3[4];
    };
    const Case cases[] = {
        {7, 0.05f, 1,
         {-0.0500154532f, -0.508903861f, -0.0254095793f, 0.0248510502f},
         {-0.0517971143f, 0.287858367f, -0.384521872f, -0.0124971904f}},
        {7, 0.05f, 5,
         {-0.0554121584f, -0.21871388f, -0.0176775474f, 0.0123949042f},
         {-0.0881779492f, 0.0935674459f, -0.164730594f, 0.00378023391f}},
        {-3, 1.0f, 1,
         {-0.131951928f, 0.521484375f, -0.222739875f, 0.0f},
         {-0.489769548f, -0.336181641f, 0.279141784f, -0.133544922f}},
    };
    for (const auto& c : cases) {
        eng::Noise n;
        n.seed = c.seed;
        n.frequency = c.frequency;
        n.octaves = c.octaves;
        for (int i = 0; i < 4; ++i) {
            const float* p = points[i];
            // This comparison allows a difference of 4 units in the last place, so tiny rounding
            // differences pass.
            EXPECT_FLOAT_EQ(n.get2(p[0], p[1]), c.want2[i]) << "seed " << c.seed << " octaves " << c.octaves << " point " << i;
            EXPECT_FLOAT_EQ(n.get3(p[0], p[1], p[2]), c.want3[i]) << "seed " << c.seed << " octaves " << c.octaves << " point " << i;
        }
    }
}

TEST(Noise, BoundedContinuousAndSeeded) {
    eng::Noise a, b;
    a.frequency = b.frequency = 1.0f;
    b.seed = 1;
    eng::Rng rng(11);
    int differ = 0;
    for (int i = 0; i < 20000; ++i) {
        float x = rng.randf_range(-300, 300), y = rng.randf_range(-300, 300), z = rng.randf_range(-300, 300);
        float v2 = a.get2(x, y), v3 = a.get3(x, y, z);
        ASSERT_LE(std::fabs(v2), 1.0f);
        ASSERT_LE(std::fabs(v3), 1.0f);
        // A small step moves the value a little (gradients are at most sqrt(2) per unit, times the fade).
        EXPECT_LT(std::fabs(a.get2(x + 0.001f, y) - v2), 0.01f);
        EXPECT_LT(std::fabs(a.get3(x, y, z + 0.001f) - v3), 0.01f);
        // Counts points where the two seeds clearly differ. The check below asks for more than 95
        // percent, as two values may be close by chance.
        differ += std::fabs(b.get3(x, y, z) - v3) > 1e-3f;
    }
    EXPECT_GT(differ, 19000);
    // Gradient noise is zero on the lattice of a single octave.
    EXPECT_EQ(a.get2(3.0f, -4.0f), 0.0f);
    EXPECT_EQ(a.get3(3.0f, -4.0f, 5.0f), 0.0f);
}

TEST(Noise, SpreadsOverTheRangeAndIgnoresBadInput) {
    eng::Noise n;
    n.frequency = 1.0f;
    float lo = 0, hi = 0;
    // x runs up to about 6920 while y cycles through 97 values from 0 to about 29.9, so the
    // samples fall at many places within the cells.
    for (int i = 0; i < 40000; ++i) {
        float v = n.get2(float(i) * 0.173f, float(i % 97) * 0.311f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Noise that stayed near zero would pass the bounds test, so here it must pass 0.6 both ways.
    EXPECT_LT(lo, -0.6f);
    EXPECT_GT(hi, 0.6f);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(n.get2(std::nanf(""), 1.0f), 0.0f);
    EXPECT_EQ(n.get3(1.0f, inf, 1.0f), 0.0f);
    // A finite number this large gives 0 as well, just like NaN and infinity.
    EXPECT_EQ(n.get2(1e30f, 0.5f), 0.0f);
    n.octaves = 0;  // at least one octave is taken
    EXPECT_NE(n.get2(0.3f, 0.7f), 0.0f);
}

}  // namespace
