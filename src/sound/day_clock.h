#pragma once
// The time of day, which the runs show and keep as their start, and the monotonic
// clock, with which they measure their length and their pauses.

#include <cstdint>

namespace zolt {

class DayClock {
 public:
  virtual ~DayClock() = default;

  // Local time of day in seconds since midnight, 0 to 86399.99, built from hours,
  // minutes, seconds and hundredths and rounded to single precision.
  virtual float clock_seconds() = 0;

  // Nanoseconds on a clock that runs at the rate of real time from some fixed origin and
  // is never set: setting the time of day, summer time and midnight leave it alone, so
  // the difference of two readings is the time that passed between them.
  virtual std::int64_t monotonic_nanoseconds() = 0;

  // Blocks for about `seconds` of the monotonic clock (never spins). Waits that must
  // last a time sleep in steps and read the monotonic clock again.
  virtual void sleep_seconds(double seconds) = 0;
};

}  // namespace zolt
