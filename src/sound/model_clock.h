#pragma once
// The tone device's time M: where the PC's timeline stands now, in samples of the model
// rate. Between two looks at the sound device it runs on the monotonic clock; each look
// that sees the heard position move sets it to what the device says. It never goes back:
// a device that reports a little less than the clock ran holds M still until it catches
// up. While a stream is being opened M stands still, so that the tone that opens it
// starts its count with the sound.
//
// Not synchronised: ToneControl guards it with its lock.

#include <cstdint>

namespace zolt {

class ModelClock {
 public:
  ModelClock(int rate_hz, std::int64_t now_ns);

  // M at `now_ns`; never less than a value it gave before.
  double at(std::int64_t now_ns);
  // M as at() gives it, without moving the floor (for a look that must not count as used).
  double peek(std::int64_t now_ns) const;

  // M stands still at its value now (or at `at_least`, when that is more) until follow()
  // or run_by_clock().
  void freeze(std::int64_t now_ns, double at_least = 0);
  bool frozen() const { return frozen_; }
  // From now on M runs on the clock from where it stands (no device to follow).
  void run_by_clock(std::int64_t now_ns);
  // The device puts M at `device_m` now: M runs on from there (but not below its floor).
  void follow(double device_m, std::int64_t now_ns);

  // The monotonic time at which M reaches `m` if nothing else happens: `now_ns` when it
  // has already, -1 while M stands still.
  std::int64_t time_of(double m, std::int64_t now_ns) const;

  int rate_hz() const { return rate_hz_; }

 private:
  double run_value(std::int64_t now_ns) const;

  int rate_hz_;
  double base_m_ = 0;  // M at base_ns_, by the last look or the last change of mode
  std::int64_t base_ns_;
  double floor_ = 0;  // the largest value given out
  bool frozen_ = false;
};

}  // namespace zolt
