// The tone generator measured: exactness of pitch and timing, cleanliness of the square
// wave, the latency of starting and silencing, CPU while playing, and a long run's late
// joins and underruns, side by side with sox's synth square where sox has the figure.
//
//   bench_tones [--seconds N]   N: length of the long run (default 20; 3600 for an hour)
//
// The sound path is the real one: ALSA's default device into a private PulseAudio null
// sink, recorded from its monitor.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/render/square_renderer.h"
#include "sound/sound_card_tone_device.h"
#include "sound/timeline/tone_rules.h"
#include "sound/wake_signal.h"
#include "support/alias_measure.h"
#include "support/pulse_server.h"
#include "support/render_harness.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace {

using namespace zolt;
using testing::MeasuredTone;

// Takes the same tone sequence from the render harness, from sox and from a recording of the sound
// card device, and holds each against the exact starts and pitches that planned() works out.
// main() starts the private server first, because its environment directs the devices and sox, and
// its folder, kept in a global, takes the WAV files. exactness() needs only samples and a rate, so
// it serves all three sources alike. Latency, the process's own CPU share, pacing and the long run
// are measured on devices opened for them, from the clock and the device's stats.
constexpr double fast_period_seconds = 2048.0 / 1193182;

// The fixed sequence: {frequency, ticks}, back to back.
struct Step {
  std::int16_t frequency;
  float ticks;
};
// Results are paired with this list by index. Neighbours differ in pitch, so every join is also a
// change of pitch. With 594 fast periods to 18 ticks, the 121 ticks last about 6.9 s.
const std::vector<Step> sequence = {{440, 9}, {880, 9},  {1000, 4}, {37, 18},  {3000, 4},
                                    {100, 9}, {5000, 4}, {1001, 9}, {200, 2},  {7000, 4},
                                    {523, 9}, {659, 9},  {784, 9},  {2500, 4}, {440, 18}};

// The three errors stay 0 when the number of tones found differs from the sequence's length, so
// `tones` has to be read first: only a full count makes the zeros a measurement.
struct Exactness {
  double pitch_ppm = 0;            // worst |measured / (1193182/divisor) - 1|
  double boundary_samples = 0;     // worst |measured start - exact start|, first tone as origin
  double join_excess_samples = 0;  // worst half-period at a join beyond its longer neighbour
  std::size_t tones = 0;
};

void print_row(const char* figure, const std::string& ours, const std::string& sox,
               const char* goal) {
  std::printf("  %-44s %14s %14s   %s\n", figure, ours.c_str(), sox.c_str(), goal);
}

std::string number(double value, const char* format = "%.3f") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Exact starts (in fast periods) and pitches of the sequence.
struct Planned {
  double start_periods, pitch_hz;
};
// Starts are summed in fast periods, not in samples, so one plan serves every rate. The pitch is
// the one the whole divisor gives, not the one asked for: 1193182 / 440 is about 2711.8, so no
// divisor yields exactly 440 Hz, and the error is measured against what can be heard.
std::vector<Planned> planned() {
  std::vector<Planned> out;
  double at = 0;
  for (const Step& s : sequence) {
    out.push_back({at, heard_pitch_hz(pitch_divisor(s.frequency))});
    at += length_in_periods(plan_duration(s.ticks).n);
  }
  return out;
}

// The half-periods that cross each planned join, against the longer of the two pitches'.
double join_excess(const std::vector<float>& samples, int rate, double origin_samples) {
  const auto crossings = testing::zero_crossings(samples);
  const auto plan = planned();
  // Far below any real excess, so that a negative result, a join shorter than the longer
  // half-period, is kept. It is also what comes back when no half-period spans a join.
  double worst = -1e9;
  for (std::size_t i = 1; i < plan.size(); ++i) {
    const double join = origin_samples + plan[i].start_periods * fast_period_seconds * rate;
    // The lower pitch has the longer half-period: at the join from 1000 to 37 Hz at 48000 Hz it is
    // about 48000 / (2 * 37) = 649 samples.
    const double longer = rate / (2 * std::min(plan[i].pitch_hz, plan[i - 1].pitch_hz));
    for (std::size_t c = 1; c < crossings.size(); ++c)
      if (crossings[c - 1] <= join && crossings[c] > join)
        worst = std::max(worst, crossings[c] - crossings[c - 1] - longer);
  }
  return worst;
}

