/*
 * Keeps M as a base point and a speed, so that a reading is one linear step from the base. A
 * change to a running clock first moves the base to the present M, which then goes on without a
 * jump.
 */
#include "sound/timeline/model_clock.h"

#include <algorithm>
#include <cmath>

namespace zolt {

constexpr double ns_per_second = 1e9;

ModelClock::ModelClock(int rate_hz, std::int64_t now_ns) : rate_hz_(rate_hz), base_ns_(now_ns) {}

double ModelClock::speed() const {
  return rate_hz_ * (1 + correction_) / ns_per_second;
}

double ModelClock::at(std::int64_t now_ns) const {
  if (held_) return base_m_;
  const auto elapsed = static_cast<double>(std::max<std::int64_t>(now_ns - base_ns_, 0));
  return base_m_ + elapsed * speed();
}

void ModelClock::hold(std::int64_t now_ns) {
  base_m_ = at(now_ns);
  base_ns_ = now_ns;
  held_ = true;
}

void ModelClock::run_from(std::int64_t now_ns) {
  base_m_ = at(now_ns);
  base_ns_ = std::max(now_ns, base_ns_);
  held_ = false;
}

void ModelClock::set_correction(double correction, std::int64_t now_ns) {
  if (!held_) {
    base_m_ = at(now_ns);
    // A start that still lies ahead keeps its time, since M stands at its base until then; taking
    // the earlier time would set M running too soon.
    base_ns_ = std::max(now_ns, base_ns_);
  }
  correction_ = correction;
}

std::int64_t ModelClock::time_of(double m, std::int64_t now_ns) const {
  if (m <= at(now_ns)) return now_ns;
  if (held_) return -1;
  // One nanosecond more, so that rounding never leaves M a hair short of `m` then.
  const double wait_ns = (m - base_m_) / speed();
  return std::max(now_ns, base_ns_ + static_cast<std::int64_t>(std::ceil(wait_ns)) + 1);
}

}  // namespace zolt
