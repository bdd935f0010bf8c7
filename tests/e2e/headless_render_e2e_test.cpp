// --render end to end: the program started with a headless run, --render and --wav, its
// file measured against a timeline this test works out on its own (tone lengths in fast
// periods, pauses in hundredths from a start on a whole hundredth), put beside the
// real-time --wav of the same run with no device, and rendered twice; and an hour's render
// of an example set read from a pipe as it comes.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/helper_process.h"
#include "support/pc_tone_timing.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::MeasuredTone;
using testing::shell_quoted;
using testing::TempFolder;

using testing::fast_period_seconds;
using testing::played_hz;
using testing::tone_seconds;
constexpr double rate_hz = 48000;
constexpr double sample_seconds = 1 / rate_hz;

struct ExpectedTone {
  int frequency = 0;
  double start_seconds = 0;  // from the first tone's start
  double length_seconds = 0;
};

// Tones of {frequency, ticks} one after the other with no gap.
std::vector<ExpectedTone> back_to_back(const std::vector<std::pair<int, float>>& tones) {
  std::vector<ExpectedTone> timeline;
  double at = 0;
  for (const auto& [frequency, ticks] : tones) {
    timeline.push_back({frequency, at, tone_seconds(ticks)});
    at += tone_seconds(ticks);
  }
  return timeline;
}

struct RenderCase {
  const char* name;
  std::string arguments;
  std::vector<ExpectedTone> timeline;
  // The run's first pause is measured from the first tone's queueing: in real time that
  // falls anywhere in a hundredth, so the real-time run's tones after it come earlier, all
  // by the same fraction of a hundredth.
  bool pauses = false;
  // The tones are too close in pitch to be told apart: heard as one tone, from the first
  // one's frequency to the last one's.
  bool glide = false;
  // How closely starts and lengths are measured: to a sample where the pitches differ
  // enough. A join of pitches 1 Hz apart is placed inside the half-period that mixes them
  // (5 ms at 100 Hz) only to about a millisecond, and the glide's ends, among half-periods
  // that change every 10 ms, to a few samples.
  double within_seconds = sample_seconds;
};

