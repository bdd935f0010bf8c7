#pragma once
// The PC's timing of a tone, worked out by the tests on their own (not by the program's
// code): the pitch its timer plays and the length in fast periods.

#include <cmath>

namespace zolt::testing {

inline constexpr double pc_timer_hz = 1193182.0;
inline constexpr double fast_period_seconds = 2048 / pc_timer_hz;

// What the PC's timer plays for a frequency.
inline double played_hz(int frequency) {
  return pc_timer_hz / (1193180 / frequency);
}

// A length of `ticks` clock ticks in fast periods: n + n/2, n = round(22 ticks).
inline double tone_seconds(double ticks) {
  const auto n = static_cast<long>(std::nearbyint(22 * ticks));
  return static_cast<double>(n + n / 2) * fast_period_seconds;
}

}  // namespace zolt::testing
