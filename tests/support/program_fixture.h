#pragma once
// A whole program for the activities' tests: the real screen model and line input, keys
// pressed at virtual times, and the virtual clock with the recording tone device, so a
// run plays out exactly and at once.

#include <functional>
#include <string>

#include "console/line_input.h"
#include "console/text_screen.h"
#include "shell/program.h"
#include "support/screen_history.h"
#include "support/timed_keys.h"
#include "support/virtual_time.h"

namespace zolt::testing {

struct ProgramFixture {
  // The clock starts at `time_of_day_seconds` after midnight.
  explicit ProgramFixture(double time_of_day_seconds = 36000.0);

  VirtualClock clock;
  RecordingToneDevice tones{clock};
  TimedKeys keys{clock};
  TextScreen screen;
  ScreenHistory history;
  LineInput input{screen, keys, [this] { tones.beep(); }};
  Keyboard keyboard{keys};
  ErrorTrap trap;
  ProgramState state;
  Program program{state, screen, input, tones, clock, keyboard, trap};

  // Row `row` of the screen without its trailing blanks.
  std::string row(int row) const;

  // Runs `activity` and returns how it ended: returned(point), "restart", "error N at L"
  // for a run-time error N at numbered point L, or "end of input".
  std::string ending_of(const std::function<Point(Program&)>& activity);
};

// How ending_of names an activity's return of `point`.
std::string returned(Point point);

}  // namespace zolt::testing
