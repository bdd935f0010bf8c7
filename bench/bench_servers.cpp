// The tone generator on each sound server side by side (PulseAudio and PipeWire, each a
// private one with a null sink, recorded from its monitor), with aplay on the same server
// as the reference: first sound of a tone, gap error against the model's timeline,
// silence_tones to the sound stopping, CPU, the lead-in Λ and write-ahead F, and late
// joins and underruns in a long run and in 100,000 short tones back to back.
//
//   bench_servers [--seconds N] [--short-tones N]
//     N: length of the long run in seconds (default 20; 3600 for an hour), and how many
//     short tones go back to back (default 100000)
//
// Each server is measured in a child process of its own (ALSA's configuration is the
// process's): first one after the other for the timed figures, then side by side for the
// long runs. A child prints "key value" lines; this process prints them as a table.
// Times of sound come from the recording, put on the monotonic clock by RecordingClock.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sound/player/player_core.h"
#include "sound/render/square_renderer.h"
#include "sound/sound_card_tone_device.h"
#include "sound/timeline/tone_rules.h"
#include "sound/wake_signal.h"
#include "support/clicked_recording.h"
#include "support/helper_process.h"
#include "support/sound_server.h"
#include "support/tone_measure.h"

namespace {

using namespace zolt;
using Figures = std::map<std::string, std::string>;

constexpr double model_rate = 48000.0;

void sleep_seconds(double s) {
  WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(s * 1e9));
}

double ms_between(std::int64_t from_ns, std::int64_t to_ns) {
  return (to_ns - from_ns) / 1e6;
}