Exactness exactness(const std::vector<float>& samples, int rate) {
  Exactness e;
  const auto tones = testing::measure_tones(samples, rate);
  const auto plan = planned();
  e.tones = tones.size();
  // Tones and plan are matched by index, so one missing or extra tone would compare all later ones
  // with the wrong entry.
  if (tones.size() != plan.size()) return e;
  // Taking the first tone as origin removes the silence before it, which in a recording depends on
  // when the device started.
  const double origin = tones[0].start_seconds;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    e.pitch_ppm =
        std::max(e.pitch_ppm, std::abs(tones[i].frequency_hz / plan[i].pitch_hz - 1) * 1e6);
    const double exact = plan[i].start_periods * fast_period_seconds;
    e.boundary_samples =
        std::max(e.boundary_samples, std::abs(tones[i].start_seconds - origin - exact) * rate);
  }
  e.join_excess_samples = join_excess(samples, rate, origin * rate);
  return e;
}

// --- The render harness and sox, without a device. ---

std::vector<float> rendered_sequence(int rate) {
  testing::RenderHarness h(rate);
  for (const Step& s : sequence) h.play_tone(s.frequency, s.ticks);
  h.finish();
  return h.samples();
}

// Set in main() before the first WAV is written. The file names in it are fixed, so the second
// rate's sox output replaces the first's.
std::string folder;

std::vector<float> sox_sequence(int rate) {
  // Each tone as its own synth segment of its exact length in whole samples.
  std::string command =
      "sox -r " + std::to_string(rate) + " -c 1 -n -b 32 -e floating-point " + folder + "/sox.wav";
  const auto plan = planned();
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    // A tone ends where the next one starts; the last has no successor, so its own length is added
    // to its start.
    const double end =
        (i + 1 < plan.size()
             ? plan[i + 1].start_periods
             : plan[i].start_periods + length_in_periods(plan_duration(sequence[i].ticks).n));
    // Both ends are converted from the start of the sequence and then subtracted, so rounding to
    // whole samples does not add up from tone to tone.
    const auto from =
        testing::fast_period_sample(static_cast<std::int64_t>(plan[i].start_periods), rate);
    const auto to = testing::fast_period_sample(static_cast<std::int64_t>(end), rate);
    // In sox a colon begins a new effects chain that goes on writing to the same file, and a
    // length ending in s counts samples, not seconds.
    command += (i == 0 ? " synth " : " : synth ") + std::to_string(to - from) + "s square " +
               number(plan[i].pitch_hz, "%.6f") + " vol 0.25";
  }
  // The pad belongs to the last chain only: 10 ms of silence, 480 samples at 48000 Hz, follow the
  // final tone.
  command += " pad 0 0.01 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return testing::read_wav(folder + "/sox.wav").samples;
}

// The 70000 samples must cover alias_measure_frames, since alias_figures() skips anything shorter.
// The empty result of a failed sox run is left out the same way.
std::vector<float> sox_steady(int rate, double pitch) {
  const std::string path = folder + "/steady.wav";
  const std::string command = "sox -r " + std::to_string(rate) +
                              " -c 1 -n -b 32 -e floating-point " + path + " synth 70000s square " +
                              number(pitch, "%.6f") + " vol 0.25 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return testing::read_wav(path).samples;
}

std::vector<float> ours_steady(int rate, double pitch_divisor_value) {
  SquareRenderer r(rate);
  r.change_pitch(0.37, r.half_period_samples(static_cast<std::uint16_t>(pitch_divisor_value)));
  // The first 4096 frames are rendered only to be dropped, which keeps the renderer's start out of
  // the spectrum and leaves exactly alias_measure_frames.
  std::vector<float> out(testing::alias_measure_frames + 4096);
  r.render(out.data(), out.size());
  out.erase(out.begin(), out.begin() + 4096);
  return out;
}

