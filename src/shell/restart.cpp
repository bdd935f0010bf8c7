#include "shell/restart.h"

namespace zolt {

void perform_restart(Program& p) {
  p.tones.silence_tones();
  // The program keeps no files open between its steps yet, so there is nothing to close.
  // A fresh state also releases the text storage and lets the tables shrink back.
  p.state = ProgramState{};
  p.trap.reset();
}

}  // namespace zolt
