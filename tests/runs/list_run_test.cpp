/*
 * Checks the band arithmetic on its own and then the list run, against a simulated clock, scripted
 * keys and a recording tone device. A list-run test types the answers to the minutes and
 * percentage questions before it calls ending_of, which gives the outcome as text such as
 * "restart" or "error 5 at 400". The recorded tones, screen rows and key waits are read
 * afterwards. A run that reaches its end waits for one more key, which the script must supply.
 */
#include "runs/list_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/program_fixture.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

using testing::ProgramFixture;

// A key for the finish screen, pressed long after any run of these tests is over.
constexpr double later = 30 * 86400.0;

void load(ProgramState& s, const std::vector<std::pair<float, float>>& entries) {
  s.list.clear();
  for (const auto& [freq, dur] : entries) s.list.append(freq, dur);
}

std::vector<int> frequencies(const testing::RecordingToneDevice& tones) {
  std::vector<int> hz;
  for (const auto& tone : tones.tones()) hz.push_back(tone.frequency);
  return hz;
}

// For 1 % of 1000 the stored factors are about 1.00999999 and 0.99000001, so the ends floor to
// 1009 and 990 and the one second is divided by their distance, 19. Nothing clamps the lower end:
// 150 % of 440 gives -220.
TEST(BandAround, FloorsTheProductsOfTheSingleFactors) {
  struct Case {
    float percent, frequency, duration;
    float lo, hi, step_seconds;
  };
  // 10 % stores up as 1.1000000238 and down as 0.8999999762: 1000 times down is just
  // below 900, which double factors (900) or a single product (900) would not give.
  const std::vector<Case> cases{
      {10, 1000, 2, 899, 1100, 2.0f / 201.0f},
      {1, 1000, 1, 990, 1009, 1.0f / 19.0f},
      {50, 440, 3, 220, 660, 3.0f / 440.0f},
      {100, 440, 1, 0, 880, 1.0f / 880.0f},
      {150, 440, 1, -220, 1100, 1.0f / 1320.0f},
      {0.001f, 37, 1, 36, 37, 1.0f},
      // Factors rounded once: 0.91 and 0.4 stored, not 1 - 0.09 or 1 - 0.6 of singles.
      {9, 100, 1, 91, 109, 1.0f / 18.0f},
      {60, 440, 1, 176, 704, 1.0f / 528.0f},
  };
  for (const Case& c : cases) {
    const Band band = band_around(c.frequency, c.duration, c.percent);
    const std::string name = std::to_string(c.percent) + " % of " + std::to_string(c.frequency);
    EXPECT_EQ(band.lo, c.lo) << name;
    EXPECT_EQ(band.hi, c.hi) << name;
    EXPECT_EQ(band.step_seconds, c.step_seconds) << name;
  }
}

TEST(BandAround, RaisesTheErrorsIeeeArithmeticWouldHide) {
  struct Case {
    const char* name;
    float percent, frequency, duration;
    int error;
  };
  // Both ends of the first band, about 440.456 and 440.544, floor to 440, and a factor moved by
  // 1e-10 rounds back to 1 in single precision, so the duration would be divided by 0. In the last
  // case 3e38 times 1.5 is 4.5e38, above the single limit of about 3.4e38.
  const std::vector<Case> cases{
      {"a band of no width", 0.01f, 440.5f, 1, error::division_by_zero},
      {"a percentage too small to move the factors", 1e-8f, 37, 1, error::division_by_zero},
      {"an upper end beyond the single range", 50, 3e38f, 1, error::overflow},
  };
  for (const Case& c : cases) {
    try {
      band_around(c.frequency, c.duration, c.percent);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error) << c.name;
    }
  }
}