void put(const std::string& key, double value) {
  std::printf("%s %.3f\n", key.c_str(), value);
  std::fflush(stdout);
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// The device with its queue observed: the monotonic time of every queueing, and the
// gap before each tone on the model's timeline.
struct ObservedDevice {
  explicit ObservedDevice(PlayerTimes times = {})
      : device([] { return open_sound_card(); }, [] {}, times) {
    device.observe_queue([this](const ToneControl::Queued& q) {
      queued_ns.push_back(q.at_ns);
      gaps.push_back(std::max(0.0, q.at - q.previous_end) / model_rate);
    });
  }
  SoundCardToneDevice device;
  std::vector<std::int64_t> queued_ns;
  std::vector<double> gaps;
};

// The square WAV that aplay plays: 0.2 s of 1 kHz at 48 kHz, 16-bit mono.
std::string reference_wav(const std::string& folder) {
  const std::string path = folder + "/square.wav";
  const std::string command =
      "sox -q -n -r 48000 -c 1 -b 16 '" + path + "' synth 0.2 square 1000 vol 0.5";
  return std::system(command.c_str()) == 0 ? path : "";
}

// aplay started on the server: the time from its start to its first sound, median of 5.
void aplay_first_sound(testing::SoundServer& server) {
  const std::string wav = reference_wav(server.folder());
  if (wav.empty()) return;
  testing::ClickedRecording rec(server, "aplay_heard");
  sleep_seconds(0.3);
  std::vector<double> ms;
  std::vector<std::int64_t> starts;
  for (int i = 0; i < 5; ++i) {
    starts.push_back(monotonic_ns());
    pid_t pid = testing::spawn({"aplay", "-q", wav}, testing::child_environment({}, {}),
                               server.folder() + "/aplay.log");
    testing::reap_within(pid, 5000);
    sleep_seconds(0.4);
  }
  rec.finish();
  for (const std::int64_t start : starts) {
    const std::int64_t heard = rec.first_sound_after(start);
    if (heard > 0) ms.push_back(ms_between(start, heard));
  }
  put("aplay_first_sound_ms", median(ms));
}

// First sound of tones that start a stream (the first of all, which opens the device,
// and later ones after the stream stopped for quiet, kept short here so that the trials
// are quick) and of tones on a running stream.
//
// Around a stream's start and stop a recorder can lose or gain sound (PipeWire, as its
// graph changes), which the recording's clock cannot see; so the first sound of a tone
// that starts a stream is also found without it: the silence heard before it against the
// silence in M, plus the first sound on the stream before it.
double starting_by_gap_ms = 0;

void first_sounds(testing::SoundServer& server) {
  std::vector<std::int64_t> starting_ns, running_ns;
  std::vector<double> starting_gaps;
  double period_ms = 0;
  testing::ClickedRecording rec(server, "first");
  sleep_seconds(0.3);
  {
    ObservedDevice d(PlayerTimes{.quiet_stop_ns = 300'000'000});
    for (int i = 0; i < 6; ++i) {
      d.device.play_tone(static_cast<std::int16_t>(600 + 100 * i), 3.6f);  // 0.2 s
      d.device.beep();
      sleep_seconds(0.6);  // the stream has stopped for quiet after 0.3 s
    }
    const PlayerStats stats = d.device.stats();
    period_ms = 1000.0 * static_cast<double>(stats.period_frames) / stats.rate_hz;
    starting_ns = d.queued_ns;
    starting_gaps = d.gaps;
  }
  {
    ObservedDevice d;  // the stream runs on through pauses shorter than 3 s
    d.device.play_tone(440, 3.6f);
    d.device.beep();
    for (int i = 0; i < 6; ++i) {
      sleep_seconds(0.4);
      d.device.play_tone(static_cast<std::int16_t>(1200 + 100 * i), 3.6f);
      d.device.beep();
    }
    running_ns.assign(d.queued_ns.begin() + 1, d.queued_ns.end());
  }
  rec.finish();
  put("clock_set_by_clicks_ms", rec.clicks_offset_ms());
  const auto delays = [&rec](const std::vector<std::int64_t>& from) {
    std::vector<double> ms;
    for (const std::int64_t at : from)
      if (const std::int64_t heard = rec.first_sound_after(at); heard > 0)
        ms.push_back(ms_between(at, heard));
    return ms;
  };
  std::vector<double> starting = delays(starting_ns);
  const std::vector<double> running = delays(running_ns);
  put("lead_in_ms", stream_lead_in_ns / 1e6);
  put("write_ahead_ms", period_ms + write_ahead_margin_ns / 1e6);
  if (!starting.empty()) {
    put("first_of_all_first_sound_ms", starting.front());
    starting.erase(starting.begin());
  }
  const auto tones = testing::measure_tones(rec.samples(), testing::SoundServer::rate_hz);
  std::vector<double> by_gap;
  for (std::size_t i = 1; i < starting_gaps.size() && i < tones.size(); ++i) {
    const double heard =
        tones[i].start_seconds - tones[i - 1].start_seconds - tones[i - 1].length_seconds;
    by_gap.push_back(median(running) + (heard - starting_gaps[i]) * 1000);
  }
  starting_by_gap_ms = median(by_gap);
  put("starting_by_gap_worst_ms", worst(by_gap));
  put("starting_by_gap_median_ms", starting_by_gap_ms);
  put("starting_first_sound_worst_ms", worst(starting));
  put("starting_first_sound_median_ms", median(starting));
  put("running_first_sound_worst_ms", worst(running));
  put("running_first_sound_median_ms", median(running));
}

// Short tones with the caller away for different times between them, as runs make
// them: the silence heard between two tones against the gap in M.
void gap_errors(testing::SoundServer& server) {
  testing::ClickedRecording rec(server, "gaps");
  std::vector<double> model_gaps;
  std::uint64_t late = 0;
  {
    ObservedDevice d;
    const double away[] = {0.1, 0.03, 0.2, 0.5, 0.07, 0.01, 1.0, 0.15, 0.002, 0.3};
    for (int pass = 0; pass < 3; ++pass) {
      for (std::size_t i = 0; i < std::size(away); ++i) {
        d.device.play_tone(static_cast<std::int16_t>(700 + 150 * (i % 2)), 0.9f);  // 50 ms
        sleep_seconds(away[i]);
      }
    }
    d.device.beep();
    model_gaps = d.gaps;
    late = d.device.stats().late_joins;
  }
  rec.finish();
  const auto tones = testing::measure_tones(rec.samples(), testing::SoundServer::rate_hz);
  double worst_ms = -1;
  if (tones.size() == model_gaps.size()) {
    worst_ms = 0;
    for (std::size_t i = 1; i < tones.size(); ++i) {
      const double heard =
          tones[i].start_seconds - tones[i - 1].start_seconds - tones[i - 1].length_seconds;
      worst_ms = std::max(worst_ms, std::abs(heard - model_gaps[i]) * 1000);
    }
  }
  put("gap_error_worst_ms", worst_ms);
  put("gap_tones_heard", static_cast<double>(tones.size()));
  put("gap_tones_queued", static_cast<double>(model_gaps.size()));
  put("gap_late_joins", static_cast<double>(late));
}

// silence_tones while a long tone sounds: to writing stopped and the stream dropped (the
// player's own times), and to silence in the recording.
void stops(testing::SoundServer& server) {
  testing::ClickedRecording rec(server, "stops");
  std::vector<double> written, dropped;
  std::vector<std::int64_t> calls, queued;
  {
    ObservedDevice d;
    for (int trial = 0; trial < 8; ++trial) {
      d.device.play_tone(500, 36);  // 2 s
      sleep_seconds(0.3 + 0.013 * trial);
      const std::int64_t s0 = monotonic_ns();
      d.device.silence_tones();
      calls.push_back(s0);
      sleep_seconds(0.3);
      const PlayerStats st = d.device.stats();
      written.push_back(ms_between(s0, st.last_silenced_ns));
      dropped.push_back(ms_between(s0, st.last_cut_ns));
    }
    queued = d.queued_ns;
  }
  rec.finish();
  std::vector<double> heard;
  for (const std::int64_t s0 : calls)
    if (const std::int64_t quiet = rec.first_silence_after(s0 - 200'000'000); quiet > 0)
      heard.push_back(ms_between(s0, quiet));
  // The same without the recording's clock: how long each cut tone was heard, less the
  // time from its play_tone to silence_tones, plus its first sound.
  const auto tones = testing::measure_tones(rec.samples(), testing::SoundServer::rate_hz);
  std::vector<double> by_length;
  for (std::size_t i = 0; i < tones.size() && i < calls.size() && i < queued.size(); ++i)
    by_length.push_back(tones[i].length_seconds * 1000 - ms_between(queued[i], calls[i]) +
                        starting_by_gap_ms);
  put("stop_by_length_worst_ms", worst(by_length));
  put("stop_by_length_median_ms", median(by_length));
  put("stop_writing_worst_ms", worst(written));
  put("stop_dropped_worst_ms", worst(dropped));
  put("stop_heard_worst_ms", worst(heard));
  put("stop_heard_median_ms", median(heard));
}

// CPU share of this process while `frequency` tones play back to back for `seconds`.
double cpu_share(std::int16_t frequency, double seconds) {
  SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
  device.play_tone(frequency, 1);
  device.beep();
  const double cpu0 = cpu_seconds();
  const std::int64_t t0 = monotonic_ns();
  while ((monotonic_ns() - t0) / 1e9 < seconds) device.play_tone(frequency, 9);
  device.beep();
  return (cpu_seconds() - cpu0) / ((monotonic_ns() - t0) / 1e9) * 100;
}

// Rounds of a silent stream, 1 kHz and 15 kHz, each tone's share less the silent one of
// its round; the medians, since a server's client threads in this process and the machine
// make one round's figures wander by tenths of a percent.
void cpu() {
  std::vector<double> silent, above_1k, above_15k;
  for (int round = 0; round < 3; ++round) {
    silent.push_back(cpu_share(0, 4));
    above_1k.push_back(cpu_share(1000, 4) - silent.back());
    above_15k.push_back(cpu_share(15000, 4) - silent.back());
  }
  put("cpu_silent_percent", median(silent));
  put("cpu_1k_above_silent_percent", median(above_1k));
  put("cpu_15k_above_silent_percent", median(above_15k));
}

// Tones of `ticks` back to back, the caller away `away` seconds after each, for `count`
// tones or `seconds`, whichever ends first; recorded (for the gaps) when `record`.
void back_to_back(testing::SoundServer& server, const std::string& key, float ticks, double away,
                  std::uint64_t count, double seconds, bool record) {
  std::unique_ptr<testing::ClickedRecording> rec;
  if (record) rec = std::make_unique<testing::ClickedRecording>(server, key);
  std::uint64_t tones = 0;
  PlayerStats st;
  const std::int64_t t0 = monotonic_ns();
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    const std::int16_t pitches[] = {3000, 4000, 3500};
    while (tones < count && (monotonic_ns() - t0) / 1e9 < seconds) {
      device.play_tone(pitches[tones++ % 3], ticks);
      if (away > 0) sleep_seconds(away);
    }
    device.beep();
    st = device.stats();
  }
  put(key + "_seconds", (monotonic_ns() - t0) / 1e9);
  put(key + "_tones", static_cast<double>(tones));
  put(key + "_late_joins", static_cast<double>(st.late_joins));
  put(key + "_underruns", static_cast<double>(st.underruns));
  put(key + "_lost", static_cast<double>(st.lost_sound));
  if (record) {
    rec->finish();
    put(key + "_gaps", static_cast<double>(rec->gaps()));
  }
}

