// Devices that take samples faster than real time, whatever wraps them: ALSA's null
// device inside plug, the file plugin alone (writing a WAV of what was played) and inside
// plug, each named by a private ALSA configuration. The program in real use is paced by
// the clock: its timeline runs in real time, at little CPU, and a WAV written on the way
// holds what was heard, silences included, in the format its header names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "e2e/session_support.h"
#include "sound/timeline/tone_rules.h"
#include "sound/wake_signal.h"
#include "support/sound_server.h"
#include "support/temp_folder.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::Entry;

struct PacedCase {
  const char* name;
  // The default device, with FILE where the WAV's path goes (none: no WAV).
  const char* device;
};

const PacedCase paced_cases[] = {
    {"PlugNull", R"(pcm.!default { type plug slave.pcm "null" })"},
    {"File", R"(pcm.!default { type file slave.pcm "null" file "FILE" format "wav" })"},
    {"PlugFile",
     R"(pcm.!default { type plug slave.pcm { type file slave.pcm "null" file "FILE" format "wav" } })"},
};

void PrintTo(const PacedCase& c, std::ostream* out) {
  *out << c.name;
}

class PacedDevice : public ::testing::TestWithParam<PacedCase> {};

std::string with_file(std::string text, const std::string& path) {
  const auto at = text.find("FILE");
  if (at != std::string::npos) text.replace(at, 4, path);
  return text;
}

// The first and last samples that are not silent.
std::pair<std::size_t, std::size_t> sound_span(const std::vector<float>& samples) {
  const auto loud = [](float x) { return std::abs(x) > 1e-3f; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  return {static_cast<std::size_t>(first - samples.begin()),
          static_cast<std::size_t>(samples.rend() - last)};
}

// The tones found in the WAV beside the logged ones, for a message.
std::string describe(const std::vector<testing::MeasuredTone>& heard,
                     const std::vector<testing::LoggedTone>& logged) {
  std::string text;
  char line[160];
  for (const auto& t : heard) {
    std::snprintf(line, sizeof line, "heard %8.4f s for %.4f s at %.2f Hz\n", t.start_seconds,
                  t.length_seconds, t.frequency_hz);
    text += line;
  }
  for (const auto& t : logged) {
    std::snprintf(line, sizeof line, "queued %d Hz for %.4f s at M %.4f s (previous end %.4f s)\n",
                  t.frequency, t.length_seconds(), t.at / 48000, t.previous_end / 48000);
    text += line;
  }
  return text;
}

TEST_P(PacedDevice, PlaysInRealTimeAndAWavHoldsWhatWasHeard) {
  const testing::TempFolder folder;
  const std::string wav = folder / "played.wav";
  const bool writes_wav = std::string(GetParam().device).find("FILE") != std::string::npos;
  folder.write("asound.conf",
               testing::private_alsa_configuration(with_file(GetParam().device, wav)));
  testing::ProbeSession probe(folder.path(), "ALSA_CONFIG_PATH='" + (folder / "asound.conf") + "'");
  const double cpu_before = probe.cpu_seconds();
  const std::int64_t start_ns = monotonic_ns();
  // Short tones with the run's pause heard between them, then 3.5 s at the finish screen
  // (longer than the stream is kept for quiet), then one more run.
  probe.tmux().type(testing::list_run_keys({{440, 0.5}, {550, 0.05}, {660, 0.05}, {770, 0.05}}, 0));
  ASSERT_TRUE(probe.wait_for_tones(4)) << probe.tmux().text();
  ASSERT_TRUE(probe.tmux().wait_for_text("Finished with this run.")) << probe.tmux().text();
  probe.wait_after_last_end(3.5);
  probe.tmux().type("x" + testing::list_run_keys({{880, 0.3}}, 0));
  ASSERT_TRUE(probe.wait_for_tones(5)) << probe.tmux().text();
  ASSERT_TRUE(probe.tmux().wait_for_text("Finished with this run.")) << probe.tmux().text();
  probe.wait_after_last_end(0.1);
  const double cpu_share = (probe.cpu_seconds() - cpu_before) / ((monotonic_ns() - start_ns) / 1e9);
  probe.tmux().type("x");
  EXPECT_EQ(probe.quit(), 0);

  const testing::SessionLog log = probe.log();
  ASSERT_EQ(log.tones.size(), 5u);
  ASSERT_TRUE(log.stats.present);
  EXPECT_TRUE(log.stats.unpaced);
  EXPECT_EQ(probe.standard_error(), "");
  // The program's timeline runs with the clock: between two tones, M moved as far as the
  // monotonic clock did, unless the first of them started a stream (M waits for it once).
  for (std::size_t i = 1; i < log.tones.size(); ++i) {
    const auto& a = log.tones[i - 1];
    const auto& b = log.tones[i];
    if (a.starts_run) continue;
    EXPECT_NEAR((b.at - a.at) / 48000.0, (b.at_ns - a.at_ns) / 1e9, 0.005) << "tone " << i;
  }
  // Spinning on a device that takes everything at once would take a core.
  EXPECT_LT(cpu_share, 0.05);
  if (!writes_wav) return;

  const testing::WavSound sound = testing::read_wav(wav);
  EXPECT_EQ(sound.rate_hz, 48000);
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes) << "the header's data size";
  EXPECT_EQ(sound.data_bytes % static_cast<std::size_t>(sound.bits / 8 * sound.channels), 0u);
  const auto tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), log.tones.size()) << describe(tones, log.tones);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    const double pitch =
        heard_pitch_hz(pitch_divisor(static_cast<std::int16_t>(log.tones[i].frequency)));
    EXPECT_NEAR(tones[i].frequency_hz / pitch - 1, 0, 1e-4);
    EXPECT_NEAR(tones[i].length_seconds, log.tones[i].length_seconds(), 0.0005);
  }
  // From the first tone's start to the last one's end the WAV is as long as the wall time
  // between them, within one period. The first tone started when its stream was first
  // heard: M held still for it from its queueing (while the player was still getting
  // ready, if the keys came that soon), the run shifted once by that time. The tone that
  // joined it tells when, M standing the lead L ahead of what is heard from then on.
  const auto& joined = log.tones[1];
  ASSERT_FALSE(joined.starts_run);
  const double lead_seconds = static_cast<double>(log.stats.lead_frames) / 48000;
  const double first_heard_ns = static_cast<double>(joined.at_ns) -
                                ((joined.at - log.tones.front().at) / 48000 - lead_seconds) * 1e9;
  const auto [first, last] = sound_span(sound.samples);
  const double wav_seconds = static_cast<double>(last - first) / sound.rate_hz;
  // The last tone's end is heard the lead after M reaches it.
  const double wall_seconds =
      (static_cast<double>(log.tones.back().end_ns()) - first_heard_ns) / 1e9 + lead_seconds;
  const double period_seconds = static_cast<double>(log.stats.period_frames) / 48000;
  EXPECT_NEAR(wav_seconds, wall_seconds, period_seconds)
      << sound.bits << "-bit " << (sound.float_samples ? "float" : "integer") << ", "
      << sound.channels << " channel(s), the first tone heard "
      << (first_heard_ns - static_cast<double>(log.tones.front().at_ns)) / 1e6
      << " ms after its queueing";
}

INSTANTIATE_TEST_SUITE_P(AlsaConfigurations, PacedDevice, ::testing::ValuesIn(paced_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolt
