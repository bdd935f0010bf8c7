// The whole program as the user meets it (its terminal, its sound device, its clock), with
// one addition for the end-to-end tests that compare what is heard with the program's
// own timeline: every tone queued, every silencing and the player's counts at the end
// are written to the log file named by the first argument, one line each:
//   tone FREQUENCY TICKS AT PREVIOUS_END STARTS_RUN AT_NS   (AT, PREVIOUS_END: model samples)
//   silence AT_NS
//   stats LATE_JOINS UNDERRUNS LEAD_FRAMES STARTS OPENS UNPACED SOUND_CARD PERIOD_FRAMES
//   real_time GRANT   the player thread's scheduling (grant_name: "direct", "none", ...)
//   wake_late NS      the latest the player woke after a timed wake-up while playing
// The program's own options (--device, --wav) may follow the log's name. With
// ZOLT_PROBE_CALLER_LATE_MS=N in its environment, a caller that play_tone's wait
// released queues its tone N ms after its release (a loaded machine's late wake-up).
// Built as the program is; the notices go to standard error as in the program.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program_assembly.h"
#include "program_options.h"
#include "sound/player/real_time_priority.h"
#include "sound/wake_signal.h"

namespace {

using namespace zolt;

// Passes every call on to the sound card's device, noting what the queue observer cannot
// see: the frequency and length asked for, and when the tones were silenced.
class LoggedToneDevice : public ToneDevice {
 public:
  LoggedToneDevice(SoundCardToneDevice& device, std::FILE* log) : device_(device), log_(log) {
    if (const char* late = std::getenv("ZOLT_PROBE_CALLER_LATE_MS"))
      device_.observe_release([ns = std::atoll(late) * 1'000'000](std::int64_t released_ns) {
        WakeSignal::sleep_until(released_ns + ns);
      });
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
               s.late_joins, s.underruns, s.lead_frames, s.starts, s.opens, s.unpaced ? 1 : 0,
               s.sound_card ? 1 : 0, s.period_frames);
  std::fprintf(log, "real_time %s\n", grant_name(s.real_time).c_str());
  std::fprintf(log, "wake_late %" PRId64 "\n", s.worst_wake_late_ns);
  std::fprintf(log, "lead_in %" PRId64 " %" PRId64 "\n", s.lead_in_ns, s.most_lead_in_ns);
  std::fflush(log);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: session_probe LOG [OPTION...]\n");
    return 2;
  }
  std::vector<std::string> options_read = {argv[0]};
  options_read.insert(options_read.end(), argv + 2, argv + argc);
  const ProgramOptions options = read_options(options_read);
  if (options.action != ProgramOptions::Action::run) {
    std::fprintf(stderr, "session_probe: only --device and --wav\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  ProgramAssembly assembly;
  assembly.arguments.assign(argv + 1, argv + argc);
  assembly.open_device = [device = options.device] { return open_sound_card(device); };
  assembly.wav_file = options.wav_file;
  assembly.tone_device = [log](SoundCardToneDevice& sound_card) {
    return std::make_unique<LoggedToneDevice>(sound_card, log);
  };
  assembly.after_end = [log](const SoundCardToneDevice& sound_card) {
    write_stats(log, sound_card.stats());
  };
  return run_assembled_program(assembly);
}
