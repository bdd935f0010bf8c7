// Sittings on a busy machine, the tone generator beside aplay in the same run, on each
// sound server (a private PulseAudio and PipeWire, each a null sink, recorded): the sound
// lost, the player's real-time scheduling, how late its wake-ups and the client library's
// thread came, the lead-in reached and the lead measured, and the cost of the lead (the
// first sound, "/" to silence).
//
//   bench_busy_sittings [--seconds N]
//     N under 18: one sitting of N s per row; else sittings of 18 s, N / 18 of them (at
//     most 10) per row. Default 18.
//
// The sitting is a list run of 440 Hz 1 s, 660 Hz 0.5 s and 880 Hz 0.25 s. The program
// (the session probe, which logs its own timeline) plays it; aplay plays the file that the
// program's --wav made of the same sitting with --device none; the same server records
// both. A loss is a hole or a jump in a tone, found as the recorded tests find them.
//
// The load is the benchmark's own, started after the servers: a busy loop on every core,
// then a parallel build of this project in a scratch copy. Each row runs with real-time
// scheduling granted (as root: the direct path) and denied (the program run as nobody,
// with no RealtimeKit on the system bus). The cost is measured by a player in a child
// process of this benchmark, as that user, on the same server.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/session_support.h"
#include "sound/player/real_time_priority.h"
#include "sound/sound_card_tone_device.h"
#include "sound/wake_signal.h"
#include "support/busy_machine.h"
#include "support/child_process.h"
#include "support/clicked_recording.h"
#include "support/heard_against_log.h"
#include "support/helper_process.h"
#include "support/sound_server.h"
#include "support/temp_folder.h"
#include "support/wav_reader.h"

namespace {

using namespace zolt;
using testing::SoundServer;

constexpr double sitting_seconds = 18;
constexpr int most_sittings = 10;
constexpr const char* menu = "Make selection and press ENTER";
constexpr const char* finish = "Finished with this run.";
// As the recorded tests hold them: a tone heard whole, and a join with no silence.
constexpr double whole_seconds = 0.0005;
constexpr double join_seconds = 0.0002;

void sleep_seconds(double s) {
  WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(s * 1e9));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// The keys from the menu on: the three entries, and the run's length in minutes.
std::string sitting_keys(double seconds) {
  char minutes[32];
  std::snprintf(minutes, sizeof minutes, "%.4g", seconds / 60);
  return std::string("1\r440\r1\r660\r.5\r880\r.25\r9\r") + minutes + "\r\r";
}

// The prefix that runs a command as nobody, with no capabilities.
const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups"};

std::string shell_words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += " " + w;
  return text;
}

// --- What was lost. ---

struct Loss {
  bool any = false;
  double ms = 0;
  bool more = false;  // sound skipped by an amount not measured (a jump, a tone unheard)
  std::string what;   // the first loss, in words
};

// Silence inside a tone or at a join, sound skipped (a jump, or a tone short), or a tone
// not heard where it was due.
Loss loss_of(const testing::HeardAgainstLog& h) {
  Loss loss;
  const auto note = [&loss](double seconds, const std::string& what) {
    loss.ms += seconds * 1000;
    if (!loss.any) loss.what = what;
    loss.any = true;
  };
  for (std::size_t i = 0; i < h.groups.size(); ++i) {
    const testing::HeardGroup& g = h.groups[i];
    const std::string tone =
        std::to_string(g.first_frequency) + " Hz tone " + std::to_string(g.first_tone);
    if (g.pieces > 1)
      note(g.silence_inside_seconds, tone + " in " + std::to_string(g.pieces) + " pieces");
    if (i > 0 && g.logged_gap_seconds == 0 && g.heard_gap_seconds > join_seconds)
      note(g.heard_gap_seconds, "silence before " + tone);
    if (g.pieces > 0 && g.length_error_seconds() < -whole_seconds)
      note(-g.length_error_seconds(), tone + " short");
  }
  if (!h.jumps.empty()) note(0, std::to_string(h.jumps.size()) + " jumps");
  if (!h.paired.empty()) note(0, h.paired);
  loss.more = !h.jumps.empty() || !h.paired.empty();
  return loss;
}