TEST(ListRun, MinutesZeroPlaysOnePassBackToBack) {
  ProgramFixture f;
  load(f.state, {{440, 1}, {880, 1}});
  // Zero minutes, then Enter alone for no sweep; the x is for the finish screen.
  f.keys.type("0\r\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  ASSERT_EQ(frequencies(f.tones), (std::vector<int>{440, 880}));
  for (const auto& tone : f.tones.tones()) EXPECT_EQ(tone.length_periods, 594u);
  EXPECT_DOUBLE_EQ(f.tones.tones()[1].start, f.tones.tones()[0].end());
  EXPECT_EQ(f.state.scratch_text, "x");
  EXPECT_EQ(f.row(23), "Finished with this run. Touch anykey to continue.");
  EXPECT_EQ(f.screen.cell(23, 1).attribute, (Attribute{15, 1, false}));
  EXPECT_EQ(f.screen.cell(23, 25).attribute, (Attribute{10, 1, true}));
}

TEST(ListRun, EmptyListWaitsOutItsMinutesWithoutAbortChecks) {
  ProgramFixture f;
  const double start = f.clock.now();
  // The "/" stays in the type-ahead: an empty pass makes no abort check, so the finish
  // screen is what reads it.
  f.keys.type("1\r\r/");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  EXPECT_TRUE(f.tones.tones().empty());
  EXPECT_EQ(f.state.scratch_text, "/");
  // The last wait recorded is the finish screen's, so its time marks when the run's minute was
  // over.
  EXPECT_GE(f.keys.waits().back() - start, 60.0);
  EXPECT_LT(f.keys.waits().back() - start, 60.05);
  EXPECT_EQ(f.row(23), "Finished with this run. Touch anykey to continue.");
}

TEST(ListRun, ShowsTheHeaderTheStatusLineAndTheMinutesRemaining) {
  ProgramFixture f;
  load(f.state, {{440.4f, 30}});
  f.keys.type("1\r\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  // 30 s tones (17820 fast periods, 30.59 s): shown at 0, 30.6 and 61.2 s, after which
  // the minute is over.
  EXPECT_EQ(frequencies(f.tones), (std::vector<int>{440, 440, 440}));
  EXPECT_EQ(f.row(3), "How many minutes ? 1");
  EXPECT_EQ(f.row(4), "What % of each frequency do you want to sweep C/R=0 ?");
  EXPECT_EQ(f.row(8), "Outputting frequencies.  To abort touch the / key.");
  EXPECT_EQ(f.screen.cell(8, 1).attribute, (Attribute{15, 1, true}));
  EXPECT_TRUE(f.history.showed(10, " CPS  Sec."));  // the finish screen blanks row 10
  // At 30.6 s there are 1 - 0.51 = 0.49 minutes left, shown as 0.5; at 61.2 s the rest is -0.02
  // and keeps its sign as -0.0.
  for (const char* remaining : {"  1.0", "  0.5", " -0.0"}) {
    EXPECT_TRUE(f.history.showed(11, std::string("There are ") + remaining + " minutes remaining"))
        << remaining;
  }
  EXPECT_EQ(f.row(11), " 440   30     There are  -0.0 minutes remaining");
}

TEST(ListRun, BandModeSweepsEveryWholeFrequencyOfTheBand) {
  ProgramFixture f;
  load(f.state, {{1000, 2}});
  f.keys.type("0\r10\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  std::vector<int> expected;
  // Both ends are played, 1100 - 899 + 1 = 202 tones, while each is given 2/201 s, so together
  // they are given slightly more than the entry's 2 seconds.
  for (int k = 899; k <= 1100; ++k) expected.push_back(k);
  EXPECT_EQ(frequencies(f.tones), expected);
  for (const auto& tone : f.tones.tones()) {
    ASSERT_EQ(tone.duration_ticks, 2.0f / 201.0f * 18.0f);
  }
  EXPECT_EQ(f.row(11).substr(0, 9), "1100    2");
}

TEST(ListRun, FailuresStopTheRunWithTheirErrorAtTheListRunsPoint) {
  struct Case {
    const char* name;
    float frequency, duration;
    const char* percent;
    const char* ending;
    std::vector<int> played;
  };
  // 1 % below 37 is 36.63, floored to 36, and that first tone already raises error 5. At 100 % the
  // band starts from 0: the 0 is accepted and recorded, and the next frequency, 1, raises the
  // error.
  const std::vector<Case> cases{
      {"a band around 37 reaches 36", 37, 1, "1", "error 5 at 400", {}},
      {"a band of no width", 440.5f, 1, ".01", "error 11 at 400", {}},
      {"a frequency beyond 32767", 40000, 1, "", "error 6 at 400", {}},
      {"a frequency that rounds to 32768", 32767.5f, 1, "", "error 6 at 400", {}},
      {"a negative duration", 440, -1, "", "error 5 at 400", {}},
      {"a band of 100 % starts with silence", 440, 100, "100", "error 5 at 400", {0}},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    load(f.state, {{c.frequency, c.duration}});
    f.keys.type(std::string("0\r") + c.percent + "\r").type_at(later, "x");
    EXPECT_EQ(f.ending_of(list_run), c.ending) << c.name;
    EXPECT_EQ(frequencies(f.tones), c.played) << c.name;
  }
}

TEST(ListRun, NegativePercentagePlaysEachEntryAsOneTone) {
  ProgramFixture f;
  load(f.state, {{440, 1}});
  f.keys.type("0\r-5\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  EXPECT_EQ(frequencies(f.tones), (std::vector<int>{440}));
}

TEST(ListRun, SlashIsSeenAtTheNextAbortCheckWhileTheNewToneSounds) {
  ProgramFixture f;
  load(f.state, {{440, 1}, {550, 1}, {660, 1}});
  const double start = f.clock.now();
  f.keys.type("0\r\r").type_at(start + 0.5, "/");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  // Typed during the first tone, the "/" waits for the check after the second is queued.
  EXPECT_EQ(frequencies(f.tones), (std::vector<int>{440, 550}));
  EXPECT_GT(f.clock.now(), f.tones.tones()[0].end());
  // The restart leaves list_run with the second tone still sounding; 660 was never queued.
  EXPECT_TRUE(f.tones.sounding_at(f.clock.now()));
}

TEST(ListRun, EachAbortCheckConsumesOneOtherKey) {
  ProgramFixture f;
  load(f.state, {{440, 1}, {550, 1}, {660, 1}, {770, 1}});
  // The a and the b are each used up by a check of their own, and the third check meets the slash.
  // 660 is not played, so all three checks come before it would be queued.
  f.keys.type("0\r\rab/");
  EXPECT_EQ(f.ending_of(list_run), "restart");
  EXPECT_EQ(frequencies(f.tones), (std::vector<int>{440, 550}));
}

TEST(ListRun, LastsItsMinutesAlsoAcrossMidnight) {
  struct Case {
    const char* name;
    double start_of_day;
    float tone_seconds;
    const char* minutes;
    double run_seconds;
  };
  // 86370 is 30 s before midnight, so that run ends 30 s into the next day; 1500 minutes are 90000
  // s, longer than a day's 86400.
  const std::vector<Case> cases{
      {"within a day", 36000.0, 10, "1", 60.0},
      {"across midnight", 86370.0, 10, "1", 60.0},
      {"longer than a day", 80000.0, 100, "1500", 90000.0},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.start_of_day);
    load(f.state, {{440, c.tone_seconds}});
    f.keys.type(std::string(c.minutes) + "\r\r").type_at(later, "x");
    EXPECT_EQ(f.ending_of(list_run), "restart") << c.name;
    // At least the minutes, and at most one pass (one tone and its pause) more.
    const double ran = f.keys.waits().back() - c.start_of_day;
    // Takes the pass from the recorded tone, whose sounding length can differ from the seconds
    // asked for, as 30 s became 30.59 s in the status line test; 0.2 s allows for the pause.
    const double pass = f.tones.tones().front().end() - f.tones.tones().front().start + 0.2;
    EXPECT_GE(ran, c.run_seconds) << c.name;
    EXPECT_LE(ran, c.run_seconds + pass) << c.name;
  }
}

}  // namespace
}  // namespace zolt