// --- The table. ---

struct Row {
  const char* key;
  const char* figure;
  const char* goal;
};

const Row rows[] = {
    {"lead_in_ms", "lead-in of a stream (ms)", "at most 40"},
    {"write_ahead_ms", "write-ahead past M (ms)", "a period and a few ms"},
    {"clock_set_by_clicks_ms", "recording's clock set by the server's delay (ms)", "apart"},
    {"first_of_all_first_sound_ms", "first tone of all, device opened (ms)", ""},
    {"starting_first_sound_worst_ms", "tone starting a stream: first sound, worst (ms)",
     "aplay + Λ + 5"},
    {"starting_first_sound_median_ms", "  median (ms)", ""},
    {"starting_by_gap_worst_ms", "  from the gap after the last stream, worst (ms)",
     "aplay + Λ + 5"},
    {"starting_by_gap_median_ms", "  median (ms)", ""},
    {"aplay_first_sound_ms", "  aplay from its start to first sound (ms)", "reference"},
    {"running_first_sound_worst_ms", "tone on a running stream: first sound, worst",
     "Λ + F + server"},
    {"running_first_sound_median_ms", "  median (ms)", ""},
    {"gap_error_worst_ms", "gap error against M, worst (ms)", "<= 2"},
    {"gap_tones_heard", "  tones heard", ""},
    {"gap_tones_queued", "  of tones queued", ""},
    {"gap_late_joins", "  late joins", "0"},
    {"stop_writing_worst_ms", "\"/\" to writing stopped, worst (ms)", "<= 20"},
    {"stop_dropped_worst_ms", "\"/\" to the stream dropped, worst (ms)", "<= 20"},
    {"stop_heard_worst_ms", "\"/\" to silence in the recording, worst (ms)", "Λ + F + server"},
    {"stop_heard_median_ms", "  median (ms)", ""},
    {"stop_by_length_worst_ms", "  from the cut tone's length, worst (ms)", "Λ + F + server"},
    {"stop_by_length_median_ms", "  median (ms)", ""},
    {"cpu_silent_percent", "CPU, silent stream (% of a core)", ""},
    {"cpu_1k_above_silent_percent", "CPU above silent, 1 kHz (% of a core)", "<= 0.3"},
    {"cpu_15k_above_silent_percent", "CPU above silent, 15 kHz (% of a core)", "<= 0.3"},
    {"long_seconds", "long run: seconds", ""},
    {"long_tones", "  tones of 0.2 s, caller away 0.1 s", ""},
    {"long_late_joins", "  late joins", "0"},
    {"long_underruns", "  underruns", "0"},
    {"long_gaps", "  gaps in the recording", "0"},
    {"long_lost", "  times the device lost sound", "0"},
    {"short_tones", "short tones (1 fast period) back to back", ""},
    {"short_seconds", "  seconds", ""},
    {"short_late_joins", "  late joins", "0"},
    {"short_underruns", "  underruns", "0"},
    {"short_gaps", "  gaps in the recording", "0"},
    {"short_lost", "  times the device lost sound", "0"},
};