// --- The threads of a process, watched for how long they waited to run. ---

// Every few milliseconds, each thread's time spent waiting on a run queue
// (/proc/PID/task/TID/schedstat, its second field): the largest growth between two looks
// is about the longest wait. A kernel that keeps no such account reports 0 throughout.
class ThreadWatch {
 public:
  explicit ThreadWatch(pid_t pid) : pid_(pid), thread_([this] { watch(); }) {}
  ~ThreadWatch() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The longest wait of the threads other than the main one and the player (ms), with
  // their names; -1 when the kernel counts no waits at all.
  double worst_other_ms(std::string& names) const {
    if (!counted_) return -1;
    double most = 0;
    for (const auto& [tid, t] : threads_) {
      if (tid == pid_ || t.name == "zolt-sound") continue;
      if (names.find(t.name) == std::string::npos) names += (names.empty() ? "" : ",") + t.name;
      most = std::max(most, t.worst_ns / 1e6);
    }
    return most;
  }

 private:
  struct Thread {
    std::string name;
    std::int64_t last_wait_ns = -1;
    std::int64_t worst_ns = 0;
  };

  void watch() {
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    while (!stop_) {
      if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
          if (entry->d_name[0] == '.') continue;
          look(tasks + "/" + entry->d_name, std::atoi(entry->d_name));
        }
        closedir(dir);
      }
      sleep_seconds(0.005);
    }
  }
  void look(const std::string& task, pid_t tid) {
    std::ifstream stat(task + "/schedstat");
    std::int64_t run_ns = 0, wait_ns = 0;
    if (!(stat >> run_ns >> wait_ns)) return;
    Thread& t = threads_[tid];
    if (t.name.empty()) std::getline(std::ifstream(task + "/comm") >> std::ws, t.name);
    if (wait_ns > 0) counted_ = true;
    if (t.last_wait_ns >= 0) t.worst_ns = std::max(t.worst_ns, wait_ns - t.last_wait_ns);
    t.last_wait_ns = wait_ns;
  }

  pid_t pid_;
  std::atomic<bool> stop_{false};
  std::map<pid_t, Thread> threads_;
  bool counted_ = false;
  std::thread thread_;
};

// --- The sittings. ---

struct Sitting {
  Loss loss;
  std::string failure;  // a step that did not come
  testing::SessionLog log;
  double other_thread_late_ms = -1;
  std::string other_threads;
};

std::string failed(const std::string& step, testing::TmuxSession& tmux) {
  std::string screen = tmux.text();
  std::replace(screen.begin(), screen.end(), '\n', '|');
  return step + "; the screen: " + screen.substr(0, 200);
}

// Plays the sitting in the probe, typed at the menu, and waits for its end: "" or the
// step that did not come. `heard` waits for the recording (empty: the --wav file).
std::string play_sitting(testing::ProbeSession& probe, double seconds,
                         const std::function<bool(std::size_t)>& heard,
                         std::unique_ptr<ThreadWatch>& watch) {
  testing::TmuxSession& tmux = probe.tmux();
  sleep_seconds(1);  // the user looks at the menu first
  if (const auto pid = probe.pid()) watch = std::make_unique<ThreadWatch>(*pid);
  tmux.type(sitting_keys(seconds));
  const auto run_time = std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 30000);
  if (!tmux.wait_for_text(finish, run_time)) return failed("the end of the run", tmux);
  const std::size_t sounds = testing::group_logged_tones(probe.log(), SoundServer::rate_hz).size();
  if (!heard(sounds)) return failed("the sound of the whole run", tmux);
  if (watch) watch->stop();
  tmux.type("x");
  if (!tmux.wait_for_text(menu)) return failed("the menu after the run", tmux);
  return "";
}

// The sitting written by --wav with --device none, and its log: what aplay plays.
struct WavSitting {
  testing::TempFolder folder;
  std::string wav = folder / "sitting.wav";
  testing::SessionLog log;
  std::string failure;
};

