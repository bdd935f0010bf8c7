/*
 * Runs pulsed_run on virtual time and checks the recorded tones, the screen history and the way
 * the run ends. A test loads the frequency list, queues the answers for the minutes and the pulse
 * length, and then lets ending_of play the run through. A key timed at `later` answers the finish
 * screen, or the error report in the last test, which goes through run_program instead of calling
 * the activity directly. Times are compared with the clock read before the run, since the
 * fixture's clock need not start at zero.
 */
#include "runs/pulsed_run.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "shell/program_loop.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

using testing::ProgramFixture;

// A key for the finish screen, pressed long after any run of these tests is over.
constexpr double later = 30 * 86400.0;

// Clears first, so that the list holds just these entries, in this order, whatever was there
// before.
void load(ProgramState& s, const std::vector<std::pair<float, float>>& entries) {
  s.list.clear();
  for (const auto& [freq, dur] : entries) s.list.append(freq, dur);
}

std::vector<int> frequencies(const testing::RecordingToneDevice& tones) {
  std::vector<int> hz;
  for (const auto& tone : tones.tones()) hz.push_back(tone.frequency);
  return hz;
}

// The stored durations of 30 and 7 seconds do not shape the tones: both entries get the default
// burst of 500 milliseconds, which is 500 / 55.555 or about 9 ticks.
TEST(PulsedRun, EmptyAnswersPulseHalfSecondBurstsBackToBackForAMinute) {
  ProgramFixture f;
  load(f.state, {{440, 30}, {528, 7}});
  const double start = f.clock.now();
  f.keys.type("\r\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");

  EXPECT_EQ(f.state.minutes, 1);
  EXPECT_TRUE(f.history.showed(2, " How many minutes ?"));
  const auto& tones = f.tones.tones();
  ASSERT_GE(tones.size(), 2u);
  for (std::size_t k = 0; k < tones.size(); ++k) {
    EXPECT_EQ(tones[k].frequency, k % 2 == 0 ? 440 : 528) << k;
    EXPECT_EQ(tones[k].duration_ticks, 500.0f / 55.555f) << k;
    EXPECT_EQ(tones[k].length_periods, 297u) << k;
    if (k > 0) {
      EXPECT_DOUBLE_EQ(tones[k].start, tones[k - 1].end()) << k;
    }
  }
  // The minute is tested before each pass: the last pass started within it.
  EXPECT_LE(tones[tones.size() - 2].called_at - start, 60.0);
  // Two entries make a pass, so the tone second from the end opened the last one. That pass is
  // played out even though the minute ends during it, which puts its end past 60 seconds.
  EXPECT_GT(tones.back().end() - start, 60.0);
  EXPECT_EQ(f.row(23), "Finished with this run. Touch anykey to continue.");
  // The key that leaves the finish screen is kept in scratch_text.
  EXPECT_EQ(f.state.scratch_text, "x");
}

// The answer 1000 is over the limit of 999, so only the pulse question is asked again; the 2
// minutes already given stand.
TEST(PulsedRun, AsksAgainAboveTheLongestPulseAndShowsTheHeader) {
  ProgramFixture f;
  load(f.state, {{440, 3}});
  f.keys.type("2\r1000\r999\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");

  EXPECT_TRUE(f.history.showed(2, " How many minutes ? 2"));
  EXPECT_TRUE(f.history.showed(3, "Pulse length in milliseconds. (999 max)? 1000"));
  // The hint's line end leaves the cursor on row 24, where the question comes again.
  EXPECT_TRUE(f.history.showed(24, "Pulse length in milliseconds. (999 max)? 999"));
  EXPECT_TRUE(f.history.showed(23, std::string(29, ' ') + "/ = ABORT"));
  EXPECT_TRUE(f.history.showed(5, "Pulsing in  999  millisecond bursts for  2  minutes."));
  ASSERT_FALSE(f.tones.tones().empty());
  EXPECT_EQ(f.tones.tones().front().duration_ticks, 999.0f / 55.555f);
  // The state keeps the pulse length in ticks, not in the milliseconds typed: 999 / 55.555 is
  // about 17.98.
  EXPECT_EQ(f.state.pulse_ticks, 999.0f / 55.555f);
}

TEST(PulsedRun, ShowsTheStoredDurationAndTheWholeMinutesRemaining) {
  ProgramFixture f;
  load(f.state, {{440.4f, 30}});
  f.keys.type("3\r\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");
  EXPECT_TRUE(f.history.showed(11, "Frequency   440"));
  EXPECT_TRUE(f.history.showed(12, "Duration   30 seconds."));
  // Floored: 3 at the start, 0 in the last minute, -1 once the time is over.
  for (const char* remaining : {"  3", "  2", "  0"}) {
    EXPECT_TRUE(f.history.showed(15, std::string("There are ") + remaining + " minutes remaining"))
        << remaining;
  }
  EXPECT_EQ(f.screen.cell(11, 1).attribute, (Attribute{15, 1, false}));
  EXPECT_EQ(frequencies(f.tones).front(), 440);
}

