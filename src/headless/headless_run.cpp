#include "headless/headless_run.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

#include "console/line_input.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "console/text_screen.h"
#include "headless/run_progress.h"
#include "headless/run_stop.h"
#include "headless/stop_signals.h"
#include "headless/stoppable_services.h"
#include "keys/keyboard.h"
#include "keys/no_keys.h"
#include "program/program.h"
#include "runs/list_run.h"
#include "runs/pulsed_run.h"
#include "runs/range_sweep.h"
#include "sets/set_viewer.h"
#include "shell/main_menu.h"
#include "sound/device/device_opened_ahead.h"
#include "sound/recording/wav_file.h"
#include "sound/render/blep_table.h"
#include "sound/render_tone_device.h"
#include "sound/sound_card_tone_device.h"
#include "sound/system_day_clock.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"
#include "system/program_chain.h"
#include "system/text_files.h"

namespace zolt {
namespace {

void tell(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// The tone device the stop silences at once, from the signal watcher's thread, while it
// is there.
class StopSilencer {
 public:
  void silence() {
    std::lock_guard lock(mutex_);
    if (device_ != nullptr) device_->silence_tones();
  }
  void set(ToneDevice* device) {
    std::lock_guard lock(mutex_);
    device_ = device;
  }

 private:
  std::mutex mutex_;
  ToneDevice* device_ = nullptr;
};

class SilencerScope {
 public:
  SilencerScope(StopSilencer& silencer, ToneDevice& device) : silencer_(silencer) {
    silencer_.set(&device);
  }
  ~SilencerScope() { silencer_.set(nullptr); }
  SilencerScope(const SilencerScope&) = delete;
  SilencerScope& operator=(const SilencerScope&) = delete;

 private:
  StopSilencer& silencer_;
};

// How many tones one pass of a list run plays: for the progress of a run of one pass.
int tones_in_list_pass(const ProgramState& s) {
  int tones = 0;
  for (int j = 1; j <= s.list.count(); ++j) {
    if (!(s.sweep_percent > 0)) {
      ++tones;
      continue;
    }
    try {
      const FrequencyEntry& entry = s.list.entry(j);
      const Band band = band_around(entry.freq, entry.dur, s.sweep_percent);
      tones += static_cast<int>(band.hi - band.lo) + 1;
    } catch (const RuntimeError&) {
      // The run fails on this band: the bar has nothing more to count.
      return tones + 1;
    }
  }
  return tones;
}

// The run's answers taken as its questions take them, then its play.
void play_request(Program& p, const HeadlessRequest& r, RunProgress& progress) {
  ProgramState& s = p.state;
  const PassObserver on_pass = [&progress] { progress.pass_begins(); };
  if (r.run == HeadlessRequest::Run::range_sweep) {
    s.sweep_begin = r.sweep_begin;
    s.sweep_end = r.sweep_end;
    if (r.sweep_step == 0) {
      take_continuous_sweep(s);
    } else {
      take_stepped_sweep(s, r.sweep_step, r.delay_seconds, r.step_seconds);
    }
    s.minutes = range_sweep_minutes(r.minutes);
    progress.set_run(s.minutes, 0);
    play_range_sweep(p, on_pass);
    return;
  }
  if (r.pulsed) {
    s.minutes = pulsed_run_minutes(r.minutes);
    s.pulse_ticks = pulse_milliseconds(r.pulse_milliseconds);
    progress.set_run(s.minutes, s.list.count());
    play_pulsed_run(p, on_pass);
    return;
  }
  s.minutes = r.minutes;
  s.sweep_percent = r.band;
  progress.set_run(s.minutes, tones_in_list_pass(s));
  play_list_run(p, on_pass);
}

// The list of the request: the stored set read as the viewer reads it, or the typed one.
// False, with the line said, when the set cannot be read.
bool load_list(Program& p, const HeadlessRequest& r) {
  if (r.run == HeadlessRequest::Run::typed_list) {
    for (const FrequencyEntry& entry : r.tones) p.state.list.append(entry.freq, entry.dur);
    return true;
  }
  if (r.run != HeadlessRequest::Run::stored_set) return true;
  p.state.set_name = r.set_name;
  try {
    read_set(p);
    return true;
  } catch (const RuntimeError& e) {
    p.files.close_all_files();
    tell("zolt: cannot read the set " + r.set_name + ": " + std::string(error_message(e.number())));
    return false;
  }
}

struct Outcome {
  int status = 0;
  int signal = 0;  // the run was stopped by it
};

// The run on `sound`, a tone device with close() and closing_notice(), paced by `clock`.
template <class Sound>
Outcome play_on(Sound& sound, DayClock& run_clock, StoppableDayClock::Sleeps sleeps,
                const HeadlessRequest& request, RunStop& stop, StopSilencer& silencer) {
  StoppableDayClock clock(run_clock, stop, sleeps);
  // Redrawn by the real clock, whatever time the run goes by.
  RunProgress progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, request.verbose, run_clock);
  const SilencerScope silencing(silencer, sound);
  StoppableToneDevice tones(sound, stop, progress);

  TextScreen screen;
  NoKeys no_keys;
  LineInput input(screen, no_keys, [] {});
  Keyboard keyboard(no_keys);
  ErrorTrap trap;
  static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                   cp437::from_unicode};
  PosixFileSystem posix;
  TextFiles files(posix, forms);
  PosixProcessControl process;
  ProgramChain chain(posix, forms, files, process, {}, HandOverSteps{[] {}, [] {}});
  ProgramState state;
  FailureNotes notes;
  Program p{state, screen, input, tones, clock, keyboard, trap, files, chain, notes};

