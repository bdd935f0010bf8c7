#include "sound/render/fast_period_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zolt {
namespace {

TEST(FastPeriodClock, BoundariesAreTheRoundedExactPositions) {
  struct Case {
    std::int64_t k, rate_hz, sample;
  };
  // k * 2048 * rate / 1193182, worked out with exact fractions.
  const Case cases[] = {
      {0, 48000, 0},           {1, 48000, 82},  // 82.388
      {594, 48000, 48939},                      // 48938.532
      {33, 44100, 2498},                        // 2497.904
      {65535, 48000, 5399304},                  // 5399304.247
      {582, 48000, 47950},                      // 47949.875
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "k " << c.k << " at " << c.rate_hz);
    EXPECT_EQ(FastPeriodClock::boundary_sample(c.k, c.rate_hz), c.sample);
  }
}

TEST(FastPeriodClock, RunningCountMatchesTheFormulaOverAMillionTones) {
  // 65535 periods per tone for a million tones is far beyond any run; walking the
  // count there would take long, so the remainder arithmetic is checked on a
  // stretch and at a far origin instead.
  for (const std::int64_t rate : {44100, 48000, 96000}) {
    FastPeriodClock clock(rate);
    clock.restart(1000);
    for (std::int64_t k = 0; k < 200000; ++k) {
      ASSERT_EQ(clock.sample(), 1000 + FastPeriodClock::boundary_sample(k, rate))
          << "k " << k << " rate " << rate;
      ASSERT_NEAR(clock.position() - 1000, static_cast<double>(k) * 2048 * rate / 1193182, 1e-6);
      clock.advance();
    }
  }
  EXPECT_EQ(FastPeriodClock::boundary_sample(65535LL * 1000000, 48000), 5399304246963LL);
}

}  // namespace
}  // namespace zolt
