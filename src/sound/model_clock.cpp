/*
 * Computes M as a straight line from a base point, held at or above a floor that at() raises.
 * Changes of mode settle the floor first, then move the base or freeze M.
 */
#include "sound/model_clock.h"

#include <algorithm>
#include <cmath>

namespace zolt {

constexpr double ns_per_second = 1e9;

ModelClock::ModelClock(int rate_hz, std::int64_t now_ns) : rate_hz_(rate_hz), base_ns_(now_ns) {}

double ModelClock::run_value(std::int64_t now_ns) const {
  if (frozen_) return floor_;
  // A now_ns earlier than the base counts as no time passed.
  const auto elapsed = static_cast<double>(std::max<std::int64_t>(now_ns - base_ns_, 0));
  return std::max(floor_, base_m_ + elapsed * rate_hz_ / ns_per_second);
}

double ModelClock::peek(std::int64_t now_ns) const {
  return run_value(now_ns);
}

double ModelClock::at(std::int64_t now_ns) {
  floor_ = run_value(now_ns);
  return floor_;
}

void ModelClock::freeze(std::int64_t now_ns, double at_least) {
  floor_ = std::max(at(now_ns), at_least);
  frozen_ = true;
}

void ModelClock::run_by_clock(std::int64_t now_ns) {
  base_m_ = at(now_ns);
  base_ns_ = now_ns;
  frozen_ = false;
}

void ModelClock::follow(double device_m, std::int64_t now_ns) {
  // Raises the floor along the old line before the base it depends on is replaced.
  at(now_ns);
  base_m_ = device_m;
  base_ns_ = now_ns;
  frozen_ = false;
  // With the floor at 1000 and device_m at 990, M stays 1000 until the clock has added 10 samples.
  floor_ = std::max(floor_, device_m);
}

std::int64_t ModelClock::time_of(double m, std::int64_t now_ns) const {
  if (m <= run_value(now_ns)) return now_ns;
  if (frozen_) return -1;
  // One nanosecond more, so that rounding never leaves M a hair short of `m` then.
  const double wait_ns = (m - base_m_) * ns_per_second / rate_hz_;
  // For m one sample above base_m_ at 48000 Hz, 20833.3 ns rounds up to 20834, giving 20835 after
  // the base.
  return std::max(now_ns, base_ns_ + static_cast<std::int64_t>(std::ceil(wait_ns)) + 1);
}

}  // namespace zolt
