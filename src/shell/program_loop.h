#pragma once
// The program's one loop: a trampoline over the named points. Each point runs an
// activity to its end and gives the next point; transfers thrown from inside subroutines,
// restart, trapped errors and resume_at all come back here, so going from the menu to
// an activity and back any number of times never grows the stack.

#include "program/program.h"
#include "shell/point_table.h"
#include "shell/program_ending.h"

namespace zolt {

// Runs the activity at `point` and returns the point to continue at.
using PointRunner = Point (*)(Point point, Program& p);

// Runs from the top of the program until it ends (quit, an untrapped error, the break
// key, the end of redirected input); returns, after the ending, how it ended.
ProgramOutcome run_program(Program& p, const ConsoleLink& console, PointRunner runner = run_point);

}  // namespace zolt
