// zolt: a text-mode tone generator. Sets up the terminal, the screen, the sound and the
// clock, runs the program from its top until it ends, and gives the terminal back.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/line_input.h"
#include "console/terminal_session.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "shell/program_loop.h"
#include "sound/sound_card_tone_device.h"
#include "sound/system_day_clock.h"

int main() {
  using namespace zolt;
  // The session ignores SIGPIPE, so that a reader of standard output that has gone
  // (zolt | head) makes a write fail rather than kill the program with the terminal still
  // raw; a program started from here must get the default back before it is executed.
  std::unique_ptr<TerminalSession> session;
  try {
    session = TerminalSession::open();
  } catch (const TerminalUnusable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  try {
    // The bell is the terminal's; the tone device rings it once the queued tones are heard.
    SoundCardToneDevice tones([] { return open_sound_card(); },
                              [&session] { session->ring_bell(); });
    TextScreen screen;
    screen.attach(session->view());
    screen.set_bell([&tones] { tones.beep(); });
    SystemDayClock clock;
    LineInput input(screen, session->keys(), [&tones] { tones.beep(); });
    Keyboard keyboard(session->keys());
    ErrorTrap trap;
    ProgramState state;
    Program program{state, screen, input, tones, clock, keyboard, trap};
    const ConsoleLink console{session->keys(), session->stdin_is_console(),
                              session->stdout_is_console(),
                              [&session](std::string_view text) { session->write_stdout(text); }};
    run_program(program, console);
    session->close();
    for (const std::string& notice : {session->closing_notice(), tones.closing_notice()}) {
      if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    session->close();
    std::fprintf(stderr, "zolt: %s\n", e.what());
    if (const std::string notice = session->closing_notice(); !notice.empty()) {
      std::fprintf(stderr, "%s\n", notice.c_str());
    }
    return 1;
  }
}
