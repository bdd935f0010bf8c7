#include "e2e/first_run_cases.h"

#include <memory>
#include <stdexcept>

#include "e2e/session_support.h"
#include "sound/wake_signal.h"
#include "support/recording_wait.h"
#include "support/sound_server.h"
#include "support/temp_folder.h"
#include "support/wav_reader.h"

namespace zolt::testing {
namespace {

constexpr const char* menu = "Make selection and press ENTER";
constexpr const char* finish = "Finished with this run.";
constexpr const char* sweep_done = "All done.....";
// The file plugin writes what the program plays into a WAV, with nothing to pace it but
// the program.
constexpr const char* file_device =
    R"(pcm.!default { type file slave.pcm "null" file "FILE" format "wav" })";

void sleep_seconds(double seconds) {
  WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(seconds * 1e9));
}

std::string with_file(std::string text, const std::string& path) {
  return text.replace(text.find("FILE"), 4, path);
}

// Where the run is heard: a server's recording, or the file plugin's WAV.
class Listener {
 public:
  explicit Listener(const SoundPath& path) {
    if (path.server == nullptr) {
      wav_ = folder_ / "played.wav";
      folder_.write("asound.conf", private_alsa_configuration(with_file(file_device, wav_)));
      assignments_ = "ALSA_CONFIG_PATH='" + (folder_ / "asound.conf") + "'";
      return;
    }
    server_ = start_sound_server(path.server);
    if (path.other_client) server_->start_other_client(other_client_latency_ms);
    wav_ = server_->folder() + "/heard.wav";
    server_->start_recording(wav_);
    assignments_ = server_->shell_assignments();
  }
  const std::string& folder() const { return server_ ? server_->folder() : folder_.path(); }
  const std::string& assignments() const { return assignments_; }
  const std::string& wav() const { return wav_; }
  SoundServer* server() { return server_.get(); }
  // The recording is complete (the file plugin's is once the program has ended).
  void finish() {
    if (server_) server_->stop_recording();
  }

 private:
  TempFolder folder_;
  std::unique_ptr<SoundServer> server_;
  std::string wav_, assignments_;
};

std::string failed(const std::string& step, TmuxSession& tmux) {
  return step + "; the screen:\n" + tmux.text();
}

// Types the run's keys and waits until it is over and heard; "" or what did not come.
std::string play(ProbeSession& probe, const FirstRun& run, const std::string& wav) {
  TmuxSession& tmux = probe.tmux();
  sleep_seconds(menu_seconds);
  tmux.type(run.keys);
  if (run.slash_after > 0) {
    if (!probe.wait_for_tones(run.slash_after)) return failed("the tones before \"/\"", tmux);
    tmux.type("/");
  }
  const char* end = run.slash_after > 0 ? menu : run.end_text;
  if (!tmux.wait_for_text(end))
    return failed(std::string("the end of the run (") + end + ")", tmux);
  // Everything heard: as many sounds as the program's timeline makes, and silence after.
  const std::size_t sounds = group_logged_tones(probe.log(), SoundServer::rate_hz).size();
  if (!wait_until_heard(wav, sounds)) return failed("the sound of the whole run", tmux);
  if (run.slash_after == 0) {
    tmux.type("x");
    if (!tmux.wait_for_text(menu)) return failed("the menu after the run", tmux);
  }
  return "";
}

}  // namespace

const std::vector<SoundPath>& sound_paths() {
  static const std::vector<SoundPath> paths = {
      {"PulseAudioIdle", "PulseAudio", false}, {"PulseAudioShared", "PulseAudio", true},
      {"PipeWireIdle", "PipeWire", false},     {"PipeWireShared", "PipeWire", true},
      {"FilePlugin", nullptr, false},
  };
  return paths;
}

