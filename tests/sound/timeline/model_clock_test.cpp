/*
 * Drives a clock that turns nanoseconds into a sample position M, and back into the time at which
 * a position is reached. The caller passes the time into every call, so the tests choose their
 * instants freely and need no waiting. Holding, releasing and correcting the rate must each leave
 * M continuous and change just how it runs from then on.
 */
#include "sound/timeline/model_clock.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

constexpr std::int64_t ms = 1'000'000;

// A table of looks: each row does one thing at a time and says what M is then, in
// samples of 48 kHz (48 a millisecond).
TEST(ModelClock, RunsOnTheClockAndStandsStillOnlyWhileHeld) {
  enum class Do { read, hold, run, correct };
  struct Row {
    const char* what;
    Do action;
    std::int64_t at_ms;
    double correction;
    double expected_m;
  };
  // The rows share one clock, so their order matters. A new correction replaces the old one
  // instead of adding to it: after +500 ppm, -500 ppm gives 48000 * 0.9995 = 47976 samples in the
  // next second, not 48000.
  const Row rows[] = {
      {"runs on the clock from the start", Do::read, 10, 0, 480},
      {"a tone waiting for the device to open holds it", Do::hold, 10, 0, 480},
      {"however long the opening takes", Do::read, 500, 0, 480},
      {"the first write lets it run from where it stood", Do::run, 500, 0, 480},
      {"", Do::read, 510, 0, 960},
      {"a rate correction changes nothing at once", Do::correct, 510, 500e-6, 960},
      {"and then runs 500 ppm faster", Do::read, 1510, 0, 960 + 48000 * 1.0005},
      {"a correction back", Do::correct, 1510, -500e-6, 960 + 48000 * 1.0005},
      {"runs 500 ppm slower", Do::read, 2510, 0, 960 + 48000 * 1.0005 + 48000 * 0.9995},
  };
  ModelClock clock(48000, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::int64_t now = row.at_ms * ms;
    switch (row.action) {
      case Do::read:
        break;
      case Do::hold:
        clock.hold(now);
        break;
      case Do::run:
        clock.run_from(now);
        break;
      case Do::correct:
        clock.set_correction(row.correction, now);
        break;
    }
    // Read at the same instant as the action, so a hold, release or correction that made M jump
    // would show here.
    EXPECT_NEAR(clock.at(now), row.expected_m, 1e-6);
  }
}

TEST(ModelClock, TellsWhenItReachesAPosition) {
  ModelClock clock(48000, 0);
  EXPECT_EQ(clock.time_of(0, 5 * ms), 5 * ms) << "already there";
  const std::int64_t when = clock.time_of(4800, 0);
  EXPECT_NEAR(static_cast<double>(when), 100.0 * ms, 2);
  // The time is a whole number of nanoseconds, so it has to err on the late side: a caller that
  // wakes then must find the position reached.
  EXPECT_GE(clock.at(when), 4800) << "never a hair short";
  clock.set_correction(500e-6, when);
  const std::int64_t faster = clock.time_of(9600, when);
  EXPECT_NEAR(static_cast<double>(faster - when), 100.0 * ms / 1.0005, 2) << "at the new rate";
  EXPECT_GE(clock.at(faster), 9600);
  clock.hold(faster);
  // Position 20000 still lies ahead, but a held clock has no time at which it gets there, and -1
  // stands for that.
  EXPECT_EQ(clock.time_of(20000, faster), -1) << "standing still: only a change can tell";
}

}  // namespace
}  // namespace zolt