void make_wav_sitting(WavSitting& made, double seconds) {
  testing::ProbeSession probe(made.folder.path(), "", {},
                              "--device none --wav " + testing::shell_quoted(made.wav));
  std::unique_ptr<ThreadWatch> watch;
  made.failure = play_sitting(
      probe, seconds,
      [&probe](std::size_t) {
        probe.wait_after_last_end(0.2);
        return true;
      },
      watch);
  if (made.failure.empty()) probe.quit();
  made.log = probe.log();
}

// A folder that the program run as nobody may write its log into.
std::string open_folder(const testing::TempFolder& folder) {
  chmod(folder.path().c_str(), 0777);
  return folder.path();
}

Sitting zolt_sitting(SoundServer& server, bool nobody, double seconds, int number) {
  Sitting s;
  const testing::TempFolder folder;
  const std::string wav = server.folder() + "/zolt" + std::to_string(number) + ".wav";
  server.start_recording(wav);
  std::string assignments = server.shell_assignments();
  if (nobody) assignments += " HOME=" + open_folder(folder) + shell_words(as_nobody);
  std::unique_ptr<ThreadWatch> watch;
  try {
    testing::ProbeSession probe(folder.path(), assignments);
    s.failure = play_sitting(
        probe, seconds, [&wav](std::size_t n) { return testing::wait_until_heard(wav, n); }, watch);
    if (s.failure.empty()) probe.quit();
    s.log = probe.log();
    if (!s.failure.empty()) s.failure += "; its notices: " + probe.standard_error().substr(0, 300);
  } catch (const std::exception& e) {
    s.failure = e.what();
  }
  server.stop_recording();
  if (watch) s.other_thread_late_ms = watch->worst_other_ms(s.other_threads);
  if (s.failure.empty()) {
    const testing::WavSound sound = testing::read_wav(wav);
    s.loss = loss_of(testing::compare_heard_with_log(sound.samples, sound.rate_hz, s.log));
  }
  return s;
}

Sitting aplay_sitting(SoundServer& server, const WavSitting& made, int number) {
  Sitting s;
  const std::string wav = server.folder() + "/aplay" + std::to_string(number) + ".wav";
  server.start_recording(wav);
  sleep_seconds(0.3);
  pid_t pid = testing::spawn({"aplay", "-q", made.wav},
                             testing::child_environment(server.environment(), {}),
                             server.folder() + "/aplay.log");
  if (!testing::reap_within(pid, 60000)) {
    testing::stop_process(pid, SIGTERM);
    s.failure = "aplay did not end";
  }
  sleep_seconds(0.3);
  server.stop_recording();
  if (s.failure.empty()) {
    const testing::WavSound sound = testing::read_wav(wav);
    s.loss = loss_of(testing::compare_heard_with_log(sound.samples, sound.rate_hz, made.log));
  }
  return s;
}

// --- The cost: first sound and "/" to silence, by a player in a child process. ---

// The child: tones that start a stream (the stream stops for quiet between them), then
// long tones cut by silence_tones on a running stream, then the clicks that set the
// recording's clock. Prints "start NS", "cut NS QUEUED_NS", "click WRITTEN HEARD",
// "granted NAME".
int cost_child() {
  std::vector<std::int64_t> starts, cuts, cut_queued;
  RealTimeGrant granted = RealTimeGrant::none;
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {},
                               PlayerTimes{.quiet_stop_ns = 300'000'000});
    device.observe_queue([&](const ToneControl::Queued& q) { starts.push_back(q.at_ns); });
    for (int i = 0; i < 4; ++i) {
      device.play_tone(static_cast<std::int16_t>(600 + 100 * i), 3.6f);  // 0.2 s
      device.beep();
      sleep_seconds(0.6);
    }
  }
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    device.observe_queue([&](const ToneControl::Queued& q) { cut_queued.push_back(q.at_ns); });
    for (int trial = 0; trial < 4; ++trial) {
      device.play_tone(500, 36);  // 2 s
      sleep_seconds(0.3 + 0.013 * trial);
      cuts.push_back(monotonic_ns());
      device.silence_tones();
      sleep_seconds(0.3);
    }
    granted = device.stats().real_time;
  }
  sleep_seconds(0.2);
  const testing::Clicks clicks = testing::write_clicks();
  for (const std::int64_t at : starts) std::printf("start %lld\n", static_cast<long long>(at));
  for (const std::int64_t at : cuts) std::printf("cut %lld\n", static_cast<long long>(at));
  for (std::size_t i = 0; i < clicks.written_ns.size(); ++i)
    std::printf("click %lld %lld\n", static_cast<long long>(clicks.written_ns[i]),
                static_cast<long long>(clicks.heard_ns[i]));
  std::printf("granted %s\n", grant_name(granted).c_str());
  return 0;
}

