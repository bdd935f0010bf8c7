/*
 * Checks the progress line and the verbose pass messages of a run against a virtual clock, so
 * elapsed time is exact and no test waits. A run is set up with set_run, started with pass_begins
 * and fed by tone_queued; line() then gives the text for the clock's current time. The share done
 * comes from the minutes when they are given, otherwise from the tones queued.
 */
#include "headless/run_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/virtual_time.h"

namespace zolt {
namespace {

using testing::VirtualClock;

// A progress that draws nowhere: the line is read as it would be drawn.
struct Progress {
  explicit Progress(float minutes, int tones_in_pass = 0) : progress(-1, false, false, clock) {
    progress.set_run(minutes, tones_in_pass);
  }
  // Must stay declared before progress: members are constructed in this order, and progress is
  // handed the clock.
  VirtualClock clock;
  RunProgress progress;
};

TEST(RunProgress, TheLineShowsTheToneTheMinutesLeftAndTheRunsShare) {
  Progress p(2);
  p.progress.pass_begins();
  // The length counts eighteenths of a second: 18 shows as 1.000 s, and 9 below as 0.500 s.
  p.progress.tone_queued(440, 18);
  EXPECT_EQ(p.progress.line(),
            "  440 Hz    1.000 s    2.0 minutes remaining [....................]   0%");
  // 30 s of 2 minutes is a quarter: 5 of the 20 cells, with 1.5 minutes left.
  p.clock.sleep_seconds(30);
  p.progress.tone_queued(1000, 9);
  EXPECT_EQ(p.progress.line(),
            " 1000 Hz    0.500 s    1.5 minutes remaining [#####...............]  25%");
  // A last pass that runs past the minutes stays at 100 %.
  p.clock.sleep_seconds(100);
  // 130 s have passed, so 2 - 2.17 minutes shows as -0.2; only the share is capped.
  EXPECT_EQ(p.progress.line(),
            " 1000 Hz    0.500 s   -0.2 minutes remaining [####################] 100%");
}

TEST(RunProgress, ARunOfOnePassCountsItsTones) {
  Progress p(0, 4);
  p.progress.pass_begins();
  for (int k = 0; k < 3; ++k) p.progress.tone_queued(440, 18);
  p.clock.sleep_seconds(30);
  // Three of four tones make 75 %, or 15 cells; the 30 s slept play no part.
  EXPECT_NE(p.progress.line().find("[###############.....]  75%"), std::string::npos)
      << p.progress.line();
  p.progress.tone_queued(440, 18);
  // A fifth tone in a pass of four must not push the share above 100 %.
  p.progress.tone_queued(440, 18);
  EXPECT_NE(p.progress.line().find("[####################] 100%"), std::string::npos)
      << p.progress.line();
}

TEST(RunProgress, VerboseSaysEachPassAsAPlainLine) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    VirtualClock clock;
    RunProgress progress(pipe_fds[1], false, true, clock);
    progress.set_run(1, 0);
    progress.pass_begins();
    clock.sleep_seconds(15);
    // 15 s is a quarter of a minute, and the 0.75 left prints as 0.8.
    progress.pass_begins();
  }
  ::close(pipe_fds[1]);
  // Zeroed, and read one byte short, so that the text always ends in a byte 0.
  char text[256] = {};
  const ssize_t got = ::read(pipe_fds[0], text, sizeof text - 1);
  ::close(pipe_fds[0]);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(text),
            "zolt: pass 1, 1.0 minutes remaining\nzolt: pass 2, 0.8 minutes remaining\n");
}

}  // namespace
}  // namespace zolt
