/*
 * Measures milliseconds on the steady clock from static initialisation, plus an atomic offset for
 * tests.
 */
#include "engine/core/clock.h"

#include <atomic>
#include <chrono>

namespace eng::clock {

namespace {

const auto g_start = std::chrono::steady_clock::now();
std::atomic<int64_t> g_advance{0};

}  // namespace

int64_t ticks_msec() {
    auto elapsed = std::chrono::steady_clock::now() - g_start;
    // Part milliseconds are cut off: 1.9 ms reads as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + g_advance.load();
}

double seconds() { return double(ticks_msec()) / 1000.0; }

void advance_for_tests(int64_t ms) { g_advance += ms; }

}  // namespace eng::clock
