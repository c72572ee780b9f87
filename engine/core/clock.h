#pragma once
// The program's wall clock: milliseconds since the program started, on a monotonic clock. Tests
// that must see time pass without waiting move it forward with `advance_for_tests`.
#include <cstdint>

namespace eng::clock {

// Milliseconds since the program started (plus any test advance).
int64_t ticks_msec();
// Seconds since the program started: ticks_msec() / 1000.
double seconds();
// Moves the clock forward by ms for everything that reads it.
void advance_for_tests(int64_t ms);

}  // namespace eng::clock
