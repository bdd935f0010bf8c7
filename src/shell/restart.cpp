#include "shell/restart.h"

namespace zolt {

void perform_restart(Program& p) {
  p.tones.silence_tones();
  // A save still open is finished here; a failure now has no one left to tell.
  p.files.close_all_files();
  // A fresh state also releases the text storage and lets the tables shrink back.
  p.state = ProgramState{};
  p.trap.reset();
}

}  // namespace zolt
