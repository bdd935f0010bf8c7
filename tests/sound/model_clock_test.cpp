/*
 * Steps a model clock through times given in nanoseconds and checks its position M in samples. M
 * runs by the clock, is corrected by the device's position, and stands still while frozen. The
 * reverse question, when M will reach a position, is checked as well.
 */
#include "sound/model_clock.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

constexpr std::int64_t ms = 1'000'000;

// A table of looks: each row does one thing at a time and says what M is then, in
// samples of 48 kHz (48 a millisecond).
TEST(ModelClock, RunsOnTheClockFollowsTheDeviceAndNeverGoesBack) {
  enum class Do { read, follow, freeze, by_clock };
  struct Row {
    const char* what;
    Do action;
    std::int64_t at_ms;
    double device_m;
    double expected_m;
  };
  // The rows share one clock, so their order matters. At 20 ms M is 1080 and the device 1000, so M
  // waits: at 21 ms the device would be at 1048, still behind, and at 22 ms at 1096, which M takes
  // over.
  const Row rows[] = {
      {"runs on the clock from the start", Do::read, 10, 0, 480},
      {"a device ahead moves M on", Do::follow, 10, 600, 600},
      {"and M runs on from there", Do::read, 20, 0, 1080},
      {"a device a little behind holds M", Do::follow, 20, 1000, 1080},
      {"until it has caught up", Do::read, 21, 0, 1080},
      {"then M runs with it again", Do::read, 22, 0, 1096},
      {"a stream opening holds M still", Do::freeze, 22, 0, 1096},
      {"however long it takes", Do::read, 500, 0, 1096},
      {"the stream runs: M follows it", Do::follow, 500, 1100, 1100},
      {"the device stops: M goes on by the clock", Do::read, 600, 0, 1100 + 4800},
      {"without a device, by the clock from where it stood", Do::by_clock, 600, 0, 5900},
      {"", Do::read, 610, 0, 6380},
  };
  ModelClock clock(48000, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::int64_t now = row.at_ms * ms;
    switch (row.action) {
      case Do::read:
        break;
      case Do::follow:
        clock.follow(row.device_m, now);
        break;
      case Do::freeze:
        clock.freeze(now);
        break;
      case Do::by_clock:
        clock.run_by_clock(now);
        break;
    }
    EXPECT_NEAR(clock.at(now), row.expected_m, 1e-6);
  }
}

TEST(ModelClock, TellsWhenItReachesAPosition) {
  ModelClock clock(48000, 0);
  EXPECT_EQ(clock.time_of(0, 5 * ms), 5 * ms) << "already there";
  // 4800 samples at 48 a millisecond take 100 ms. The time may be a nanosecond or two off, but M
  // must have reached the position by then.
  const std::int64_t when = clock.time_of(4800, 0);
  EXPECT_NEAR(static_cast<double>(when), 100.0 * ms, 2);
  EXPECT_GE(clock.at(when), 4800) << "never a hair short";
  clock.freeze(when);
  EXPECT_EQ(clock.time_of(5000, when), -1) << "standing still: only a change can tell";
  clock.freeze(when, 4900.5);
  EXPECT_EQ(clock.at(when), 4900.5) << "a freeze may move M on to where a run begins";
}

}  // namespace
}  // namespace zolt
