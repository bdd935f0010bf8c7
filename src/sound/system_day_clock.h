#pragma once
// The day clock of the running system: the local time of day (TZ honoured), and
// readings of and sleeps on CLOCK_MONOTONIC.

#include "sound/day_clock.h"

namespace zolt {

// Seconds since midnight for a time of day given as hours 0..23, minutes, seconds and
// hundredths: the total in hundredths divided once by 100 in extended precision, then
// rounded to the nearest single (12:00:00.05 gives 43200.05078125).
float seconds_of_day(int hours, int minutes, int seconds, int hundredths);

class SystemDayClock : public DayClock {
 public:
  // The local time of day from the real-time clock, with its hundredths cut, not rounded.
  float clock_seconds() override;
  // CLOCK_MONOTONIC in nanoseconds.
  std::int64_t monotonic_nanoseconds() override;
  // Blocks in clock_nanosleep for `seconds` (nothing for zero, negative or NaN),
  // resuming after signals until the time is up.
  void sleep_seconds(double seconds) override;
};

}  // namespace zolt
