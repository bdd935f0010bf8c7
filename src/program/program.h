#pragma once
// What every activity works on: the one ProgramState and the services.

#include <optional>

#include "console/line_input.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "program/program_point.h"
#include "program/program_state.h"
#include "sound/day_clock.h"
#include "sound/tone_device.h"
#include "system/error_trap.h"
#include "system/failure_notes.h"
#include "system/program_chain.h"
#include "system/text_files.h"

namespace zolt {

struct Program {
  ProgramState& state;
  TextScreen& screen;
  LineInput& input;
  ToneDevice& tones;
  DayClock& clock;
  Keyboard& keys;
  ErrorTrap& trap;
  // The numbered text files, rooted in the program's current folder.
  TextFiles& files;
  // Handing the process over to another program.
  ProgramChain& chain;
  // The reasons of the file failures that the screen meets with its own messages.
  FailureNotes& notes;
};

// The error trap in the program's points: installs `handler` (std::nullopt removes it),
// as ErrorTrap::trap_errors.
void trap_errors(Program& p, std::optional<Point> handler);

// Ends the handling of a trapped error and gives `point` to continue at, as
// ErrorTrap::resume_at.
Point resume_at(Program& p, Point point);

}  // namespace zolt
