#pragma once
// Elapsed time, measured on the day clock's monotonic clock. The time of day goes into
// run_start only: it falls back to 0 at midnight, jumps when the clock is set or summer
// time begins or ends, and so cannot say how long anything took. The
// monotonic clock is never set, so a run or a pause measured with it lasts its length
// whatever happens to the time of day meanwhile, however long it lasts.
// Every measurement of elapsed time in the runs goes through an ElapsedClock: the run's
// length, the minutes remaining, the tone pause and the pulsed run's burst spacing.

#include <cstdint>

#include "sound/day_clock.h"

namespace zolt {

// One reading of the monotonic clock.
struct ClockMark {
  std::int64_t monotonic_ns = 0;
};

// The monotonic clock is read in whole hundredths of a second, as the time of day is
// built from hundredths: two readings in the same hundredth are no time apart. So the
// test that a run of 0 minutes makes right after it starts finds no time passed, and it
// plays its one pass; a pause ends at the first hundredth at or past its length.
inline constexpr std::int64_t nanoseconds_per_hundredth = 10'000'000;

class ElapsedClock {
 public:
  explicit ElapsedClock(DayClock& clock) : clock_(clock) {}

  // Reads the monotonic clock once.
  ClockMark now();

  // Seconds from `from` to `to`: the hundredths between them, given in single precision,
  // the precision in which the runs compare and subtract times.
  static float seconds_between(ClockMark from, ClockMark to);

  // Blocks until at least `seconds` have passed since `from`, sleeping on the day clock
  // and reading the monotonic clock again after each sleep; returns at once when they
  // already have (a wait of zero, a negative or a NaN length included).
  void wait_until(ClockMark from, float seconds);

  // Blocks until at least `seconds` have passed from now: the tone pause, the pulsed
  // run's quarter of a second.
  void wait_seconds(float seconds) { wait_until(now(), seconds); }

  DayClock& day_clock() { return clock_; }

 private:
  DayClock& clock_;
};

}  // namespace zolt
