// The tone device through the real sound path: ALSA's default device into a private
// sound server's null sink (PulseAudio and PipeWire in turn), recorded and measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "e2e/sound_server_suite.h"
#include "sound/sound_card_tone_device.h"
#include "sound/wake_signal.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

constexpr double fast_period_seconds = 2048.0 / 1193182;

class SoundCardTest : public testing::SoundServerSuite {};

TEST_P(SoundCardTest, TonesSoundAtTheirPitchForTheirLengthWithoutGaps) {
  const std::string wav = server().folder() + "/tones.wav";
  server().start_recording(wav);
  int bells = 0;
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [&bells] { ++bells; });
    device.play_tone(440, 9);
    device.play_tone(880, 9);
    device.play_tone(0, 4);  // silent, 132 fast periods
    device.play_tone(1000, 9);
    device.play_tone(37, 18);
    device.play_tone(5000, 4);
    device.beep();  // returns once everything has been heard
    EXPECT_EQ(bells, 1);
    EXPECT_TRUE(device.stats().sound_card);
    EXPECT_EQ(device.closing_notice(), "");
  }
  // The server's own latency: the monitor lags the device by a few milliseconds.
  usleep(300000);
  server().stop_recording();

  const testing::WavSound sound = testing::read_wav(wav);
  const auto tones = testing::measure_tones(sound.samples, sound.rate_hz);
  struct Expected {
    double pitch_hz, start_periods, length_periods;
  };
  const Expected expected[] = {{1193182.0 / 2711, 0, 297},
                               {1193182.0 / 1355, 297, 297},
                               {1193182.0 / 1193, 726, 297},
                               {1193182.0 / 32248, 1023, 594},
                               {1193182.0 / 238, 1617, 132}};
  ASSERT_EQ(tones.size(), std::size(expected));
  const double origin = tones[0].start_seconds;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    EXPECT_NEAR(tones[i].frequency_hz / expected[i].pitch_hz - 1, 0, 1e-5);
    EXPECT_NEAR(tones[i].start_seconds - origin, expected[i].start_periods * fast_period_seconds,
                1e-4);
    EXPECT_NEAR(tones[i].length_seconds, expected[i].length_periods * fast_period_seconds, 1e-4);
  }
}

// The caller away between its tones (a status line and a pause in a run) for most of each
// tone, but back before the tone is over on the model's timeline: the next tone joins it
// without a gap.
TEST_P(SoundCardTest, ACallerAwayBetweenTonesStillHearsThemBackToBack) {
  {
    // The first opening in a process loads ALSA's plugins, which takes long enough to put
    // the sound behind the caller; a later one opens in a few milliseconds.
    SoundCardToneDevice first([] { return open_sound_card(); }, [] {});
    first.play_tone(0, 1);
    first.beep();
  }
  const std::string wav = server().folder() + "/away.wav";
  server().start_recording(wav);
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    for (std::int16_t frequency : {440, 880, 1000}) {
      device.play_tone(frequency, 9);  // 297 fast periods, 510 ms
      usleep(400000);
    }
    device.beep();
    EXPECT_EQ(device.stats().late_joins, 0u);
  }
  usleep(300000);
  server().stop_recording();
  const testing::WavSound sound = testing::read_wav(wav);
  const auto tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 3u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    EXPECT_NEAR(tones[i].start_seconds - tones[0].start_seconds, 297.0 * i * fast_period_seconds,
                1e-4);
    EXPECT_NEAR(tones[i].length_seconds, 297 * fast_period_seconds, 1e-4);
  }
}

TEST_P(SoundCardTest, SilenceCutsTheSoundAndTheDeviceStartsAgain) {
  const std::string wav = server().folder() + "/silenced.wav";
  server().start_recording(wav);
  double written_seconds = 0;  // from the first samples written to the stream's drop
  {
    SoundCardToneDevice device([] { return open_sound_card(); }, [] {});
    device.play_tone(500, 90);  // five seconds
    usleep(500000);
    const std::int64_t started_ns = device.stats().last_start_ns;
    device.silence_tones();  // cut off half a second in
    // A moment of silence, so that the next tone is measured on its own (one queued at
    // once joins the cut tone where the stream left it, as on the PC).
    usleep(100000);
    device.play_tone(800, 9);
    device.beep();
    written_seconds = (device.stats().last_cut_ns - started_ns) / 1e9;
  }
  usleep(300000);
  server().stop_recording();
  const testing::WavSound sound = testing::read_wav(wav);
  const auto tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz, 1193182.0 / 2386, 0.01);
  // Cut half a second after the call (less the time the device took to open, which M
  // waited for): the tone as M had it until the cut, and what was written past M then,
  // the write-ahead at most (a period and 5 ms).
  // The stream began with the silence of the lead-in and the server's start-up time
  // before the tone was heard.
  constexpr double write_ahead_seconds = 0.025;
  EXPECT_LE(tones[0].length_seconds, written_seconds + write_ahead_seconds + 0.002);
  EXPECT_GE(tones[0].length_seconds, written_seconds - 0.12);
  EXPECT_LT(tones[0].length_seconds, 0.52);
  EXPECT_NEAR(tones[1].frequency_hz, 1193182.0 / 1491, 0.01);
  EXPECT_NEAR(tones[1].length_seconds, 297 * fast_period_seconds, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(SoundServers, SoundCardTest, testing::each_sound_server(),
                         testing::sound_server_test_name);

TEST(SoundCardWithoutDevice, TimesTheTonesAndSaysWhyOnce) {
  int openings = 0;
  SoundCardToneDevice device(
      [&openings]() -> std::unique_ptr<PcmOutput> {
        ++openings;
        throw PcmFailure("cannot open: No such file or directory");
      },
      [] {});
  const std::int64_t start_ns = monotonic_ns();
  device.play_tone(1000, 1);
  device.play_tone(1200, 1);
  device.play_tone(1400, 1);  // waits for the first tone, timed on the clock
  device.beep();
  // Three tones of 33 fast periods each have been timed, not skipped.
  EXPECT_GE((monotonic_ns() - start_ns) / 1e9, 99 * fast_period_seconds - 0.001);
  EXPECT_FALSE(device.stats().sound_card);
  // A tone after a second's quiet tries the device again, and says nothing more.
  usleep(1100000);
  device.play_tone(1000, 1);
  device.beep();
  const std::string notice = device.closing_notice();
  EXPECT_EQ(openings, 2);
  EXPECT_EQ(notice.find("No sound"), notice.rfind("No sound")) << notice;
  EXPECT_NE(notice.find("No such file or directory"), std::string::npos) << notice;
  EXPECT_NE(notice.find("timed in silence"), std::string::npos) << notice;
}

}  // namespace
}  // namespace zolt