// The .01 minutes are 0.6 seconds, but the time is tested only before a pass, so the first pass
// gives all three bursts. Bursts of 100 milliseconds started a quarter of a second apart leave
// about 0.15 seconds of silence between them.
TEST(PulsedRun, ShortBurstsStartAQuarterOfASecondApart) {
  ProgramFixture f;
  load(f.state, {{440, 1}, {660, 1}, {880, 1}});
  f.keys.type(".01\r100\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");
  const auto& tones = f.tones.tones();
  ASSERT_GE(tones.size(), 3u);
  for (std::size_t k = 1; k < tones.size(); ++k) {
    const double apart = tones[k].start - tones[k - 1].start;
    EXPECT_GE(apart, 0.25) << k;
    EXPECT_LT(apart, 0.25 + 0.02) << k;
    EXPECT_GT(tones[k].start, tones[k - 1].end()) << k;  // silence between the bursts
  }
}

TEST(PulsedRun, SlashAtTheAbortCheckRestartsWhileTheBurstSounds) {
  ProgramFixture f;
  load(f.state, {{440, 1}, {550, 1}, {660, 1}});
  const double start = f.clock.now();
  // Missed by the check a quarter of a second into the first burst, the "/" is seen at
  // the check after the second burst has been queued behind it.
  f.keys.type("\r\r").type_at(start + 0.3, "/");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");
  // The 660 is missing because the abort takes effect inside a pass, without waiting for the rest
  // of the list.
  EXPECT_EQ(frequencies(f.tones), (std::vector<int>{440, 550}));
  // Restarting does not cut off the queued sound: a burst is still playing when the run returns.
  EXPECT_TRUE(f.tones.sounding_at(f.clock.now()));
  // Restart leaves the screen as the run drew it; free-form numbers stand between blanks.
  EXPECT_EQ(f.row(5), "Pulsing in  500  millisecond bursts for  1  minutes.");
  EXPECT_EQ(f.screen.cell(5, 1).attribute, (Attribute{15, 1, true}));
  EXPECT_EQ(f.screen.cell(5, 9).attribute, (Attribute{14, 1, false}));
  EXPECT_EQ(f.row(23), std::string(29, ' ') + "/ = ABORT");
  EXPECT_EQ(f.screen.cell(23, 30).attribute, (Attribute{15, 1, false}));
}

// With no entries there is no abort check to take the "/", so it stays in the keyboard queue until
// the finish screen reads it as its key. The minute still has to pass first.
TEST(PulsedRun, EmptyListWaitsOutItsMinutesWithoutTonesOrAbortChecks) {
  ProgramFixture f;
  const double start = f.clock.now();
  f.keys.type("\r\r/");
  EXPECT_EQ(f.ending_of(pulsed_run), "restart");
  EXPECT_TRUE(f.tones.tones().empty());
  EXPECT_EQ(f.state.scratch_text, "/");
  EXPECT_GE(f.keys.waits().back() - start, 60.0);
  EXPECT_LT(f.keys.waits().back() - start, 60.05);
}

// The expected text gives the error number, then the point. A pulse length of -5 is not over 999,
// so it is not asked for again but fails with error 5. 40000 does not fit a 16-bit integer and
// gives error 6. In each case the failure comes before a tone is recorded.
TEST(PulsedRun, FailuresAreRaisedAtItsNumberedPoint) {
  struct Case {
    const char* name;
    float frequency;
    const char* typed;
    const char* ending;
  };
  const std::vector<Case> cases{
      {"a frequency the speaker cannot play", 20, "\r\r", "error 5 at 112"},
      {"a negative pulse length", 440, "\r-5\r", "error 5 at 112"},
      {"a frequency beyond 32767", 40000, "\r\r", "error 6 at 112"},
      {"the input ends at the minutes", 440, "", "error 62 at 112"},
      {"the input ends at the pulse length", 440, "\r", "error 62 at 112"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    load(f.state, {{c.frequency, 1}});
    f.keys.type(c.typed);
    EXPECT_EQ(f.ending_of(pulsed_run), c.ending) << c.name;
    EXPECT_TRUE(f.tones.tones().empty()) << c.name;
  }
}

// The program from its top, with a trap installed before the pulsed run starts.
Point trap_then_pulse(Point point, Program& p) {
  // Only the top of the program is replaced; the other points go to run_point as usual.
  if (point != Point::top) return run_point(point, p);
  trap_errors(p, Point::top);
  return Point::pulsed_run;
}

// The frequency 20 raises error 5 inside the run. The trap set at the top must not catch it: the
// program has to end with its report, and the key at `later` answers that report.
TEST(PulsedRun, AnErrorOfTheRunIsReportedAlthoughATrapWasInstalled) {
  ProgramFixture f;
  load(f.state, {{20, 1}});
  f.keys.type("\r\r").type_at(later, "x");
  run_program(f.program, f.link, trap_then_pulse);

  int report_row = 0;
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    // rfind with position 0 matches only at the start of the row. Rows count from 1, so report_row
    // stays 0 if no row has the message.
    if (f.row(r).rfind("Illegal function call", 0) == 0) report_row = r;
  }
  ASSERT_NE(report_row, 0);
  EXPECT_TRUE(
      std::regex_match(f.row(report_row),
                       std::regex("Illegal function call in line 112 of module ZOLT     at address "
                                  "[0-9A-F]{4}:[0-9A-F]{4}")))
      << f.row(report_row);
  EXPECT_EQ(f.row(report_row + 2), "Hit any key to return to system");
  EXPECT_TRUE(f.tones.tones().empty());
  EXPECT_EQ(f.keys.left(), 0u);
}

}  // namespace
}  // namespace zolt