// gtest names a case by its name, not its bytes.
void PrintTo(const RenderCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<RenderCase> render_cases() {
  // A stepped sweep: 400, 600, 800 Hz of 0.2 s, each followed by a pause of 0.3 s that
  // counts from its queueing; the caller takes no time, so each tone starts 30 hundredths
  // after the one before.
  std::vector<ExpectedTone> stepped;
  for (int k = 0; k < 3; ++k) stepped.push_back({400 + 200 * k, 0.3 * k, tone_seconds(0.2f * 18)});
  // A continuous sweep of ten tones of 0.2 ticks (a minute's ten-thousandth is over after
  // the first pass).
  std::vector<std::pair<int, float>> glide;
  for (int f = 2000; f <= 2009; ++f) glide.push_back({f, 0.2f});
  return {
      {"AStoredSet", "--play=two", back_to_back({{440, 18}, {880, 9}})},
      // 2 % of 100: 98 to 101, 0.3 s over three each.
      {"ATypedListWithABand", "--tones=100:.3 --band=2",
       back_to_back({{98, 0.1f * 18}, {99, 0.1f * 18}, {100, 0.1f * 18}, {101, 0.1f * 18}}), false,
       false, 0.001},
      // Bursts of 500 ms (9.00009 ticks), one pass within 0.01 minutes.
      {"APulsedSet", "--play=pulses --pulse= --minutes=.01", back_to_back({{440, 9}, {660, 9}})},
      {"AContinuousSweep", "--range=2000:2009 --minutes=.0001", back_to_back(glide), false, true,
       0.0001},
      {"ASteppedSweep", "--range=400:800:200:.2:.3 --minutes=.0001", stepped, true},
  };
}

// Runs zolt in `folder` with `arguments`, no device, standard input from /dev/null;
// expects status 0 and nothing said.
void run_zolt(const TempFolder& folder, const std::string& arguments) {
  const std::string command = "cd " + shell_quoted(folder.path()) + " && " +
                              shell_quoted(ZOLT_BINARY) + " -D none " + arguments +
                              " </dev/null >out.txt 2>err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
  EXPECT_EQ(folder.read("out.txt"), "");
  EXPECT_EQ(folder.read("err.txt"), "");
}

class HeadlessRenderEndToEnd : public ::testing::TestWithParam<RenderCase> {
 protected:
  HeadlessRenderEndToEnd() {
    folder.write("TWO.ZLT", "440,1\r\n880,.5\r\n");
    folder.write("PULSES.ZLT", "440,30\r\n660,7\r\n");
  }
  // The run rendered into `name`.
  testing::WavSound render(const std::string& name) {
    run_zolt(folder, "--render " + GetParam().arguments + " --wav=" + name);
    return testing::read_wav(folder / name);
  }
  TempFolder folder;
};

TEST_P(HeadlessRenderEndToEnd, TheFileHoldsTheTimelineOfFastPeriodsAndHundredths) {
  const RenderCase& c = GetParam();
  const testing::WavSound sound = render("render.wav");
  EXPECT_EQ(sound.rate_hz, 48000);
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  if (c.glide) {
    ASSERT_EQ(tones.size(), 1u);
    const ExpectedTone& last = c.timeline.back();
    EXPECT_NEAR(tones[0].length_seconds, last.start_seconds + last.length_seconds,
                c.within_seconds);
    EXPECT_GT(tones[0].frequency_hz, played_hz(c.timeline.front().frequency) - 1);
    EXPECT_LT(tones[0].frequency_hz, played_hz(last.frequency) + 1);
    return;
  }
  ASSERT_EQ(tones.size(), c.timeline.size());
  for (std::size_t k = 0; k < tones.size(); ++k) {
    SCOPED_TRACE(k);
    const ExpectedTone& expected = c.timeline[k];
    EXPECT_NEAR(tones[k].frequency_hz / played_hz(expected.frequency) - 1, 0, 1e-5);
    EXPECT_NEAR(tones[k].start_seconds - tones[0].start_seconds, expected.start_seconds,
                c.within_seconds);
    EXPECT_NEAR(tones[k].length_seconds, expected.length_seconds, c.within_seconds);
  }
  // The first start and the last end are edges after and before silence: to a sample.
  const ExpectedTone& last = c.timeline.back();
  EXPECT_NEAR(tones.back().start_seconds + tones.back().length_seconds - tones[0].start_seconds,
              last.start_seconds + last.length_seconds, sample_seconds);
  // The file begins with the first tone's sound and ends with the last one's.
  EXPECT_LT(tones.front().start_seconds, 0.002);
  const double end = tones.back().start_seconds + tones.back().length_seconds;
  EXPECT_LT(static_cast<double>(sound.samples.size()) * sample_seconds - end, 0.002);
}

TEST_P(HeadlessRenderEndToEnd, TheRealTimeRecordingOfTheRunMatchesTheRender) {
  const RenderCase& c = GetParam();
  const testing::WavSound rendered = render("render.wav");
  run_zolt(folder, c.arguments + " --wav=timed.wav");
  const testing::WavSound timed = testing::read_wav(folder / "timed.wav");
  const std::vector<MeasuredTone> r = testing::measure_tones(rendered.samples, 48000);
  const std::vector<MeasuredTone> t = testing::measure_tones(timed.samples, 48000);
  ASSERT_EQ(t.size(), r.size());
  ASSERT_FALSE(r.empty());
  double phase = 0;
  if (c.pauses && r.size() > 1) {
    phase = (r[1].start_seconds - r[0].start_seconds) - (t[1].start_seconds - t[0].start_seconds);
    EXPECT_GT(phase, -0.001);
    EXPECT_LT(phase, 0.0105);
  }
  for (std::size_t k = 0; k < r.size(); ++k) {
    SCOPED_TRACE(k);
    const double shift = k == 0 ? 0 : phase;
    EXPECT_NEAR(t[k].start_seconds - t[0].start_seconds + shift,
                r[k].start_seconds - r[0].start_seconds, 0.001);
    EXPECT_NEAR(t[k].length_seconds, r[k].length_seconds, sample_seconds);
  }
  // Where one tone follows another with no gap, the join is the same sound: the samples
  // around it are the render's, dither and all.
  constexpr std::ptrdiff_t around = 96;
  for (std::size_t k = 1; k < r.size(); ++k) {
    if (std::abs(r[k].start_seconds - r[k - 1].start_seconds - r[k - 1].length_seconds) >
        sample_seconds)
      continue;
    const auto join = static_cast<std::ptrdiff_t>(std::lround(r[k].start_seconds * rate_hz));
    const auto offset = static_cast<std::ptrdiff_t>(
        std::lround((t[k].start_seconds - r[k].start_seconds) * rate_hz));
    ASSERT_GE(join - around, 0);
    ASSERT_LE(join + offset + around, static_cast<std::ptrdiff_t>(timed.samples.size()));
    ASSERT_LE(join + around, static_cast<std::ptrdiff_t>(rendered.samples.size()));
    for (std::ptrdiff_t i = join - around; i < join + around; ++i)
      ASSERT_EQ(timed.samples[static_cast<std::size_t>(i + offset)],
                rendered.samples[static_cast<std::size_t>(i)])
          << "join " << k << ", sample " << i;
  }
}

TEST_P(HeadlessRenderEndToEnd, TwoRendersAreByteForByteTheSame) {
  render("first.wav");
  render("second.wav");
  const std::string first = folder.read("first.wav");
  EXPECT_GT(first.size(), 80u);
  EXPECT_TRUE(first == folder.read("second.wav"));
}

INSTANTIATE_TEST_SUITE_P(Runs, HeadlessRenderEndToEnd, ::testing::ValuesIn(render_cases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           return std::string(info.param.name);
                         });

// SCALE, 13 tones of 3 s (54 ticks), for 60 minutes: as many passes as start within them.
// A pass starts once the last tone of the one before is queued, when the tone before that
// one has fewer than two fast periods left, so about one tone and two periods before the
// pass before it has sounded.
struct ScaleHour {
  static constexpr int tones_in_pass = 13;
  double tone = tone_seconds(54);
  int passes = 0;
  ScaleHour() {
    while ((passes * tones_in_pass - 1) * tone - 2 * fast_period_seconds <= 3600) ++passes;
  }
  int tones() const { return passes * tones_in_pass; }
  // Half-periods in all: two a period of each tone's pitch.
  double half_periods() const {
    static constexpr int scale[] = {262, 277, 294, 311, 330, 349, 370,
                                    392, 415, 440, 466, 494, 523};
    double in_pass = 0;
    for (const int f : scale) in_pass += 2 * played_hz(f) * tone;
    return in_pass * passes;
  }
};

std::uint32_t little_endian(const unsigned char* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The header of a WAV stream of unknown sizes: 48 kHz mono 16-bit PCM, its data next.
void expect_stream_header(const unsigned char* h) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 4), "RIFF");
  EXPECT_EQ(little_endian(h + 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 8), 4), "WAVE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 48), 4), "fmt ");
  EXPECT_EQ(little_endian(h + 56, 2), 1u);  // PCM
  EXPECT_EQ(little_endian(h + 58, 2), 1u);  // mono
  EXPECT_EQ(little_endian(h + 60, 4), 48000u);
  EXPECT_EQ(little_endian(h + 70, 2), 16u);  // bits
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 72), 4), "data");
  EXPECT_EQ(little_endian(h + 76, 4), 0xFFFFFFFFu);
}

