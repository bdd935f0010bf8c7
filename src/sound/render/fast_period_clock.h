#pragma once
// Where the fast periods fall on a stream of samples. Fast period k of a device run
// begins k * 2048 / 1193182 s after the run's first sample, that is at the exact
// sample position k * 2048 * rate / 1193182, which is carried as a whole count plus a
// remainder in 1193182ths of a sample: no rounding error builds up, however long the
// run.

#include <cstdint>

namespace zolt {

class FastPeriodClock {
 public:
  explicit FastPeriodClock(std::int64_t rate_hz) : step_(rate_hz * 2048) {}

  // Starts a run whose fast period 0 begins at sample `origin` of the stream.
  void restart(std::int64_t origin);
  // Moves on to the next fast period.
  void advance();

  std::int64_t index() const { return index_; }
  // The exact position where the current fast period begins, in samples of the stream.
  double position() const;
  // That position rounded to the nearest sample (halves up).
  std::int64_t sample() const;

  // Fast period k's start in samples from a run's origin, rounded: round(k*2048*rate/1193182).
  static std::int64_t boundary_sample(std::int64_t k, std::int64_t rate_hz);

 private:
  std::int64_t step_;  // samples per fast period, in 1193182ths
  std::int64_t index_ = 0;
  std::int64_t whole_ = 0;      // samples
  std::int64_t remainder_ = 0;  // 1193182ths of a sample, 0 <= remainder_ < 1193182
};

}  // namespace zolt
