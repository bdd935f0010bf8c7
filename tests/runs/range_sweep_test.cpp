/*
 * Types the answers for a sweep, runs range_sweep on virtual time and checks the stored settings,
 * the tones and the screen. The questions come in a fixed order: beginning, end, step, pause, tone
 * length, minutes. An empty step chooses the continuous sweep, which skips the pause and the tone
 * length, so its scripts are two answers shorter. Several tests give .0001 minutes, or 0.006
 * seconds, which is over before a second pass can begin and so leaves one pass to compare.
 */
#include "runs/range_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace zolt {
namespace {

using testing::ProgramFixture;

// A key for the end screen, pressed long after any sweep of these tests is over.
constexpr double later = 30 * 86400.0;

// Stops after `most` tones, since a long run repeats its pass many times. A limit above the
// expected count also shows that nothing followed: three frequencies returned for a limit of 4
// mean that only three tones were played.
std::vector<int> frequencies(const testing::RecordingToneDevice& tones, std::size_t most) {
  std::vector<int> hz;
  for (const auto& tone : tones.tones()) {
    if (hz.size() == most) break;
    hz.push_back(tone.frequency);
  }
  return hz;
}

// In the first case 36.9 is refused and 37 taken as the beginning, then 40000 and -1 are refused
// and 38 taken as the end. The two empty answers choose the continuous sweep and one minute.
TEST(RangeSweep, AsksAgainOutsideTheRangeAndFillsInTheDefaults) {
  struct Case {
    const char* name;
    const char* typed;
    float begin, end, step, step_seconds, pause_seconds, minutes;
  };
  const std::vector<Case> cases{
      {"continuous sweep by default", "36.9\r37\r40000\r-1\r38\r\r\r", 37, 38, 1, 1.0f / 90.0f,
       0.1f, 1},
      {"stepped with the default delay", "100\r32767\r5000\r\r.5\r\r", 100, 32767, 5000, 0.5f, 0.1f,
       1},
      {"stepped with every answer", "100\r200\r-50\r.3\r.5\r2\r", 100, 200, -50, 0.5f, 0.3f, 2},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.type(c.typed).type_at(later, "x");
    EXPECT_EQ(f.ending_of(range_sweep), "restart") << c.name;
    EXPECT_EQ(f.state.sweep_begin, c.begin) << c.name;
    EXPECT_EQ(f.state.sweep_end, c.end) << c.name;
    EXPECT_EQ(f.state.sweep_step, c.step) << c.name;
    EXPECT_EQ(f.state.step_seconds, c.step_seconds) << c.name;
    EXPECT_EQ(f.state.pause_seconds, c.pause_seconds) << c.name;
    EXPECT_EQ(f.state.minutes, c.minutes) << c.name;
  }
}

// Two separate limits are tested. The banner belongs to tones below 0.04 seconds, while the line
// for each tone and the pause are already there at .035 but not at .03, so .035 gets all three.
TEST(RangeSweep, ShortTonesGetTheBannerLongerOnesTheirLineAndThePause) {
  struct Case {
    const char* duration;
    bool banner, per_tone_line, pause;
  };
  // 0.04 typed is the same single as the constant 0.04, so it is not below it.
  const std::vector<Case> cases{
      {".04", false, true, true},
      {".035", true, true, true},
      {".03", true, false, false},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.type(std::string("100\r102\r1\r\r") + c.duration + "\r.0001\r").type_at(later, "x");
    EXPECT_EQ(f.ending_of(range_sweep), "restart") << c.duration;
    ASSERT_EQ(frequencies(f.tones, 4), (std::vector<int>{100, 101, 102})) << c.duration;
    EXPECT_EQ(f.history.showed(12, "Sweeping from  100  to  102  cycles  .0001  times."), c.banner)
        << c.duration;
    EXPECT_EQ(
        f.history.showed(16, std::string("Frequency   102  Duration  ") + c.duration + "  seconds"),
        c.per_tone_line)
        << c.duration;
    const auto& tones = f.tones.tones();
    // Measured from the moment the first tone was queued to the call for the second; 0.1 seconds
    // is the default pause, chosen by the empty fourth answer.
    EXPECT_EQ(tones[1].called_at - tones[0].queued_at >= 0.1, c.pause) << c.duration;
  }
}

TEST(RangeSweep, ContinuousSweepPlaysEveryCycleInSixFastPeriodTones) {
  ProgramFixture f;
  const double start = f.clock.now();
  f.keys.type("100\r200\r\r.02\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(range_sweep), "restart");
  std::vector<int> pass;
  for (int hz = 100; hz <= 200; ++hz) pass.push_back(hz);
  pass.push_back(100);
  EXPECT_EQ(frequencies(f.tones, 102), pass);
  for (const auto& tone : f.tones.tones()) {
    ASSERT_FLOAT_EQ(tone.duration_ticks, 0.2f);
    ASSERT_EQ(tone.length_periods, 6u);
  }
  // No pause: each tone is asked for while the one before still sounds.
  EXPECT_EQ(f.tones.tones()[1].called_at, f.tones.tones()[0].queued_at);
  EXPECT_TRUE(f.history.showed(12, "Sweeping from  100  to  200  cycles  .02  times."));
  // The row only ever held empty text, so no line for a single tone was written there.
  EXPECT_EQ(f.history.row(16), (std::vector<std::string>{""}));
  // The .02 minutes typed are 1.2 seconds.
  EXPECT_GE(f.keys.waits().back() - start, 1.2);
}

// A positive step from 500 cannot reach 400, so a pass has no tones, yet the run still lasts its
// default minute before the end screen waits for a key.
TEST(RangeSweep, EndBelowTheBeginningWaitsOutTheMinutesSilently) {
  ProgramFixture f;
  const double start = f.clock.now();
  f.keys.type("500\r400\r10\r\r.5\r\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(range_sweep), "restart");
  EXPECT_TRUE(f.tones.tones().empty());
  EXPECT_GE(f.keys.waits().back() - start, 60.0);
  EXPECT_LT(f.keys.waits().back() - start, 60.05);
  EXPECT_EQ(f.row(23), "All done.....                          Touch any key to return to menu.");
  EXPECT_EQ(f.screen.cell(23, 40).attribute, (Attribute{15, 1, true}));
}

// Going down from 80 by 40 reaches 0, which is accepted and recorded as a tone of frequency 0.
// Going down from 100 by 40 reaches 20 after 60, and that raises error 5 with only the first two
// tones recorded.
TEST(RangeSweep, NegativeStepsSweepDownwards) {
  struct Case {
    const char* name;
    const char* typed;
    const char* ending;
    std::vector<int> played;
  };
  const std::vector<Case> cases{
      {"down to the end", "200\r100\r-50\r\r.5\r.0001\r", "restart", {200, 150, 100}},
      {"down through silence", "80\r0\r-40\r\r.5\r.0001\r", "restart", {80, 40, 0}},
      {"down below 37", "100\r0\r-40\r\r.5\r.0001\r", "error 5 at 500", {100, 60}},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.type(c.typed).type_at(later, "x");
    EXPECT_EQ(f.ending_of(range_sweep), c.ending) << c.name;
    EXPECT_EQ(frequencies(f.tones, 4), c.played) << c.name;
  }
}

// A full pass would be ten tones, from 100 to 1000, and the limit of 10 leaves room for all of
// them, so a list ending at 300 shows that the abort stopped the sweep there.
TEST(RangeSweep, SlashAbortsAtTheNextTone) {
  ProgramFixture f;
  const double start = f.clock.now();
  f.keys.type("100\r1000\r100\r\r2\r\r").type_at(start + 3, "/");
  EXPECT_EQ(f.ending_of(range_sweep), "restart");
  // Two-second tones: the "/" typed while the second sounds is seen once the third is queued.
  EXPECT_EQ(frequencies(f.tones, 10), (std::vector<int>{100, 200, 300}));
}

}  // namespace
}  // namespace zolt