  Outcome outcome;
  try {
    top_of_program(p);
    if (!load_list(p, request)) {
      outcome.status = 1;
    } else {
      play_request(p, request, progress);
      // As at the finish screen: the tones still queued are heard out.
      tones.beep();
    }
  } catch (const RunStopped&) {
    outcome.signal = stop.signal();
  } catch (const RuntimeError& e) {
    outcome.status = 1;
    progress.finish();
    tell("zolt: " + std::string(error_message(e.number())));
  }
  sound.close();
  progress.finish();
  tell(notes.closing_notice());
  tell(sound.closing_notice());
  return outcome;
}

Outcome play(const HeadlessSetup& setup, const HeadlessRequest& request, RunStop& stop,
             StopSilencer& silencer, std::unique_ptr<WavFile> wav) {
  SystemDayClock system_clock;
  if (request.render) {
    // No time is waited for: the file is written as the virtual time passes.
    RenderToneDevice render(std::move(wav), system_clock);
    return play_on(render, render.clock(), StoppableDayClock::Sleeps::on_the_clock, request, stop,
                   silencer);
  }
  // The device is opened before the run, as the device named with -D is before the screen:
  // a run has no menu before its first tone, which would otherwise wait for the opening
  // with the model's time standing while the run's pauses count on the clock. A device
  // that fails is the player's to tell, as one opened in the background.
  const DeviceOpenedAhead ahead(setup.open_device);
  // The band-limiting table (tens of milliseconds of computing) is made while the device
  // opens: the player thread would make it at its start, holding the first tone.
  BlepTable::for_rate(model_rate_hz);
  ahead.wait(opened_ahead_wait_ns);
  // The bell belongs to a terminal, and there is none.
  SoundCardToneDevice sound_card(ahead.opener(), [] {});
  if (wav) sound_card.record_to(std::move(wav));
  return play_on(sound_card, system_clock, StoppableDayClock::Sleeps::waited, request, stop,
                 silencer);
}

}  // namespace

int run_headless(const HeadlessSetup& setup, const HeadlessRequest& request) {
  RunStop stop;
  StopSilencer silencer;
  Outcome outcome;
  {
    // Before any other thread: they all inherit the blocked signals.
    StopSignals signals([&stop, &silencer](int signal) {
      stop.request(signal);
      silencer.silence();
    });
    std::unique_ptr<WavFile> wav;
    if (!setup.wav_file.empty()) {
      try {
        wav = std::make_unique<WavFile>(setup.wav_file, model_rate_hz);
      } catch (const WavFileFailure& e) {
        tell(std::string("zolt: ") + e.what());
        return 1;
      }
    }
    outcome = play(setup, request, stop, silencer, std::move(wav));
  }
  // A signal that came as the run ended ends the process as well.
  const int signal = outcome.signal != 0 ? outcome.signal : stop.signal();
  if (signal != 0) StopSignals::end_by(signal);
  return outcome.status;
}

}  // namespace zolt
