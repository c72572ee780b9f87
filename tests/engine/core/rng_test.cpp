/*
 * Pins the random generator in two ways: exact outputs for fixed seeds, and bounds and moments
 * over many draws. The exact values fail on a change to the algorithm or to how a draw turns bits
 * into a number. The statistical tests start from fixed seeds too, so the same code gives the same
 * verdict on each run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/rng.h"

namespace {

using eng::Rng;

TEST(Rng, ReproducesTheReferencePcg32Output) {
    // The reference generator's demo output for seed 42, sequence 54.
    Rng rng(42);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(rng.randi(), e);
}

TEST(Rng, FixedOutputOfEveryDraw) {
    Rng rng(12345);
    for (float e : {0.960953057f, 0.807619929f, 0.529124737f, 0.951549292f}) EXPECT_FLOAT_EQ(rng.randf(), e);
    for (int64_t e : {-10, -7, -9, -4}) EXPECT_EQ(rng.randi_range(-10, 10), e);
    for (float e : {0.183827564f, 0.092742756f, -0.992999673f, 0.502443552f}) EXPECT_FLOAT_EQ(rng.randfn(0, 1), e);
    for (float e : {6.87653971f, 5.29038954f}) EXPECT_FLOAT_EQ(rng.randf_range(5, 7), e);
    // The state moves with the draws above, so their number and order are part of what is pinned:
    // adding or swapping one changes this value.
    EXPECT_EQ(rng.state(), 7672942898853650649ull);
    EXPECT_EQ(Rng(0).randi(), 0x47c28b93u);
}

TEST(Rng, StateResumesAndSeedRestarts) {
    Rng a(99);
    a.randi();
    uint64_t saved = a.state();
    // A braced list evaluates left to right, so the three draws are stored in the order they were
    // made.
    std::vector<uint32_t> first = {a.randi(), a.randi(), a.randi()};
    Rng b(1);
    b.set_state(saved);
    EXPECT_EQ((std::vector<uint32_t>{b.randi(), b.randi(), b.randi()}), first);
    a.seed(99);
    Rng c(99);
    EXPECT_EQ(a.randi(), c.randi());
    EXPECT_NE(Rng(1).randi(), Rng(2).randi());
}

struct RangeCase {
    int64_t a, b;
};

TEST(Rng, IntegerRangesAreInclusiveAndCovered) {
    // {10, 7} passes the bounds reversed and must still cover 7 to 10; {5, 5} has a single value.
    const RangeCase cases[] = {{0, 1}, {-3, 3}, {5, 5}, {10, 7}, {0, 255}};
    for (const auto& c : cases) {
        Rng rng(7);
        int64_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        std::vector<int> seen(size_t(hi - lo + 1), 0);
        const int draws = 400 * int(seen.size());
        for (int i = 0; i < draws; ++i) {
            int64_t v = rng.randi_range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            ++seen[size_t(v - lo)];
        }
        // Uniform: every value within 25% of its share (five standard deviations).
        const double share = 400.0;
        for (int n : seen) EXPECT_NEAR(n, share, share * 0.25) << c.a << ".." << c.b;
    }
}

TEST(Rng, WideIntegerRangesStayInBounds) {
    Rng rng(3);
    const int64_t min = std::numeric_limits<int64_t>::min(), max = std::numeric_limits<int64_t>::max();
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The widest range holds 2^64 values, a count that wraps to 0 in 64 bits.
        int64_t v = rng.randi_range(min, max);
        negative |= v < 0;
        positive |= v > 0;
        int64_t w = rng.randi_range(-(int64_t(1) << 40), int64_t(1) << 40);
        ASSERT_LE(std::abs(w), int64_t(1) << 40);
        int64_t x = rng.randi_range(0, int64_t(0xffffffff));  // exactly 2^32 values
        ASSERT_GE(x, 0);
        ASSERT_LE(x, int64_t(0xffffffff));
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Rng, RealDrawsStayInRangeWithTheRightMoments) {
    Rng rng(5);
    double sum = 0, sum_sq = 0;
    const int n = 50000;
    for (int i = 0; i < n; ++i) {
        float f = rng.randf();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        float r = rng.randf_range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        float g = rng.randfn(10.0f, 2.0f);
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        sum_sq += double(g) * g;
    }
    double mean = sum / n;
    // With deviation 2 and 50000 draws the mean's standard error is about 0.009, so 0.05 leaves
    // more than five of them.
    EXPECT_NEAR(mean, 10.0, 0.05);
    EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 2.0, 0.05);
    EXPECT_EQ(rng.randf_range(4.0f, 4.0f), 4.0f);
}

}  // namespace