void alias_figures() {
  // Some pitches are simple fractions of a rate, where folded harmonics fall close to real ones:
  // the 7th of 4800 Hz, 33600 Hz, folds at a rate of 48000 to 14400 Hz, beside the 3rd.
  const std::int16_t pitches[] = {37,    55,    100,   220,   440,   1000,  2000,
                                  3000,  4410,  4800,  6000,  7350,  7990,  8000,
                                  10000, 12345, 15000, 17000, 18000, 19000, 20000};
  for (const int rate : {44100, 48000}) {
    // The worst alias is the highest level, so the search starts below any real one. A printed
    // -400.0 @0 means that nothing was measured.
    double ours = -400, sox = -400;
    int ours_at = 0, sox_at = 0;
    for (const std::int16_t f : pitches) {
      const std::uint16_t d = pitch_divisor(f);
      const double o = testing::worst_alias_db(ours_steady(rate, d), rate, heard_pitch_hz(d));
      if (o > ours) ours = o, ours_at = f;
      const auto s_samples = sox_steady(rate, heard_pitch_hz(d));
      if (s_samples.size() >= testing::alias_measure_frames) {
        const double s = testing::worst_alias_db(s_samples, rate, heard_pitch_hz(d));
        if (s > sox) sox = s, sox_at = f;
      }
    }
    const std::string label = "worst alias 37 Hz-20 kHz at " + std::to_string(rate) + " (dB)";
    print_row(label.c_str(), number(ours, "%.1f") + " @" + std::to_string(ours_at),
              number(sox, "%.1f") + " @" + std::to_string(sox_at), "<= -90");
  }
}

// Without sox figures (`sox` null) the count prints as 0 and its column as dashes. The pointer to
// member lets one lambda fetch whichever figure a row needs.
void exactness_rows(const char* where, const Exactness& ours, const Exactness* sox) {
  std::printf("  %s (%zu of %zu tones found in ours, %zu in sox's)\n", where, ours.tones,
              sequence.size(), sox ? sox->tones : 0);
  const auto theirs = [sox](double Exactness::*figure) {
    return sox ? number(sox->*figure) : std::string("-");
  };
  print_row("  pitch error, worst tone (ppm)", number(ours.pitch_ppm),
            theirs(&Exactness::pitch_ppm), "<= 1");
  print_row("  boundary error, worst tone (samples)", number(ours.boundary_samples),
            theirs(&Exactness::boundary_samples), "<= 0.5");
  print_row("  half-period at joins beyond longer (samples)", number(ours.join_excess_samples),
            theirs(&Exactness::join_excess_samples), "<= 1");
}

// --- The real path. ---

double cpu_seconds() {
  // RUSAGE_SELF adds up all threads of the process, so work done on a player thread counts, while
  // sox, a child process, does not.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

double seconds_since(std::int64_t start_ns) {
  return (monotonic_ns() - start_ns) / 1e9;
}

void sleep_seconds(double s) {
  WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(s * 1e9));
}

Exactness recorded_sequence(testing::PulseServer& server) {
  const std::string wav = folder + "/sequence.wav";
  server.start_recording(wav);
  {
    // The inner scope destroys the device before the recording stops. beep() returns once the
    // queued tones have been heard, so none is cut off by the destructor.
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    for (const Step& s : sequence) device.play_tone(s.frequency, s.ticks);
    device.beep();
  }
  // Leaves the sound still on its way through the server time to reach the recorder.
  sleep_seconds(0.3);
  server.stop_recording();
  return exactness(testing::read_wav(wav).samples, testing::PulseServer::rate_hz);
}