Figures parse(const std::string& text) {
  Figures figures;
  std::istringstream lines(text);
  for (std::string key, value; lines >> key >> value;) figures[key] = value;
  return figures;
}

std::string child_output(const std::string& self, const std::string& name, const std::string& part,
                         const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {self, "--server", name, "--part", part};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return testing::output_of(argv, testing::child_environment({}, {}));
}

int child(const std::string& name, const std::string& part, double long_seconds,
          std::uint64_t short_count) {
  auto server = testing::start_sound_server(name);
  server->apply_environment();
  if (part == "quick") {
    first_sounds(*server);
    aplay_first_sound(*server);
    gap_errors(*server);
    stops(*server);
    cpu();
  } else if (part == "cpu") {  // by hand: --server NAME --part cpu
    cpu();
  } else {
    // A recording of the long run up to five minutes; the short tones' (one fast period
    // each) up to 200,000.
    back_to_back(*server, "long", 3.6f, 0.1, UINT64_MAX, long_seconds, long_seconds <= 300);
    back_to_back(*server, "short", 1.0f / 22, 0, short_count, 1e9, short_count <= 200000);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double long_seconds = 20;
  std::uint64_t short_count = 100000;
  std::string server, part;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") long_seconds = std::atof(argv[i + 1]);
    if (option == "--short-tones") short_count = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--server") server = argv[i + 1];
    if (option == "--part") part = argv[i + 1];
  }
  if (!server.empty()) return child(server, part, long_seconds, short_count);

  const std::vector<std::string> extra = {"--seconds", std::to_string(long_seconds),
                                          "--short-tones", std::to_string(short_count)};
  std::vector<std::string> names;
  for (const std::string& name : testing::sound_server_names()) {
    const std::string missing = testing::sound_server_missing(name);
    if (missing.empty())
      names.push_back(name);
    else
      std::printf("  %s left out: %s\n", name.c_str(), missing.c_str());
  }
  std::vector<Figures> figures(names.size());
  // The timed figures one server at a time; the long runs side by side.
  for (std::size_t i = 0; i < names.size(); ++i)
    figures[i] = parse(child_output(argv[0], names[i], "quick", extra));
  std::vector<std::string> long_outputs(names.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < names.size(); ++i)
    runs.emplace_back([&, i] { long_outputs[i] = child_output(argv[0], names[i], "long", extra); });
  for (std::thread& run : runs) run.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Figures more = parse(long_outputs[i]);
    figures[i].insert(more.begin(), more.end());
  }

  std::printf("  %-50s", "Sound servers");
  for (const std::string& name : names) std::printf(" %12s", name.c_str());
  std::printf("   goal\n");
  for (const Row& row : rows) {
    std::printf("  %-50s", row.figure);
    for (const Figures& f : figures) {
      const auto it = f.find(row.key);
      std::printf(" %12s", it == f.end() ? "-" : it->second.c_str());
    }
    std::printf("   %s\n", row.goal);
  }
  return 0;
}
