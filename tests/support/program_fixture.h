#pragma once
// A whole program for the tests of the shell and the activities: the real screen model
// and line input, keys pressed at virtual times, and the virtual clock with the
// recording tone device, so a run plays out exactly and at once; the text files in a
// fresh temporary folder; the console link of the program's ending, with what it writes
// to redirected output kept.

#include <functional>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/text_screen.h"
#include "program/program.h"
#include "shell/program_ending.h"
#include "support/console_forms.h"
#include "support/recording_process.h"
#include "support/screen_history.h"
#include "support/temp_folder.h"
#include "support/timed_keys.h"
#include "support/virtual_time.h"
#include "system/posix_file_system.h"

namespace zolt::testing {

struct FixtureSetup {
  // Where the clock starts, in seconds after midnight.
  double time_of_day_seconds = 36000.0;
  // False: standard input and output are redirected (the keys are their bytes).
  bool console = true;
  // True: as the top of the program leaves it (colours 14 on 1, a cleared screen, pause
  // length 0.1 s); false: the program's start-up state, all zero.
  bool after_top = true;
};

struct ProgramFixture {
  explicit ProgramFixture(FixtureSetup setup = {});
  explicit ProgramFixture(double time_of_day_seconds)
      : ProgramFixture(FixtureSetup{.time_of_day_seconds = time_of_day_seconds}) {}

  VirtualClock clock;
  RecordingToneDevice tones{clock};
  TimedKeys keys;
  TextScreen screen;
  ScreenHistory history;
  LineInput input{screen, keys, [this] { tones.beep(); }};
  Keyboard keyboard{keys};
  ErrorTrap trap;
  // The program's current folder: a fresh temporary one on the real file system.
  TempFolder folder;
  PosixFileSystem posix;
  TextFiles files{posix, console_forms(), folder.path()};
  // The hand-over: what it gives up and does is noted in `process_calls`, and where the
  // process would be replaced or ended, testing::ProcessReplaced or ProcessEnded is thrown.
  std::vector<std::string> process_calls;
  RecordingProcess process{process_calls};
  ProgramChain chain{posix,
                     console_forms(),
                     files,
                     process,
                     {},
                     HandOverSteps{[this] { process_calls.push_back("close sound"); },
                                   [this] { process_calls.push_back("restore terminal"); }},
                     folder.path()};
  ProgramState state;
  FailureNotes notes;
  Program program{state, screen, input, tones, clock, keyboard, trap, files, chain, notes};
  std::string written;  // what the ending wrote to redirected standard output
  ConsoleLink link{keys, true, true, [this](std::string_view text) { written += text; }};

  // Row `row` of the screen without its trailing blanks.
  std::string row(int row) const;

  // Runs `activity` and returns how it ended: returned(point), "restart", "error N at L"
  // for a run-time error N at numbered point L, or "end of input".
  std::string ending_of(const std::function<Point(Program&)>& activity);
};

// How ending_of names an activity's return of `point`.
std::string returned(Point point);

}  // namespace zolt::testing