struct Latencies {
  // All three count from the call of silence_tones(): the stop figures to the end of writing, the
  // drop figure to the device having discarded its buffer.
  double stop_worst_ms = 0, stop_median_ms = 0, drop_worst_ms = 0;
  // The program figures end at the renderer's first sound and leave out the server's delay, which
  // is start_device_ms; a listener waits for the sum of both.
  double start_program_ms = 0, start_device_ms = 0, cold_program_ms = 0;
};

Latencies latencies() {
  Latencies l;
  SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
  // Cold: the device opened for the first tone.
  std::int64_t t0 = monotonic_ns();
  device.play_tone(440, 2);
  device.beep();
  // Read only after a tone has played, because the start time and the rate come from the opened
  // device.
  PlayerStats st = device.stats();
  const double per_frame_ms = 1000.0 / st.rate_hz;
  // The renderer's output lags by its latency(), so that many frames are added to the start time.
  // This instance is only asked for the number and renders nothing.
  const double renderer_ms =
      static_cast<double>(SquareRenderer(st.rate_hz).latency()) * per_frame_ms;
  l.cold_program_ms = (st.last_start_ns - t0) / 1e6 + renderer_ms;
  // Warm starts on a stopped stream, and silence_tones while a tone sounds.
  std::vector<double> stops;
  for (int trial = 0; trial < 12; ++trial) {
    sleep_seconds(0.5);  // past the grace time: the stream has stopped
    t0 = monotonic_ns();
    // Two tones of about 5 s each, so one is sounding and another is queued when silence_tones()
    // comes.
    device.play_tone(600, 90);
    device.play_tone(700, 90);
    // The wait grows from 150 to 260 ms over the trials, so the stop does not meet the player at
    // the same point of its cycle each time.
    sleep_seconds(0.15 + 0.01 * trial);
    st = device.stats();
    l.start_program_ms = std::max(l.start_program_ms, (st.last_start_ns - t0) / 1e6 + renderer_ms);
    l.start_device_ms = std::max(l.start_device_ms, st.lead_frames * per_frame_ms);
    const std::int64_t s0 = monotonic_ns();
    device.silence_tones();
    device.beep();  // returns at once: silence makes everything heard
    // beep() does not wait for the player here, so the stats are read after 50 ms, well past the
    // 20 ms goal, when the new times have been noted.
    sleep_seconds(0.05);
    stops.push_back((device.stats().last_silenced_ns - s0) / 1e6);
    l.drop_worst_ms = std::max(l.drop_worst_ms, (device.stats().last_cut_ns - s0) / 1e6);
  }
  std::sort(stops.begin(), stops.end());
  l.stop_worst_ms = stops.back();
  // Of 12 sorted trials this is the seventh, the upper of the two middle values.
  l.stop_median_ms = stops[stops.size() / 2];
  return l;
}

// CPU share of this process while `frequency` tones play back to back for `seconds`.
double cpu_share(std::int16_t frequency, double seconds) {
  SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
  // One tone is played out first, so opening the device is not charged to the measured stretch.
  device.play_tone(frequency, 1);
  device.beep();
  const double cpu0 = cpu_seconds();
  const std::int64_t t0 = monotonic_ns();
  while (seconds_since(t0) < seconds) device.play_tone(frequency, 9);
  device.beep();
  // Divided by the time that really passed, since the last tones run on beyond `seconds`. 0.05 s
  // of CPU over 5 s gives 1 %.
  return (cpu_seconds() - cpu0) / seconds_since(t0) * 100;
}

double sox_cpu_share(double seconds) {
  const pid_t child = fork();
  if (child == 0) {
    execlp("sox", "sox", "-q", "-n", "-t", "alsa", "default", "synth",
           std::to_string(seconds).c_str(), "square", "1000", "vol", "0.25",
           static_cast<char*>(nullptr));
    // Reached only when sox could not be started. _exit skips the exit handlers and the stdio
    // buffers that the child shares as copies with the parent.
    _exit(127);
  }
  const std::int64_t t0 = monotonic_ns();
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone, from its start to its exit, so sox's own start-up
  // is included.
  wait4(child, &status, 0, &usage);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  return cpu / seconds_since(t0) * 100;
}

