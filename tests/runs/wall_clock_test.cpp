// The runs with the wall clock set while they play: each lasts its minutes and plays,
// pauses and shows exactly what it does with the wall clock left alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runs/list_run.h"
#include "runs/range_sweep.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

using testing::ProgramFixture;
using testing::RecordedTone;

constexpr double hour = 3600.0;
constexpr double later = 30 * 86400.0;

struct Activity {
  const char* name;
  std::function<Point(Program&)> run;
  const char* typed;
  int status_row;  // where the minutes remaining are shown
  double minutes;
};

// What a run did, in the terms that setting the wall clock must not change.
struct Played {
  std::string ending;
  std::vector<std::pair<int, double>> tones;  // each tone's frequency and when it was asked for
  std::vector<std::string> status;            // every text the minutes-remaining row showed
  double finished_at = 0;                     // when the finish screen waited for its key
  float run_start = 0;
};

Played play(const Activity& activity, double start_of_day, double step_after, double step_by) {
  ProgramFixture f(start_of_day);
  f.state.list.append(440, 10);
  f.state.list.append(550, 10);
  if (step_by != 0) f.clock.set_wall_clock_at(start_of_day + step_after, step_by);
  f.keys.type(activity.typed).type_at(later, "x");
  Played played;
  played.ending = f.ending_of(activity.run);
  for (const RecordedTone& tone : f.tones.tones()) {
    played.tones.emplace_back(tone.frequency, tone.called_at);
  }
  played.status = f.history.row(activity.status_row);
  played.finished_at = f.keys.waits().back();
  played.run_start = f.state.run_start;
  return played;
}

TEST(WallClock, SettingItDuringARunChangesNothingOfTheRun) {
  // The list run: two 10 s tones a pass for a minute. The stepped sweep: 0.5 s pulses
  // with a second's pause after each, so the pauses are heard as silence.
  const std::vector<Activity> activities{
      {"list run", list_run, "1\r\r", 11, 1},
      {"stepped sweep", range_sweep, "100\r300\r100\r1\r.5\r1\r", 18, 1},
  };
  struct Step {
    const char* name;
    double start_of_day, after, by;
  };
  const std::vector<Step> steps{
      {"set back more than 12 hours", 50000.0, 30.0, -13 * hour},
      {"set back less than 12 hours", 50000.0, 30.0, -11 * hour},
      {"set back a second", 50000.0, 30.0, -1.0},
      {"the end of summer time", 7200.0, 30.0, -hour},
      {"the start of summer time", 7200.0, 30.0, hour},
      {"set forward more than 12 hours", 20000.0, 30.0, 13 * hour},
      {"set forward across midnight", 80000.0, 30.0, 8 * hour},
      {"set back across midnight", 20.0, 30.0, -120.0},
      {"set in the first pause", 50000.0, 0.75, -hour},
  };
  for (const Activity& activity : activities) {
    for (const Step& step : steps) {
      const std::string name = std::string(activity.name) + ", " + step.name;
      const Played left_alone = play(activity, step.start_of_day, 0, 0);
      const Played stepped = play(activity, step.start_of_day, step.after, step.by);
      EXPECT_EQ(stepped.ending, "restart") << name;
      EXPECT_EQ(stepped.tones, left_alone.tones) << name;
      EXPECT_EQ(stepped.status, left_alone.status) << name;
      EXPECT_EQ(stepped.finished_at, left_alone.finished_at) << name;
      // The run starts before the clock is set: run_start is the time of day then.
      EXPECT_EQ(stepped.run_start, left_alone.run_start) << name;
      // At least the minutes, and at most one pass more (a pass is under 20.5 s).
      const double ran = stepped.finished_at - step.start_of_day;
      EXPECT_GE(ran, 60 * activity.minutes) << name;
      EXPECT_LE(ran, 60 * activity.minutes + 20.5) << name;
    }
  }
}

// The sweep's pauses on their own: after each 0.5 s pulse, a second of silence, also
// across the moment the wall clock is set back an hour.
TEST(WallClock, PauseAcrossASetBackLastsItsLength) {
  ProgramFixture f(50000.0);
  f.clock.set_wall_clock_at(50000.75, -hour);
  f.keys.type("100\r300\r100\r1\r.5\r1\r").type_at(later, "x");
  EXPECT_EQ(f.ending_of(range_sweep), "restart");
  const auto& tones = f.tones.tones();
  ASSERT_GE(tones.size(), 3u);
  for (std::size_t i = 1; i < tones.size(); ++i) {
    EXPECT_NEAR(tones[i].called_at - tones[i - 1].queued_at, 1.0, 1e-6) << i;
  }
}

}  // namespace
}  // namespace zolt
