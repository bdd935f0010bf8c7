#include "runs/elapsed_clock.h"

#include <algorithm>
#include <cmath>

namespace zolt {
namespace {

// The hundredth a reading falls in, rounded down also before the clock's origin.
std::int64_t hundredth_of(ClockMark mark) {
  const std::int64_t h = mark.monotonic_ns / nanoseconds_per_hundredth;
  return mark.monotonic_ns % nanoseconds_per_hundredth < 0 ? h - 1 : h;
}

// About 31 years in hundredths: no wait of the program is longer, and the end of one
// this long still fits the clock's nanoseconds.
constexpr std::int64_t longest_wait_hundredths = 100'000'000'000;

// A wait never sleeps less than this, so that it cannot spin.
constexpr double shortest_sleep_seconds = 0.001;

// The fewest hundredths that are `seconds` or more once given in single precision.
std::int64_t hundredths_reaching(float seconds) {
  const double guess = std::round(static_cast<double>(seconds) * 100.0);
  std::int64_t k = static_cast<std::int64_t>(
      std::clamp(guess, 0.0, static_cast<double>(longest_wait_hundredths)));
  while (k < longest_wait_hundredths && static_cast<float>(k / 100.0) < seconds) ++k;
  while (k > 0 && static_cast<float>((k - 1) / 100.0) >= seconds) --k;
  return k;
}

}  // namespace

ClockMark ElapsedClock::now() {
  return ClockMark{clock_.monotonic_nanoseconds()};
}

float ElapsedClock::seconds_between(ClockMark from, ClockMark to) {
  // Counts of hundredths far beyond any run's fit a double exactly.
  const double hundredths = static_cast<double>(hundredth_of(to) - hundredth_of(from));
  return static_cast<float>(hundredths / 100.0);
}

void ElapsedClock::wait_until(ClockMark from, float seconds) {
  if (!(seconds > 0)) return;
  // The wait ends at the start of the first hundredth that far on: sleeping for the
  // length itself could end a nanosecond short of it, in the hundredth before.
  const std::int64_t end_ns =
      (hundredth_of(from) + hundredths_reaching(seconds)) * nanoseconds_per_hundredth;
  for (;;) {
    const ClockMark at = now();
    if (!(seconds_between(from, at) < seconds)) return;
    const double left = static_cast<double>(end_ns - at.monotonic_ns) / 1e9;
    clock_.sleep_seconds(std::max(left, shortest_sleep_seconds));
  }
}

}  // namespace zolt