// An hour of SCALE through a pipe: the header, then samples that are the scale's square
// waves at a quarter of full scale (their band-limited steps' ripple above it), one after
// the other with no silence between, as many half-periods as the tones have and as many
// samples as they last. The time limit of the test is a sanity bound: the benchmark
// measures the speed.
TEST(HeadlessRenderHour, AnHoursRenderOfAnExampleSetThroughAPipe) {
  TempFolder folder;
  folder.write("SCALE.ZLT", testing::read_text(std::string(ZOLT_EXAMPLES_DIR) + "/SCALE.ZLT"));
  const std::string command = "cd " + shell_quoted(folder.path()) + " && " +
                              shell_quoted(ZOLT_BINARY) +
                              " --render --play=scale --minutes=60 --wav=- </dev/null 2>err.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  unsigned char header[80];
  ASSERT_EQ(std::fread(header, 1, sizeof header, pipe), sizeof header);
  expect_stream_header(header);

  constexpr int quarter = 8192;
  std::uint64_t samples = 0;
  std::uint64_t half_periods = 0;
  std::uint64_t beyond_ripple = 0;
  std::uint64_t longest_quiet = 0;
  std::uint64_t quiet = 0;
  int side = 0;  // +1 above half the level, -1 below minus half, 0 before the first
  std::vector<std::int16_t> block(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(block.data(), 2, block.size(), pipe);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const int v = block[i];
      if (std::abs(v) > quarter * 5 / 4) ++beyond_ripple;
      // Between two sounds: the lead-in of the first step and the tail of the last one are
      // the file's own ends.
      if (std::abs(v) < quarter / 2) {
        ++quiet;
      } else {
        if (side != 0) longest_quiet = std::max(longest_quiet, quiet);
        quiet = 0;
      }
      const int now = v > quarter / 2 ? 1 : v < -quarter / 2 ? -1 : side;
      if (side != 0 && now != side) ++half_periods;
      side = now;
    }
    samples += got;
  }
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(folder.read("err.txt"), "");

  const ScaleHour hour;
  EXPECT_EQ(beyond_ripple, 0u);
  // Within an edge: no gap between the tones.
  EXPECT_LT(longest_quiet, 20u);
  EXPECT_NEAR(static_cast<double>(half_periods), hour.half_periods(), hour.tones());
  // The first step's lead-in and the last one's tail: a band-limited step's length.
  EXPECT_NEAR(static_cast<double>(samples), hour.tones() * hour.tone * rate_hz, 100);
}

