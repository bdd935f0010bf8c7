/*
 * Steps through the sample positions of fast periods in whole numbers: restart sets the origin,
 * each advance adds one period and carries whole samples out of the remainder, and boundary_sample
 * finds a rounded start directly from k.
 */
#include "sound/render/fast_period_clock.h"

#include "sound/timeline/tone_rules.h"

namespace zolt {

void FastPeriodClock::restart(std::int64_t origin) {
  index_ = 0;
  whole_ = origin;
  remainder_ = 0;
}

void FastPeriodClock::advance() {
  ++index_;
  // At 44100 Hz step_ is 90316800, so the first advance from 0 gives 75 whole samples and
  // remainder 828150, which sample() rounds to 76.
  remainder_ += step_;
  whole_ += remainder_ / timer_clock_hz;
  remainder_ %= timer_clock_hz;
}

double FastPeriodClock::position() const {
  return static_cast<double>(whole_) + static_cast<double>(remainder_) / timer_clock_hz;
}

std::int64_t FastPeriodClock::sample() const {
  return whole_ + (2 * remainder_ >= timer_clock_hz ? 1 : 0);
}

std::int64_t FastPeriodClock::boundary_sample(std::int64_t k, std::int64_t rate_hz) {
  // k * 2048 * rate overflows 64 bits only beyond 10^11 fast periods (about 5 years).
  const __int128 numerator = static_cast<__int128>(k) * fast_period_cycles * rate_hz;
  return static_cast<std::int64_t>((2 * numerator + timer_clock_hz) / (2 * timer_clock_hz));
}

}  // namespace zolt
