#pragma once
// Seeded pseudo-random numbers (PCG32, XSH RR output): the same sequence on every machine.
#include <cstdint>

namespace eng {

class Rng {
public:
    explicit Rng(uint64_t seed = 0) { this->seed(seed); }
    void seed(uint64_t seed);
    // The whole generator state: set_state(state()) resumes the sequence exactly.
    uint64_t state() const { return state_; }
    void set_state(uint64_t state) { state_ = state; }

    uint32_t randi();
    // Uniform in [0, 1).
    float randf();
    // Uniform between a and b (a when they are equal).
    float randf_range(float a, float b);
    // Uniform over a..b inclusive, in either order.
    int64_t randi_range(int64_t a, int64_t b);
    // Normally distributed (Box-Muller).
    float randfn(float mean = 0.0f, float deviation = 1.0f);

private:
    uint64_t next64();
    uint64_t state_ = 0;
};

}  // namespace eng
