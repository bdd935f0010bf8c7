// The render (--render): every example set played for 60 minutes and written into a WAV
// file, on one core, beside `sox -n out.wav synth` making the same tones (the same
// pitches, each its length in fast periods, one after the other) on the same core in the
// same run. Prints each one's time and its speed in times real time (the goal: 360 at
// least, an hour in under 10 s), the share of the render that the renderer and its dither
// take (the same tones rendered into memory here, with no file and no run), and the
// memory (max RSS) of a render of 10 minutes and of 60, which must stay the same.
//
//   bench_render [--minutes N]   N: the long run's minutes (default 60)

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "sound/device/pcm16_dither.h"
#include "sound/render/tone_stream.h"
#include "sound/timeline/tone_rules.h"
#include "support/temp_folder.h"
#include "system/single_real.h"

namespace {

using namespace zolt;

constexpr double model_hz = 48000;
constexpr double fast_period_seconds =
    static_cast<double>(fast_period_cycles) / static_cast<double>(timer_clock_hz);
constexpr double goal_times_real_time = 360;

struct Tone {
  std::uint16_t divisor = 0;
  std::uint32_t periods = 0;
  double hz() const { return static_cast<double>(timer_clock_hz) / divisor; }
  double seconds() const { return periods * fast_period_seconds; }
};

// The set's entries as the list run plays them: the frequency rounded, the seconds in
// ticks, the length in fast periods.
std::vector<Tone> read_set(const std::string& path) {
  std::ifstream in(path);
  std::vector<Tone> tones;
  std::string line;
  while (std::getline(in, line)) {
    float frequency = 0;
    float seconds = 0;
    if (std::sscanf(line.c_str(), "%f,%f", &frequency, &seconds) != 2) continue;
    const DurationPlan plan = plan_duration(seconds * 18.0f);
    tones.push_back({pitch_divisor(round_to_int16(frequency)), length_in_periods(plan.n)});
  }
  return tones;
}

// The passes the run plays in `minutes`: a pass starts while the minutes are not over,
// once the last tone of the one before is queued, when the tone before that one has two
// fast periods left.
std::vector<Tone> run_of(const std::vector<Tone>& set, double minutes) {
  std::vector<Tone> run;
  std::vector<double> starts;
  double at = 0;
  for (;;) {
    double check = 0;
    if (run.size() >= 2) check = starts.back() - 2 * fast_period_seconds;
    if (std::floor(check * 100) / 100 / 60 > minutes) return run;
    for (const Tone& tone : set) {
      run.push_back(tone);
      starts.push_back(at);
      at += tone.seconds();
    }
  }
}

struct Measured {
  double wall_seconds = 0;
  double cpu_seconds = 0;
  long max_rss_kb = 0;
  bool ok = false;
};

// Runs `argv` in `folder` on the one core `cpu`, its output to /dev/null.
Measured run_on_core(const std::vector<std::string>& argv, const std::string& folder, int cpu) {
  // What is buffered would be written again by the child.
  std::fflush(stdout);
  const auto begun = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    if (::chdir(folder.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Measured m;
  m.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  m.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.max_rss_kb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

std::vector<std::string> sox_command(const std::vector<Tone>& run) {
  std::vector<std::string> argv = {"sox", "-V1", "-n", "-r", "48000",
                                   "-b",  "16",  "-c", "1",  "sox.wav"};
  for (std::size_t k = 0; k < run.size(); ++k) {
    if (k > 0) argv.emplace_back(":");
    char length[32];
    char hz[32];
    std::snprintf(length, sizeof length, "%.9f", run[k].seconds());
    std::snprintf(hz, sizeof hz, "%.6f", run[k].hz());
    for (const char* word :
         std::initializer_list<const char*>{"synth", length, "square", hz, "vol", "0.25"})
      argv.emplace_back(word);
  }
  return argv;
}

// The renderer and the dither alone: the run's tones as one run of the device, rendered
// into memory as the recording renders them. CPU seconds of this thread.
double renderer_seconds(const std::vector<Tone>& run) {
  TonePlan plan;
  std::int64_t periods = 0;
  const double samples_per_period = fast_period_seconds * model_hz;
  for (std::size_t k = 0; k < run.size(); ++k) {
    PlannedTone t;
    t.serial = k + 1;
    t.start = static_cast<double>(periods) * samples_per_period;
    periods += run[k].periods;
    t.end = static_cast<double>(periods) * samples_per_period;
    t.divisor = run[k].divisor;
    t.starts_run = k == 0;
    t.ends_run = k + 1 == run.size();
    plan.tones.push_back(t);
  }
  ToneStream stream(static_cast<int>(model_hz), static_cast<int>(model_hz));
  Pcm16Dither dither;
  std::vector<float> rendered(4096);
  std::vector<std::int16_t> converted(rendered.size());
  const double end = plan.tones.back().end + 4 * stream.latency() + 4;
  timespec begun{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begun);
  stream.begin_at(plan.tones.front().start, 1);
  std::int64_t checksum = 0;
  for (;;) {
    const std::size_t got =
        stream.render(rendered.data(), rendered.size(), plan, {.silence = end, .sound = end});
    if (got == 0) break;
    dither.convert(rendered.data(), got, converted.data());
    checksum += converted[got / 2];
  }
  timespec ended{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ended);
  if (checksum == 42) std::puts("");  // keeps the work
  return static_cast<double>(ended.tv_sec - begun.tv_sec) +
         static_cast<double>(ended.tv_nsec - begun.tv_nsec) / 1e9;
}

// The core the benchmark runs on (the first one it may use).
int first_core() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  return 0;
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
  const int cpu = first_core();
  std::printf(
      "%.0f minutes written by --render, one core (cpu %d), beside sox synth of the same tones\n",
      minutes, cpu);
  std::printf("  %-9s %8s %8s %8s %8s %8s %9s %9s %9s %9s\n", "set", "audio s", "ours s", "ours x",
              "sox s", "sox x", "renderer", "RSS 10m", "RSS run", "sox RSS");
  bool all_met = true;
  for (const char* name : {"HEARING", "OCTAVES", "SCALE", "SPECTRUM"}) {
    zolt::testing::TempFolder folder;
    const std::string set_path = std::string(ZOLT_EXAMPLES_DIR) + "/" + name + ".ZLT";
    std::ifstream in(set_path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    folder.write(std::string(name) + ".ZLT", bytes.str());
    const std::string play = std::string("--play=") + name;
    const auto render = [&](double m) {
      return run_on_core(
          {ZOLT_BINARY, "--render", play, "--minutes=" + fixed(m, 2), "--wav=ours.wav"},
          folder.path(), cpu);
    };
    const Measured short_run = render(10);
    const Measured ours = render(minutes);
    const std::vector<Tone> run = run_of(read_set(set_path), minutes);
    double audio = 0;
    for (const Tone& t : run) audio += t.seconds();
    const Measured sox = run_on_core(sox_command(run), folder.path(), cpu);
    const double renderer = renderer_seconds(run);
    if (!ours.ok || !short_run.ok || !sox.ok) std::printf("  %s: a run failed\n", name);
    // The file holds the tones worked out here, and the steps' ends (80 header bytes).
    std::ifstream written(folder / "ours.wav", std::ios::binary | std::ios::ate);
    const double written_seconds =
        static_cast<double>(static_cast<std::streamoff>(written.tellg()) - 80) / 2 / model_hz;
    if (std::abs(written_seconds - audio) > 0.01)
      std::printf("  %s: the file holds %.3f s, not %.3f s\n", name, written_seconds, audio);
    const double times = audio / ours.wall_seconds;
    all_met = all_met && times >= goal_times_real_time;
    std::printf("  %-9s %8.0f %8.2f %8.0f %8.2f %8.0f %8.0f%% %7ld kB %7ld kB %7ld kB\n", name,
                audio, ours.wall_seconds, times, sox.wall_seconds, audio / sox.wall_seconds,
                100 * renderer / ours.cpu_seconds, short_run.max_rss_kb, ours.max_rss_kb,
                sox.max_rss_kb);
  }
  std::printf("  goal: %.0fx real time or more for every set (an hour in under 10 s): %s\n",
              goal_times_real_time, all_met ? "met" : "NOT met");
  return 0;
}