struct Cost {
  std::vector<double> first_sound_ms, silence_ms;
  std::string granted = "-";
};

Cost cost(SoundServer& server, bool nobody, const std::string& self) {
  Cost c;
  static std::atomic<int> count{0};
  testing::ClickedRecording rec(server, "cost" + std::to_string(++count));
  sleep_seconds(0.3);
  std::vector<std::string> argv = nobody ? as_nobody : std::vector<std::string>{};
  argv.insert(argv.end(), {self, "--cost"});
  const testing::TempFolder home;
  testing::Environment env = server.environment();
  if (nobody) env.emplace_back("HOME", open_folder(home));
  std::istringstream lines(testing::output_of(argv, testing::child_environment(env, {})));
  std::vector<std::int64_t> starts, cuts;
  testing::Clicks clicks;
  for (std::string kind; lines >> kind;) {
    long long a = 0, b = 0;
    if (kind == "start" && lines >> a) starts.push_back(a);
    if (kind == "cut" && lines >> a) cuts.push_back(a);
    if (kind == "click" && lines >> a >> b) {
      clicks.written_ns.push_back(a);
      clicks.heard_ns.push_back(b);
    }
    if (kind == "granted") std::getline(lines >> std::ws, c.granted);
  }
  rec.finish(clicks);
  // The first tone of all opens the device: left out, as its own figure elsewhere.
  for (std::size_t i = 1; i < starts.size(); ++i)
    if (const std::int64_t heard = rec.first_sound_after(starts[i]); heard > 0)
      c.first_sound_ms.push_back((heard - starts[i]) / 1e6);
  for (const std::int64_t at : cuts)
    if (const std::int64_t quiet = rec.first_silence_after(at - 200'000'000); quiet > 0)
      c.silence_ms.push_back((quiet - at) / 1e6);
  return c;
}

// --- The load. ---

// A parallel build of this project in a scratch copy of its sources, built, cleaned and
// built again while it runs; the copy is removed at the end.
class ScratchBuild {
 public:
  ScratchBuild() {
    const std::string copy =
        "cd " + testing::shell_quoted(ZOLT_SOURCE_DIR) +
        " && tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C " +
        testing::shell_quoted(folder_.path());
    const std::string configure = "cmake -S " + testing::shell_quoted(folder_.path()) + " -B " +
                                  testing::shell_quoted(build_folder()) +
                                  " -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1";
    ready_ = std::system(copy.c_str()) == 0 && std::system(configure.c_str()) == 0;
  }
  ~ScratchBuild() { stop(); }
  bool ready() const { return ready_; }
  void start() {
    stop_ = false;
    loop_ = std::thread([this] { run(); });
  }
  void stop() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
  }

 private:
  std::string build_folder() const { return folder_ / "build"; }
  void run() {
    const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    const std::string b = testing::shell_quoted(build_folder());
    while (!stop_) {
      // Its own process group, so that the compilers end with it.
      pid_t pid = testing::spawn(
          {"setsid", "sh", "-c",
           "cmake --build " + b + " -j " + jobs + " && cmake --build " + b + " --target clean"},
          testing::child_environment({}, {}), folder_ / "build.log");
      while (pid > 0 && !testing::reap_within(pid, 100))
        if (stop_) {
          kill(-pid, SIGTERM);
          testing::stop_process(pid, SIGTERM);
        }
    }
  }

  testing::TempFolder folder_;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread loop_;
};

// --- The rows. ---

