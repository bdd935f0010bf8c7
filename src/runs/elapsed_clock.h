#pragma once
// Elapsed time by the time-of-day clock, across midnight. The day clock falls back from
// just under 86400 s to 0 at midnight and keeps no day count; this helper counts a day
// each time a reading is more than 12 hours below the one before it, so a run or a pause
// measured with it lasts its length also when it crosses midnight, any number of times.
// A smaller drop is the clock being set back (the end of summer time, a correction): the
// time it went back is not counted as going back, so that a pause then still ends after
// its length, not an hour later.
// Every measurement of elapsed time in the runs goes through one ElapsedClock; it must be
// read at least every 12 hours (the runs read it after every tone and every pause step).

#include <cstdint>

#include "sound/day_clock.h"

namespace zolt {

// A reading of the day clock together with the number of midnights passed since the
// ElapsedClock that took it was made.
struct ClockMark {
  std::int64_t day = 0;
  float seconds = 0;   // seconds since midnight, as clock_seconds gives them
  float set_back = 0;  // seconds the clock was set back in all since then
};

class ElapsedClock {
 public:
  explicit ElapsedClock(DayClock& clock) : clock_(clock) {}

  // Reads the day clock once and marks the reading with its day.
  ClockMark now();

  // Seconds from `from` to `to`: the difference of the two readings in single
  // precision, exactly as the clock's readings subtract, plus 86400 for each day between
  // them and the time the clock was set back between them. Raises error 6 if the result
  // overflows.
  static float seconds_between(ClockMark from, ClockMark to);

  // Blocks until at least `seconds` have passed since `from`, sleeping on the day clock
  // and reading it again after each sleep; returns at once when they already have.
  void wait_until(ClockMark from, float seconds);

  DayClock& day_clock() { return clock_; }

 private:
  DayClock& clock_;
  bool have_reading_ = false;
  std::int64_t day_ = 0;
  float last_seconds_ = 0;
  float set_back_ = 0;
};

}  // namespace zolt