struct LongRun {
  double seconds = 0;
  std::uint64_t tones = 0, late_joins = 0, underruns = 0;
  std::size_t gaps = -1;  // silences between tones in the recording (-1: not recorded)
};

// A run as the program makes it: a tone of 0.2 s, then the caller busy for 0.1 s
// (status line and pause), so that every tone should follow the last without a gap.
LongRun long_run(testing::PulseServer& server, double seconds) {
  LongRun run;
  // Longer runs are judged by the player's counters alone, which keeps an hour's run from filling
  // the folder and memory with samples.
  const bool record = seconds <= 120;
  const std::string wav = folder + "/long.wav";
  if (record) server.start_recording(wav);
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    const std::int64_t t0 = monotonic_ns();
    const std::int16_t pitches[] = {262, 294, 330, 349, 392, 440, 494, 523};
    while (seconds_since(t0) < seconds) {
      // The pitch changes with every tone, so the recording can be split at the joins. The 8 must
      // match the length of `pitches`; 3.6 ticks are about 0.204 s.
      device.play_tone(pitches[run.tones++ % 8], 3.6f);
      sleep_seconds(0.1);
    }
    device.beep();
    run.seconds = seconds_since(t0);
    const PlayerStats st = device.stats();
    run.late_joins = st.late_joins;
    run.underruns = st.underruns;
  }
  if (record) {
    sleep_seconds(0.3);
    server.stop_recording();
    const auto tones =
        testing::measure_tones(testing::read_wav(wav).samples, testing::PulseServer::rate_hz);
    // Replaces the "not recorded" mark before counting. A gap is a start later than the previous
    // tone's end by over 0.1 ms, about 5 samples at 48000 Hz.
    run.gaps = 0;
    for (std::size_t i = 1; i < tones.size(); ++i)
      if (tones[i].start_seconds - tones[i - 1].start_seconds - tones[i - 1].length_seconds > 1e-4)
        ++run.gaps;
  }
  return run;
}

// Ten one-second entries through `open`: seconds from the first play_tone to the bell.
double ten_seconds_through(TonePlayer::OpenDevice open) {
  SoundCardToneDevice device(std::move(open), [] {});
  device.play_tone(0, 1);  // the device opened and started before timing
  device.beep();
  const std::int64_t t0 = monotonic_ns();
  for (int i = 0; i < 10; ++i) device.play_tone(static_cast<std::int16_t>(500 + 50 * i), 18);
  // Queuing can finish before the sound does; waiting here makes the time cover all ten entries.
  device.beep();
  return seconds_since(t0);
}

