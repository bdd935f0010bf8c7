#include "program_assembly.h"

#include <cstdint>
#include <cstdio>
#include <exception>

#include "console/line_input.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "sound/device/device_opened_ahead.h"
#include "sound/system_day_clock.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"
#include "system/program_chain.h"
#include "system/text_files.h"

namespace zolt {
namespace {

void tell(const std::string& notice) {
  if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
}

// The opener of the device the user named, whose open has begun; null when it failed
// (said on standard error).
TonePlayer::OpenDevice open_named_device(const ProgramAssembly& assembly) {
  const DeviceOpenedAhead ahead(assembly.open_device);
  if (!ahead.wait(opened_ahead_wait_ns) || !ahead.failure()) return ahead.opener();
  std::string reason;
  try {
    std::rethrow_exception(ahead.failure());
  } catch (const SoundCardFailure& e) {
    reason = e.reason();
  } catch (const std::exception& e) {
    reason = e.what();
  }
  std::fprintf(stderr, "zolt: cannot open the sound device %s: %s\n", assembly.named_device.c_str(),
               reason.c_str());
  return nullptr;
}

// Everything between taking the terminal and giving it back. The session ignores SIGPIPE,
// so that a reader of standard output that has gone (zolt | head) makes a write fail
// rather than kill the program with the terminal still raw.
ProgramOutcome run_on_terminal(const ProgramAssembly& assembly, TonePlayer::OpenDevice open_device,
                               TerminalSession& session, std::unique_ptr<WavFile> wav) {
  // The bell is the terminal's; the tone device rings it once the queued tones are heard.
  SoundCardToneDevice sound_card(std::move(open_device), [&session] { session.ring_bell(); });
  if (wav) sound_card.record_to(std::move(wav));
  const std::unique_ptr<ToneDevice> front =
      assembly.tone_device ? assembly.tone_device(sound_card) : nullptr;
  ToneDevice& tones = front ? *front : sound_card;
  TextScreen screen;
  screen.attach(session.view());
  screen.set_bell([&tones] { tones.beep(); });
  SystemDayClock clock;
  LineInput input(screen, session.keys(), [&tones] { tones.beep(); });
  Keyboard keyboard(session.keys());
  ErrorTrap trap;
  // The files' text forms are the console's; the current folder is the root of C:.
  static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                   cp437::from_unicode};
  PosixFileSystem posix;
  TextFiles files(posix, forms);
  // The hand-over gives the sound and the terminal up through their owners here, says
  // the sound's notice once the terminal is back, and passes the arguments on.
  PosixProcessControl process;
  ProgramChain chain(posix, forms, files, process, assembly.arguments,
                     HandOverSteps{[&sound_card] { sound_card.close(); },
                                   [&session, &sound_card] {
                                     session.close();
                                     tell(sound_card.closing_notice());
                                   }});
  ProgramState state;
  if (assembly.prepare_state) assembly.prepare_state(state);
  FailureNotes notes;
  Program program{state, screen, input, tones, clock, keyboard, trap, files, chain, notes};
  const ConsoleLink console{session.keys(), session.stdin_is_console(), session.stdout_is_console(),
                            [&session](std::string_view text) { session.write_stdout(text); }};
  const ProgramOutcome outcome = run_program(program, console, assembly.runner);
  // The sound ends and its recording is finished before its notice is read.
  sound_card.close();
  session.close();
  if (assembly.after_end) assembly.after_end(sound_card);
  tell(session.closing_notice());
  tell(notes.closing_notice());
  tell(sound_card.closing_notice());
  return outcome;
}

}  // namespace

std::unique_ptr<TerminalSession> open_terminal() {
  try {
    return TerminalSession::open();
  } catch (const TerminalUnusable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return nullptr;
  }
}

void close_terminal(TerminalSession& session) {
  session.close();
  tell(session.closing_notice());
}

int run_assembled_program(const ProgramAssembly& assembly) {
  // The device and the file are made before the terminal is taken, so that one that
  // cannot be is said plainly, with no screen.
  TonePlayer::OpenDevice open_device = assembly.open_device;
  if (!assembly.named_device.empty()) {
    open_device = open_named_device(assembly);
    if (!open_device) return 1;
  }
  std::unique_ptr<WavFile> wav;
  if (!assembly.wav_file.empty()) {
    try {
      wav = std::make_unique<WavFile>(assembly.wav_file, model_rate_hz);
    } catch (const WavFileFailure& e) {
      std::fprintf(stderr, "zolt: %s\n", e.what());
      return 1;
    }
  }
  const std::unique_ptr<TerminalSession> session = open_terminal();
  if (!session) return 1;
  try {
    return exit_status(run_on_terminal(assembly, std::move(open_device), *session, std::move(wav)));
  } catch (const std::exception& e) {
    session->close();
    std::fprintf(stderr, "zolt: %s\n", e.what());
    tell(session->closing_notice());
    return 1;
  }
}

}  // namespace zolt