const std::vector<FirstRun>& first_runs() {
  static const std::vector<FirstRun> runs = {
      // 1-cycle steps of 6 fast periods, pass after pass for 0.6 s: one unbroken sound.
      {"ContinuousSweep", {}, "2\r2000\r2010\r\r.01\r", sweep_done, 0, 0},
      // 1000 Hz +-1 %: 990 to 1009, twenty tones of 1/19 s, one unbroken sound.
      {"BandRun", {}, "1\r1000\r1\r9\r0\r1\r", finish, 0, 20},
      // Eight 20 ms bursts (12 fast periods) a quarter of a second apart.
      {"PulsedBursts",
       {{"PULSES.ZLT",
         "500,1\r\n600,1\r\n700,1\r\n800,1\r\n900,1\r\n1000,1\r\n1100,1\r\n1200,1\r\n"}},
       "3\rpulses\r98\r.02\r20\r",
       finish,
       0,
       8},
      // Two 1 s tones, then short ones with the run's pause heard between them.
      {"OneSecondTones",
       {},
       "1\r440\r1\r550\r1\r1000\r.05\r1500\r.05\r2000\r.05\r9\r0\r\r",
       finish,
       0,
       5},
      {"StoredSet",
       {{"TONES.ZLT", "440,1\r\n660,.5\r\n880,.25\r\n1000,.05\r\n1200,.05\r\n"}},
       "3\rtones\r99\r0\r\r",
       finish,
       0,
       5},
      // 1000, 1002, 1004 for 0.1 s each, 0.5 s of pause after each.
      {"SteppedSweep", {}, "2\r1000\r1004\r2\r.5\r.1\r.01\r", sweep_done, 0, 3},
      // "/" read at the abort check after the third short tone's pause: the tone had
      // ended on the program's timeline and is heard whole.
      {"SlashAfterShortTone", {}, "1\r600\r.05\r800\r.05\r9\r1\r\r", menu, 3, 3},
      // 1000 and 1100 Hz for 0.2 s each, the program away 0.19 s after each: the wait
      // releases the caller a fast period before the tone's end, and the caller queues
      // 1, 5 or 10 ms after its release (a loaded machine's scheduler adds its own lateness
      // to that, within the 20 ms bound). Every tone joins the next.
      {"SweepCallerBack1msLate", {}, "2\r1000\r1100\r100\r.19\r.2\r.05\r", sweep_done, 0, 0, 1},
      {"SweepCallerBack5msLate", {}, "2\r1000\r1100\r100\r.19\r.2\r.05\r", sweep_done, 0, 0, 5},
      {"SweepCallerBack10msLate", {}, "2\r1000\r1100\r100\r.19\r.2\r.05\r", sweep_done, 0, 0, 10},
  };
  return runs;
}

FirstRunResult play_first_run(const SoundPath& path, const FirstRun& run) {
  FirstRunResult result;
  Listener listener(path);
  {
    TmuxOptions options;
    options.files = run.files;
    const std::string late =
        run.caller_late_ms > 0 ? " ZOLT_PROBE_CALLER_LATE_MS=" + std::to_string(run.caller_late_ms)
                               : "";
    ProbeSession probe(listener.folder(), listener.assignments() + late, options);
    result.failure = play(probe, run, listener.wav());
    if (result.failure.empty()) result.exit_status = probe.quit();
    result.log = probe.log();
    result.standard_error = probe.standard_error();
  }
  listener.finish();
  try {
    const WavSound sound = read_wav(listener.wav());
    result.heard = compare_heard_with_log(sound.samples, sound.rate_hz, result.log);
  } catch (const std::runtime_error& e) {
    if (result.failure.empty()) result.failure = std::string("the recording: ") + e.what();
  }
  return result;
}

StoppedServerQuit quit_with_server_stopped(const std::string& server_name, bool after_slash,
                                           double generous_seconds) {
  StoppedServerQuit result;
  const std::unique_ptr<SoundServer> server = start_sound_server(server_name);
  ProbeSession probe(*server);
  TmuxSession& tmux = probe.tmux();
  sleep_seconds(menu_seconds);
  // A 3 s tone, one minute of them; or one 0.2 s tone played once.
  tmux.type(after_slash ? list_run_keys({{500, 3}}, 1) : list_run_keys({{500, 0.2}}, 0));
  if (!probe.wait_for_tones(1)) {
    result.failure = failed("the tone", tmux);
    return result;
  }
  if (after_slash) {
    // A second into the tone the server stops; "/" is read at the abort check after the
    // next tone is queued, about 2 s later.
    probe.wait_after_last_end(-2);
    server->pause();
    tmux.type("/");
  } else {
    if (!tmux.wait_for_text(finish)) {
      result.failure = failed("the finish screen", tmux);
      return result;
    }
    probe.wait_after_last_end(0.3);
    server->pause();
    tmux.type("x");
  }
  if (!tmux.wait_for_text(menu,
                          std::chrono::milliseconds(static_cast<int>(generous_seconds * 1000)))) {
    server->resume();
    result.failure = failed("the menu with the server stopped", tmux);
    return result;
  }
  const std::int64_t typed = monotonic_ns();
  tmux.type("10\r");
  const auto wait = std::chrono::milliseconds(static_cast<int>(generous_seconds * 1000));
  result.waited = generous_seconds;
  if (tmux.wait_for_exit(wait)) result.seconds = (monotonic_ns() - typed) / 1e9;
  server->resume();
  if (result.seconds < 0) tmux.wait_for_exit();
  result.standard_error = probe.standard_error();
  return result;
}

}  // namespace zolt::testing
