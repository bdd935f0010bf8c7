#include "runs/elapsed_clock.h"

#include <algorithm>

namespace zolt {
namespace {

constexpr double nanoseconds_per_second = 1e9;

// A wait never sleeps less than this, so that even a wait whose remainder rounds to no
// time at all moves the clock on before it reads it again.
constexpr double shortest_sleep_seconds = 1e-6;

}  // namespace

ClockMark ElapsedClock::now() {
  return ClockMark{clock_.monotonic_nanoseconds()};
}

float ElapsedClock::seconds_between(ClockMark from, ClockMark to) {
  // Nanosecond counts of any wait of the program are far below 2^53: the double holds
  // them exactly.
  const double nanoseconds = static_cast<double>(to.monotonic_ns - from.monotonic_ns);
  return static_cast<float>(nanoseconds / nanoseconds_per_second);
}

void ElapsedClock::wait_until(ClockMark from, float seconds) {
  for (;;) {
    const float passed = seconds_between(from, now());
    if (!(passed < seconds)) return;
    const double left = static_cast<double>(seconds) - static_cast<double>(passed);
    clock_.sleep_seconds(std::max(left, shortest_sleep_seconds));
  }
}

}  // namespace zolt