// SIGINT in the middle of a render: it stops there, the file is whole and readable, and
// the program ends by the signal.
TEST(HeadlessRenderStop, SigintEndsTheRenderWithTheFileWhole) {
  TempFolder folder;
  folder.write("SCALE.ZLT", testing::read_text(std::string(ZOLT_EXAMPLES_DIR) + "/SCALE.ZLT"));
  // Ten hours, in the set's folder: far more than is written before the signal comes.
  pid_t pid = testing::spawn(
      {"/bin/sh", "-c",
       "cd " + shell_quoted(folder.path()) + " && exec " + shell_quoted(ZOLT_BINARY) +
           " --render --play=scale --minutes=600 --wav=run.wav"},
      testing::child_environment({}, {}), folder / "err.txt");
  // A test that stops early leaves no render behind.
  struct Reaper {
    pid_t& pid;
    ~Reaper() { testing::stop_process(pid, SIGKILL, 0); }
  } reaper{pid};
  // The file's size, read cheaply: it grows by hundreds of megabytes a second.
  const auto written_bytes = [&] {
    struct stat file {};
    return ::stat((folder / "run.wav").c_str(), &file) == 0 ? file.st_size : off_t{0};
  };
  ASSERT_TRUE(testing::poll_until([&] { return written_bytes() > 80 + 2 * 48000 * 60; }, 15000));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  pid = -1;
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(folder.read("err.txt"), "");
  const testing::WavSound sound = testing::read_wav(folder / "run.wav");
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
  EXPECT_GT(sound.samples.size(), 48000u * 60);
  EXPECT_LT(sound.samples.size(), 48000u * 3600 * 10);
}

}  // namespace
}  // namespace zolt
