// The whole program as the user meets it (its terminal, its sound device, its clock), with
// one addition for the end-to-end tests that compare what is heard with the program's
// own timeline: every tone queued, every silencing and the player's counts at the end
// are written to the log file named by the first argument, one line each:
//   tone FREQUENCY TICKS AT PREVIOUS_END STARTS_RUN AT_NS   (AT, PREVIOUS_END: model samples)
//   silence AT_NS
//   stats LATE_JOINS UNDERRUNS LEAD_FRAMES STARTS OPENS PACED SOUND_CARD PERIOD_FRAMES
// The closing notice goes to standard error as in the program.

#include <signal.h>

#include <cinttypes>
#include <cstdio>
#include <exception>

#include "console/line_input.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "console/terminal_session.h"
#include "console/text_screen.h"
#include "keys/keyboard.h"
#include "shell/program_loop.h"
#include "sound/sound_card_tone_device.h"
#include "sound/system_day_clock.h"
#include "sound/wake_signal.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"
#include "system/program_chain.h"
#include "system/text_files.h"

namespace {

using namespace zolt;

// Passes every call on to the sound card's device, noting what the queue observer cannot
// see: the frequency and length asked for, and when the tones were silenced.
class LoggedToneDevice : public ToneDevice {
 public:
  LoggedToneDevice(SoundCardToneDevice& device, std::FILE* log) : device_(device), log_(log) {
    device_.observe_queue([this](const ToneControl::Queued& queued) {
      std::fprintf(log_, "tone %d %.9g %.3f %.3f %d %" PRId64 "\n", frequency_, ticks_, queued.at,
                   queued.previous_end, queued.starts_run ? 1 : 0, queued.at_ns);
      std::fflush(log_);
    });
  }
  void play_tone(std::int16_t frequency, float duration_ticks) override {
    frequency_ = frequency;
    ticks_ = duration_ticks;
    device_.play_tone(frequency, duration_ticks);
  }
  void beep() override { device_.beep(); }
  void silence_tones() override {
    std::fprintf(log_, "silence %" PRId64 "\n", monotonic_ns());
    std::fflush(log_);
    device_.silence_tones();
  }

 private:
  SoundCardToneDevice& device_;
  std::FILE* log_;
  // Written by the program's thread before the call that reports the tone, on that thread.
  int frequency_ = 0;
  float ticks_ = 0;
};

void write_stats(std::FILE* log, const PlayerStats& s) {
  std::fprintf(log, "stats %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRIu64 " %" PRIu64 " %d %d %zu\n",
               s.late_joins, s.underruns, s.lead_frames, s.starts, s.opens, s.paced ? 1 : 0,
               s.sound_card ? 1 : 0, s.period_frames);
  std::fflush(log);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: session_probe LOG\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  auto session = TerminalSession::open();
  try {
    SoundCardToneDevice sound([] { return open_sound_card(); },
                              [&session] { session->ring_bell(); });
    LoggedToneDevice tones(sound, log);
    TextScreen screen;
    screen.attach(session->view());
    screen.set_bell([&tones] { tones.beep(); });
    SystemDayClock clock;
    LineInput input(screen, session->keys(), [&tones] { tones.beep(); });
    Keyboard keyboard(session->keys());
    ErrorTrap trap;
    static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                     cp437::from_unicode};
    PosixFileSystem posix;
    TextFiles files(posix, forms);
    PosixProcessControl process;
    ProgramChain chain(
        posix, forms, files, process, {},
        HandOverSteps{[&sound] { sound.close(); }, [&session] { session->close(); }});
    ProgramState state;
    Program program{state, screen, input, tones, clock, keyboard, trap, files, chain};
    const ConsoleLink console{session->keys(), session->stdin_is_console(),
                              session->stdout_is_console(),
                              [&session](std::string_view text) { session->write_stdout(text); }};
    run_program(program, console);
    session->close();
    write_stats(log, sound.stats());
    if (const std::string notice = sound.closing_notice(); !notice.empty()) {
      std::fprintf(stderr, "%s\n", notice.c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    session->close();
    std::fprintf(stderr, "zolt: %s\n", e.what());
    return 1;
  }
}
