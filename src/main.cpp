// zolt: a text-mode tone generator. Sets up the terminal, the screen, the sound, the
// clock and the files, runs the program from its top until it ends, and gives the
// terminal back.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/line_input.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "console/terminal_session.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "shell/program_loop.h"
#include "sound/sound_card_tone_device.h"
#include "sound/system_day_clock.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"
#include "system/program_chain.h"
#include "system/text_files.h"

int main(int argc, char** argv) {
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
    // The files' text forms are the console's; the current folder is the root of C:.
    static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                     cp437::from_unicode};
    PosixFileSystem posix;
    TextFiles files(posix, forms);
    // Said on standard error once the terminal is given back, at the end or the hand-over.
    const auto tell_sound_notice = [&tones] {
      if (const std::string notice = tones.closing_notice(); !notice.empty()) {
        std::fprintf(stderr, "%s\n", notice.c_str());
      }
    };
    // The hand-over gives the sound and the terminal up through their owners here, and
    // passes this program's own arguments on.
    PosixProcessControl process;
    ProgramChain chain(posix, forms, files, process,
                       std::vector<std::string>(argv + 1, argv + argc),
                       HandOverSteps{[&tones] { tones.close(); },
                                     [&session, &tell_sound_notice] {
                                       session->close();
                                       tell_sound_notice();
                                     }});
    ProgramState state;
    Program program{state, screen, input, tones, clock, keyboard, trap, files, chain};
    const ConsoleLink console{session->keys(), session->stdin_is_console(),
                              session->stdout_is_console(),
                              [&session](std::string_view text) { session->write_stdout(text); }};
    run_program(program, console);
    session->close();
    if (const std::string notice = session->closing_notice(); !notice.empty()) {
      std::fprintf(stderr, "%s\n", notice.c_str());
    }
    tell_sound_notice();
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
