// A small program for the pulsed run's end-to-end test: the program as the real one is
// wired (terminal, screen, keys, the tone device on the sound card, the day clock), with
// the frequency list given as arguments (frequency, duration, ...) loaded as a stored set
// would be, starting at the pulsed run instead of the menu. After the run's restart it
// goes on as the program does, at the top and the menu.

#include <cstdio>
#include <cstdlib>

#include "console/line_input.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "console/terminal_session.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "shell/main_menu.h"
#include "shell/program_loop.h"
#include "sound/sound_card_tone_device.h"
#include "sound/system_day_clock.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"
#include "system/program_chain.h"
#include "system/text_files.h"

namespace {

using namespace zolt;

bool started = false;

// The first top of the program leads to the pulsed run; every later one is the program's.
Point start_at_pulsed_run(Point point, Program& p) {
  if (point != Point::top || started) return run_point(point, p);
  started = true;
  top_of_program(p);
  return Point::pulsed_run;
}

}  // namespace

int main(int argc, char** argv) {
  auto session = TerminalSession::open();
  SoundCardToneDevice tones([] { return open_sound_card(); }, [&session] { session->ring_bell(); });
  TextScreen screen;
  screen.attach(session->view());
  SystemDayClock clock;
  LineInput input(screen, session->keys(), [&tones] { tones.beep(); });
  Keyboard keyboard(session->keys());
  ErrorTrap trap;
  static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                   cp437::from_unicode};
  PosixFileSystem posix;
  TextFiles files(posix, forms);
  PosixProcessControl process;
  ProgramChain chain(posix, forms, files, process, {},
                     HandOverSteps{[&tones] { tones.close(); }, [&session] { session->close(); }});
  ProgramState state;
  for (int k = 1; k + 1 < argc; k += 2) {
    state.list.append(std::strtof(argv[k], nullptr), std::strtof(argv[k + 1], nullptr));
  }
  Program program{state, screen, input, tones, clock, keyboard, trap, files, chain};
  const ConsoleLink console{session->keys(), session->stdin_is_console(),
                            session->stdout_is_console(),
                            [&session](std::string_view text) { session->write_stdout(text); }};
  run_program(program, console, start_at_pulsed_run);
  session->close();
  return 0;
}