struct Row {
  std::string server, load, scheduling;
  std::vector<Sitting> zolt, aplay;
  Cost cost;
};

std::string losses(const std::vector<Sitting>& sittings) {
  int lost = 0;
  double ms = 0;
  bool unknown = false;
  for (const Sitting& s : sittings) {
    if (!s.failure.empty() || s.loss.any) ++lost;
    ms += s.loss.ms;
    unknown = unknown || !s.failure.empty() || s.loss.more;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d/%zu %.0f%s", lost, sittings.size(), ms, unknown ? "+" : "");
  return text;
}

std::string ms_text(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, ms < 0 ? "-" : "%.1f", ms);
  return text;
}

// Worst over the row's sittings of a figure of each (-1 where none was had).
double worst_of(const std::vector<Sitting>& sittings, double (*figure)(const Sitting&)) {
  double most = -1;
  for (const Sitting& s : sittings) most = std::max(most, figure(s));
  return most;
}

void print_heading() {
  std::printf(
      "  lost = sittings with sound lost / sittings, ms lost (+: and skipped sound unmeasured)\n"
      "  wake = the player's latest timed wake-up; other = the longest run-queue wait of the\n"
      "  program's other threads (the sound server's client library); lead-in = the most a\n"
      "  stream's lead-in reached (it grows after a loss or a near miss); lead = the lead over\n"
      "  what is heard, measured; first = first sound of a tone starting a stream,\n"
      "  median/worst; \"/\" = to silence heard, median/worst\n");
  std::printf("  %-10s %-6s %-8s %-10s %-10s %-22s %6s %7s %7s %6s %-13s %-13s\n", "server", "load",
              "real-time", "zolt lost", "aplay lost", "granted", "wake", "other", "lead-in", "lead",
              "first", "\"/\"");
  std::printf("  %-10s %-6s %-8s %-10s %-10s %-22s %6s %7s %7s %6s %-13s %-13s\n", "", "", "", "ms",
              "ms", "", "ms", "ms", "ms", "ms", "ms", "ms");
}

void print_row(const Row& r) {
  std::string granted = r.zolt.empty() ? "-" : r.zolt.front().log.stats.real_time;
  if (granted.empty()) granted = "-";
  const double wake = worst_of(r.zolt, [](const Sitting& s) {
    return s.log.stats.present ? s.log.stats.worst_wake_late_ns / 1e6 : -1;
  });
  const double other = worst_of(r.zolt, [](const Sitting& s) { return s.other_thread_late_ms; });
  const double lead_in = worst_of(r.zolt, [](const Sitting& s) {
    return s.log.stats.present ? s.log.stats.most_lead_in_ns / 1e6 : -1;
  });
  const double lead = worst_of(r.zolt, [](const Sitting& s) {
    return s.log.stats.present ? s.log.stats.lead_frames / 48.0 : -1;
  });
  const auto pair = [](const std::vector<double>& v) {
    return ms_text(median(v)) + "/" + ms_text(worst(v));
  };
  std::printf("  %-10s %-6s %-8s %-10s %-10s %-22s %6s %7s %7s %6s %-13s %-13s\n", r.server.c_str(),
              r.load.c_str(), r.scheduling.c_str(), losses(r.zolt).c_str(), losses(r.aplay).c_str(),
              (granted + " (cost: " + r.cost.granted + ")").c_str(), ms_text(wake).c_str(),
              other < 0 && !r.zolt.empty() && r.zolt.front().failure.empty()
                  ? "unseen"
                  : ms_text(other).c_str(),
              ms_text(lead_in).c_str(), ms_text(lead).c_str(), pair(r.cost.first_sound_ms).c_str(),
              pair(r.cost.silence_ms).c_str());
  if (!r.zolt.empty() && !r.zolt.front().other_threads.empty())
    std::printf("      other threads: %s\n", r.zolt.front().other_threads.c_str());
  for (const auto* sittings : {&r.zolt, &r.aplay})
    for (const Sitting& s : *sittings) {
      const char* who = sittings == &r.zolt ? "zolt" : "aplay";
      if (!s.failure.empty())
        std::printf("      %s: not played: %s\n", who, s.failure.c_str());
      else if (s.loss.any)
        std::printf("      %s: %.1f ms lost, first: %s\n", who, s.loss.ms, s.loss.what.c_str());
      if (s.log.stats.present && (s.log.stats.underruns > 0 || s.log.stats.late_joins > 0))
        std::printf("      %s: %llu underruns, %llu late joins the program saw\n", who,
                    static_cast<unsigned long long>(s.log.stats.underruns),
                    static_cast<unsigned long long>(s.log.stats.late_joins));
    }
  std::fflush(stdout);
}

