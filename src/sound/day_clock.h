#pragma once
// The time of day, with which runs measure their length and their pauses.

namespace zolt {

class DayClock {
 public:
  virtual ~DayClock() = default;

  // Local time of day in seconds since midnight, 0 to 86399.99, built from hours,
  // minutes, seconds and hundredths and rounded to single precision.
  virtual float clock_seconds() = 0;

  // Blocks for about `seconds` (never spins). Waits that must last a time by the clock
  // sleep in steps and read clock_seconds again.
  virtual void sleep_seconds(double seconds) = 0;
};

}  // namespace zolt