// The WAV that ALSA's file plugin wrote against the render harness's sound of the same
// tones: the largest difference in 16-bit steps.
double file_plugin_difference() {
  const std::string wav = folder + "/file.wav";
  {
    // The scope closes the device, and with it the file, before the WAV is read back.
    SoundCardToneDevice device([wav] { return open_sound_card("file:'" + wav + "',wav"); }, [] {});
    for (const Step& s : sequence) device.play_tone(s.frequency, s.ticks);
    device.beep();
  }
  const auto written = testing::read_wav(wav).samples;
  // Samples are compared one to one, so the reference has to be at the file's rate.
  const auto reference = rendered_sequence(48000);
  // Finds where sound begins, to line up two signals with different leading silence. The threshold
  // of 1e-3 is about 33 steps of 16 bits, above dither; a silent signal gives its size.
  const auto first_sound = [](const std::vector<float>& x) {
    std::size_t i = 0;
    while (i < x.size() && std::abs(x[i]) < 1e-3) ++i;
    return i;
  };
  const std::size_t a = first_sound(written), b = first_sound(reference);
  double worst = 0;
  for (std::size_t i = 0; b + i < reference.size() && a + i < written.size(); ++i)
    worst = std::max(worst, std::abs(written[a + i] - reference[b + i]) * 32768.0);
  // The loop compares only the overlap, so a file cut short could still look exact. More than 1000
  // samples missing, about 21 ms, yields -1 instead.
  if (written.size() - a + 1000 < reference.size() - b) return -1;  // sound missing
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  double long_seconds = 20;
  // Stops one short of the end so that a value always follows the option. Text that is no number
  // becomes 0, and the long run then plays no tones.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) long_seconds = std::atof(argv[i + 1]);

  testing::PulseServer server;
  // Must come before any device is opened or sox is started, as both find the private server
  // through the environment.
  server.apply_environment();
  folder = server.folder();

  std::printf("Tone generator%47s %14s   goal\n", "zolt", "sox square");
  alias_figures();
  for (const int rate : {48000, 44100}) {
    const Exactness sox = exactness(sox_sequence(rate), rate);
    const std::string where = "render harness, float, " + std::to_string(rate) + " Hz";
    exactness_rows(where.c_str(), exactness(rendered_sequence(rate), rate), &sox);
  }
  exactness_rows("through ALSA and the sound server, recorded", recorded_sequence(server), nullptr);

  const Latencies l = latencies();
  print_row("silence_tones to writing stopped, worst (ms)", number(l.stop_worst_ms), "-", "<= 20");
  print_row("silence_tones to writing stopped, median (ms)", number(l.stop_median_ms), "-", "");
  print_row("  to the device's drop done, worst (ms)", number(l.drop_worst_ms), "-", "apart");
  print_row("play_tone on idle device to first sound (ms)", number(l.start_program_ms), "-",
            "<= 30");
  print_row("  plus the sound server's delay (ms)", number(l.start_device_ms), "-", "apart");
  print_row("first tone, device opened for it (ms)", number(l.cold_program_ms), "-", "");

  const double cpu_seconds_each = 5;
  // The cost of keeping a stream running without a tone, subtracted below so that the rows show
  // what the tones themselves add.
  const double silent = cpu_share(0, cpu_seconds_each);
  const double tones = cpu_share(1000, cpu_seconds_each);
  const double high = cpu_share(15000, cpu_seconds_each);
  print_row("CPU, silent stream (% of a core)", number(silent), "-", "");
  print_row("CPU above silent, 1 kHz tones (% of a core)", number(tones - silent),
            number(sox_cpu_share(cpu_seconds_each)) + "*", "<= 0.3");
  print_row("CPU above silent, 15 kHz tones (% of a core)", number(high - silent), "-", "");
  std::printf("  * sox: the whole process playing a 1 kHz square through the same path\n");

  // Each entry of 18 ticks is 594 fast periods, 1.01955 s, so ten take 10.1955 s, the 10196 ms in
  // the goal.
  const double expected = 10 * 594 * fast_period_seconds;
  // The open function throws, so the entries have to be timed with no device at all.
  const double paced = ten_seconds_through(
      []() -> std::unique_ptr<PcmOutput> { throw PcmFailure("no device in this benchmark"); });
  print_row("no device: ten 1 s entries, error (ms)", number((paced - expected) * 1000), "-",
            "<= 5 of 10196");
  // ALSA's null plugin discards frames without the pace of real hardware, so the right duration
  // cannot come from the device.
  const double null_plugin = ten_seconds_through([] { return open_sound_card("null"); });
  print_row("ALSA null plugin: ten 1 s entries, error (ms)",
            number((null_plugin - expected) * 1000), "-", "<= 5 of 10196");
  print_row("ALSA file plugin WAV vs rendered, worst (LSB)",
            number(file_plugin_difference(), "%.2f"), "-", "dither only");

  const LongRun run = long_run(server, long_seconds);
  std::printf("  long run: %.0f s, %llu tones of 0.2 s with the caller away 0.1 s each\n",
              run.seconds, static_cast<unsigned long long>(run.tones));
  print_row("  late joins", std::to_string(run.late_joins), "-", "0");
  print_row("  underruns", std::to_string(run.underruns), "-", "0");
  print_row("  gaps between tones in the recording",
            run.gaps == static_cast<std::size_t>(-1) ? "not recorded" : std::to_string(run.gaps),
            "-", "0");
  return 0;
}
