/*
 * Feeds made-up series of playback reports to a detector that works out how long a stream took to
 * start being heard. Each look implies a start-up time, the elapsed time less the length of the
 * samples heard, and the detector settles once that value has held steady. The series cover
 * truthful reports, false starts and reports that must never settle.
 */
#include "sound/settling_delay.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt {
namespace {

struct Look {
  double elapsed_ms;
  std::int64_t heard;
};

// Feeds the looks in turn; returns the look at which the delay settled (-1: never) and the
// start-up time it implied.
std::pair<int, double> settle(const std::vector<Look>& looks) {
  // One detector takes the whole series, since it judges each look against earlier ones. Its
  // start-up time is read once `look` has returned true.
  SettlingDelay delay;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto elapsed = static_cast<std::int64_t>(looks[i].elapsed_ms * 1e6);
    if (delay.look(elapsed, looks[i].heard, 48000))
      return {static_cast<int>(i), delay.start_up_ns() / 1e6};
  }
  return {-1, 0};
}

// Looks every 2 ms at a stream heard from `start_ms` on, from `from_ms` to `to_ms`.
std::vector<Look> steady(double start_ms, double from_ms, double to_ms) {
  std::vector<Look> looks;
  for (double t = from_ms; t <= to_ms; t += 2)
    looks.push_back({t, static_cast<std::int64_t>((t - start_ms) * 48)});
  return looks;
}

TEST(SettlingDelay, BelievesReportsOnlyOnceTheStartUpTheyImplyHoldsSteady) {
  {
    SCOPED_TRACE("a server that reports the truth from the first look");
    const auto [at, start_up] = settle(steady(6, 8, 60));
    // At 8 ms, 96 samples (2 ms) are heard, which implies 6 ms, as does each later look.
    EXPECT_EQ(at, 8);  // 16 ms after the first look
    EXPECT_NEAR(start_up, 6, 0.05);
  }
  {
    SCOPED_TRACE("reports that agree for 2 ms, stand still, and then tell the truth");
    // The first two looks both imply about -0.1 ms, but the count then stands at 259 and the
    // implied time climbs to 2.2 and 4.3 ms. Settling before index 4 would mean believing that
    // short agreement.
    std::vector<Look> looks = {{3.1, 153}, {5.3, 259}, {7.6, 259}, {9.7, 259}};
    for (const Look& look : steady(6, 11.9, 60)) looks.push_back(look);
    const auto [at, start_up] = settle(looks);
    EXPECT_GE(at, 4);
    EXPECT_NEAR(start_up, 6, 0.05);
  }
  {
    SCOPED_TRACE("a first quantum played early, a pause of a cycle, then the stream");
    std::vector<Look> looks;
    // The count rises as if the start-up were 31 ms, but stops at 512 samples, under 11 ms of
    // sound. That is too short a steady stretch to be believed, and the standstill after it pushes
    // the implied time up.
    for (double t = 32.5; t < 43; t += 2.1)
      looks.push_back({t, std::min<std::int64_t>(static_cast<std::int64_t>((t - 31) * 48), 512)});
    for (double t = 43; t < 75; t += 2.1) looks.push_back({t, 512});
    for (const Look& look : steady(63, 75.4, 140)) looks.push_back(look);
    const auto [at, start_up] = settle(looks);
    EXPECT_GT(looks[static_cast<std::size_t>(at)].elapsed_ms, 75);
    EXPECT_NEAR(start_up, 63, 0.05);
  }
  {
    SCOPED_TRACE("nothing heard, or no delay reported: every sample written counts as heard");
    std::vector<Look> looks;
    // Here the count rises in blocks of 480 samples, 10 ms each, so the implied time swings
    // between 0 and 8 ms and does not hold steady.
    for (double t = 2; t < 500; t += 2)
      looks.push_back({t, static_cast<std::int64_t>(t / 10) * 480});
    EXPECT_EQ(settle(looks).first, -1);
    EXPECT_EQ(settle({{2, 0}, {4, 0}, {20, 0}, {40, 0}}).first, -1);
  }
}

}  // namespace
}  // namespace zolt
