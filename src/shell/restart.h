#pragma once
// restart's work, done by the top level when an activity restarts the program: the
// tones silenced, every open file closed, every variable of the program reset and the error trap removed. The
// screen, the cursor, the colours and keys already typed stay as they are.

#include "program/program.h"

namespace zolt {

void perform_restart(Program& p);

}  // namespace zolt