struct Plan {
  double seconds = sitting_seconds;
  int count = 1;
};

// One load on every server at once: for each, the rows granted and denied, and aplay.
void rows_under(const char* load, std::vector<std::unique_ptr<SoundServer>>& servers,
                const WavSitting& made, const Plan& plan, const std::string& self,
                std::vector<Row>& rows) {
  std::vector<std::thread> runs;
  std::vector<std::vector<Row>> each(servers.size());
  for (std::size_t i = 0; i < servers.size(); ++i)
    runs.emplace_back([&, i] {
      SoundServer& server = *servers[i];
      std::vector<Sitting> aplay;
      for (int n = 0; n < plan.count; ++n) aplay.push_back(aplay_sitting(server, made, n));
      for (const bool nobody : {false, true}) {
        Row row{server.name(), load, nobody ? "denied" : "granted", {}, {}, {}};
        row.cost = cost(server, nobody, self);
        for (int n = 0; n < plan.count; ++n)
          row.zolt.push_back(zolt_sitting(server, nobody, plan.seconds, n));
        row.aplay = aplay;
        each[i].push_back(std::move(row));
      }
    });
  for (std::thread& run : runs) run.join();
  std::printf("  load average at the end of the %s rows: %s", load,
              testing::read_text("/proc/loadavg").c_str());
  for (auto& server_rows : each)
    for (Row& row : server_rows) {
      print_row(row);
      rows.push_back(std::move(row));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--cost") == 0) return cost_child();
  Plan plan;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--seconds") == 0) {
      const double seconds = std::atof(argv[i + 1]);
      if (seconds > 0 && seconds < sitting_seconds) plan.seconds = seconds;
      if (seconds >= sitting_seconds)
        plan.count = std::min(most_sittings, static_cast<int>(seconds / sitting_seconds));
    }
  const std::string self =
      argv[0][0] == '/' ? argv[0] : std::string(getcwd(nullptr, 0)) + "/" + argv[0];

  WavSitting made;
  make_wav_sitting(made, plan.seconds);
  if (!made.failure.empty()) {
    std::printf("  the --wav sitting was not made: %s\n", made.failure.c_str());
    return 1;
  }
  ScratchBuild build;
  if (!build.ready()) std::printf("  the scratch copy of the sources could not be configured\n");
  std::vector<std::unique_ptr<SoundServer>> servers;
  for (const std::string& name : testing::sound_server_names()) {
    const std::string missing = testing::sound_server_missing(name);
    if (!missing.empty()) {
      std::printf("  %s left out: %s\n", name.c_str(), missing.c_str());
      continue;
    }
    servers.push_back(testing::start_sound_server(name));
    // The program run as nobody reaches the server's sockets and its ALSA configuration.
    const std::string folder = testing::shell_quoted(servers.back()->folder());
    std::system(
        ("chmod -R a+rX " + folder + " && find " + folder + " -type s -exec chmod a+rw {} +")
            .c_str());
  }
  std::printf("  %d sitting(s) of %.0f s per row, %u cores\n", plan.count, plan.seconds,
              std::thread::hardware_concurrency());
  print_heading();
  std::vector<Row> rows;
  {
    const testing::BusyMachine busy;
    rows_under("loops", servers, made, plan, self, rows);
  }
  if (build.ready()) {
    build.start();
    sleep_seconds(5);  // past the build's first look at what is to be made
    rows_under("build", servers, made, plan, self, rows);
    build.stop();
  }
  return 0;
}
