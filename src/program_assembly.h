#pragma once
// The one way the program is put together from its services: the terminal session, the
// screen, the line input, the keys, the tone device on the sound card, the day clock and
// the files of the current folder. The program itself and the tests' probes build it
// here, the probes changing only what the choices below let them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/terminal_session.h"
#include "program/program_state.h"
#include "shell/program_loop.h"
#include "sound/sound_card_tone_device.h"

namespace zolt {

struct ProgramAssembly {
  // The program's own arguments, without its name: the hand-over passes them on.
  std::vector<std::string> arguments;
  // Opens the device the tones go to (ALSA's default unless chosen otherwise).
  TonePlayer::OpenDevice open_device = [] { return open_sound_card(); };
  // The name of a device the user chose (-D): open_device opens it before the terminal
  // is taken, and the player plays through that handle. Empty: the device is opened in
  // the background, and one that cannot be opened leaves the tones timed in silence.
  std::string named_device;
  // Where the sitting is written as a WAV file (SittingRecording); empty: nowhere.
  std::string wav_file;
  // What the program plays through, in front of the sound card's device (a device that
  // notes every call, in tests); the sound card's device itself when empty.
  std::function<std::unique_ptr<ToneDevice>(SoundCardToneDevice&)> tone_device;
  // Changes the state before the program starts (a list loaded, in tests).
  std::function<void(ProgramState&)> prepare_state;
  // The step of the program loop: the program's own table unless a test starts elsewhere.
  PointRunner runner = run_point;
  // Called once the program has ended and the terminal is back, before the notices.
  std::function<void(const SoundCardToneDevice&)> after_end;
};

// Runs the program from its top until it ends, on the terminal, and gives the terminal
// back; the notices of the terminal and the sound go to standard error last. Returns the
// exit status: that of the program's ending (exit_status), or 1 when the terminal could
// not be used, the named device could not be opened, the WAV file could not be made or
// the set-up failed.
int run_assembled_program(const ProgramAssembly& assembly);

// Opens the terminal session; when the terminal cannot be used, says why on standard
// error and returns null.
std::unique_ptr<TerminalSession> open_terminal();

// Gives the terminal back and says on standard error what stood in for TERM, if anything.
void close_terminal(TerminalSession& session);

}  // namespace zolt
