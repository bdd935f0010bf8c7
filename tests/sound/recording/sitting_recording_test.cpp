#include "sound/recording/sitting_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/render_harness.h"
#include "support/temp_folder.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::MeasuredTone;
using testing::RenderHarness;

// The tone device on a virtual clock (RenderHarness, which also renders the sound into
// memory as a device would play it), with a recording of the sitting beside it and the
// plan the timeline laid out, as the test expects it to sound.
struct RecordedSitting {
  RenderHarness h;
  testing::TempFolder folder;
  std::string path = folder / "sitting.wav";
  SittingRecording recording{h.control(), std::make_unique<WavFile>(path, 48000)};
  TonePlan expected;

  RecordedSitting() {
    h.control().set_queue_observer(
        [this](const ToneControl::Queued& queued) { expected.tones.push_back(queued.tone); });
  }
  // The writer's step, as its thread takes it: the file is whole after every one.
  void write() {
    recording.write_up_to_now();
    const testing::WavSound sound = testing::read_wav(path);
    ASSERT_EQ(sound.declared_data_bytes, sound.data_bytes);
  }
  void pause(double seconds) {
    h.pause(seconds);
    write();
  }
  void play(std::int16_t frequency, float ticks) {
    h.play_tone(frequency, ticks);
    write();
  }
  // "/" at the menu or the program's end: the plan cut at M.
  void silence() {
    h.silence_tones();
    ToneSnapshot now;
    h.control().snapshot(h.control().now_ns(), now);
    expected.cut_at(now.last_cut);
    write();
  }
};

// Sample for sample what a device would have played, converted by the same dither, from
// the first tone's start to the last one's sounded end, and nothing after it.
void expect_what_was_played(RecordedSitting& s, const testing::WavSound& sound) {
  const std::vector<float>& played = s.h.samples();
  const auto first = static_cast<std::size_t>(std::floor(s.expected.tones.at(0).start));
  ASSERT_GE(played.size(), first + sound.samples.size());
  std::vector<std::int16_t> expected(played.size() - first);
  Pcm16Dither dither;
  dither.convert(played.data() + first, expected.size(), expected.data());
  for (std::size_t j = 0; j < expected.size(); ++j) {
    const std::int16_t got = j < sound.samples.size()
                                 ? static_cast<std::int16_t>(std::lround(sound.samples[j] * 32768))
                                 : std::int16_t{0};
    ASSERT_EQ(got, expected[j]) << "sample " << j << " of " << sound.samples.size();
  }
  ASSERT_FALSE(sound.samples.empty());
  EXPECT_NE(sound.samples.back(), 0.0f) << "silence after the last tone";
}

TEST(SittingRecording, TheFileHoldsTheSittingAsTheModelsTimeHasIt) {
  RecordedSitting s;
  // A list run of two tones back to back, then a while at the menu.
  s.play(440, 18);
  s.play(880, 18);
  s.pause(0.7);
  s.pause(1.3);
  // A sweep in steps of 0.2 s, from where the menu's wait has brought M.
  const auto sweep_at = static_cast<double>(s.h.position());
  for (const std::int16_t f : {600, 700, 800, 900, 1000}) s.play(f, 3.6f);
  s.pause(1.0);
  // A tone of 2 s stopped by "/" after half a second, then the program's end.
  s.play(1200, 36);
  s.pause(0.5);
  s.silence();
  s.pause(0.3);
  s.silence();
  s.recording.finish();
  s.h.pause(0.1);

  const testing::WavSound sound = testing::read_wav(s.path);
  EXPECT_EQ(sound.rate_hz, 48000);
  EXPECT_EQ(sound.bits, 16);
  const std::vector<PlannedTone>& planned = s.expected.tones;
  ASSERT_EQ(planned.size(), 8u);
  // The file's first sample is the stream's at the first tone's start, which shows the
  // wave latency() samples earlier.
  const double origin = std::floor(planned[0].start) - static_cast<double>(s.h.latency());
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, 48000);
  ASSERT_EQ(tones.size(), planned.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    const double start = tones[i].start_seconds * 48000 + origin;
    const double length = tones[i].length_seconds * 48000;
    EXPECT_NEAR(start, planned[i].start, 0.5);
    EXPECT_NEAR(length, planned[i].end - planned[i].start, 0.5);
    EXPECT_NEAR(tones[i].frequency_hz / (1193182.0 / planned[i].divisor) - 1, 0, 1e-6);
    if (i == 0) continue;
    const double gap =
        start - (tones[i - 1].start_seconds + tones[i - 1].length_seconds) * 48000 - origin;
    EXPECT_NEAR(gap, planned[i].start - planned[i - 1].end, 0.5);
  }
  // The menu's wait is in the file (the sweep starts at M's own sample); the cut tone
  // ends where "/" came.
  EXPECT_NEAR(planned[2].start, sweep_at, 1.0);
  EXPECT_NEAR(planned[7].end - planned[7].start, 0.5 * 48000, 1.0);

  expect_what_was_played(s, sound);
}

// The harness plays as the player does, and forgets each tone once it is done with it;
// the recording copies nothing until the end, long after.
TEST(SittingRecording, KeepsEveryToneThePlayerForgetsWithItsRunsEndAndItsCut) {
  RecordedSitting s;
  s.h.play_tone(440, 3.6f);
  s.h.pause(0.5);  // the device goes off by itself at the tone's end
  s.h.play_tone(880, 18);
  s.h.pause(0.3);
  s.h.silence_tones();
  s.h.pause(0.2);
  ToneSnapshot player;
  s.h.control().snapshot(s.h.control().now_ns(), player);
  ASSERT_EQ(s.expected.tones.size(), 2u);
  s.expected.cut_at(player.last_cut);
  ASSERT_TRUE(player.plan.empty()) << "the player has forgotten both tones";
  s.write();
  s.recording.finish();
  s.h.pause(0.1);

  const testing::WavSound sound = testing::read_wav(s.path);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, 48000);
  ASSERT_EQ(tones.size(), 2u);
  const std::vector<PlannedTone>& planned = s.expected.tones;
  EXPECT_NEAR(tones[0].length_seconds * 48000, planned[0].end - planned[0].start, 0.5);
  EXPECT_NEAR(tones[1].length_seconds * 48000, 0.3 * 48000, 1.0) << "cut where \"/\" came";
  EXPECT_NEAR((tones[1].start_seconds - tones[0].start_seconds) * 48000,
              planned[1].start - planned[0].start, 0.5);
  expect_what_was_played(s, sound);
}

TEST(SittingRecording, ASittingWithoutTonesIsAnEmptyFile) {
  RecordedSitting s;
  s.pause(1.0);
  s.silence();
  s.recording.finish();
  const testing::WavSound sound = testing::read_wav(s.path);
  EXPECT_EQ(sound.rate_hz, 48000);
  EXPECT_TRUE(sound.samples.empty());
  EXPECT_EQ(s.recording.closing_notice(), "");
}

}  // namespace
}  // namespace zolt
