#include "engine/core/rng.h"

#include <cmath>
#include <utility>

namespace eng {

namespace {
constexpr uint64_t MULTIPLIER = 6364136223846793005ull;
// The stream (odd increment) of the reference generator's sequence 54, so Rng(42) reproduces its
// published output.
constexpr uint64_t INCREMENT = (54u << 1) | 1u;
constexpr double TWO_PI = 6.283185307179586476925;
}  // namespace

void Rng::seed(uint64_t seed) {
    state_ = 0;
    randi();
    state_ += seed;
    randi();
}

uint32_t Rng::randi() {
    uint64_t old = state_;
    state_ = old * MULTIPLIER + INCREMENT;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Rng::next64() {
    uint64_t high = randi();
    return (high << 32) | randi();
}

float Rng::randf() {
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>(randi() >> 8) * (1.0f / 16777216.0f);
}

float Rng::randf_range(float a, float b) { return a + (b - a) * randf(); }

int64_t Rng::randi_range(int64_t a, int64_t b) {
    if (a > b) std::swap(a, b);
    uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1u;  // 0: all 2^64 values
    uint64_t r;
    if (span == 0) {
        r = next64();
    } else if (span <= (uint64_t(1) << 32)) {
        // Rejection keeps every value equally likely.
        uint32_t bound = static_cast<uint32_t>(span);  // 0 stands for 2^32
        if (bound == 0) {
            r = randi();
        } else {
            uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
            uint32_t x;
            do x = randi(); while (x < threshold);
            r = x % bound;
        }
    } else {
        uint64_t threshold = (0 - span) % span;
        uint64_t x;
        do x = next64(); while (x < threshold);
        r = x % span;
    }
    return static_cast<int64_t>(static_cast<uint64_t>(a) + r);
}

float Rng::randfn(float mean, float deviation) {
    double u1 = 1.0 - double(randf());  // (0, 1]: the logarithm stays finite
    double u2 = double(randf());
    double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(TWO_PI * u2);
    return static_cast<float>(double(mean) + double(deviation) * z);
}

}  // namespace eng
