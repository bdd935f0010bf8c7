#include "sound/render_tone_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/system_day_clock.h"
#include "sound/timeline/tone_rules.h"
#include "support/temp_folder.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

constexpr double fast_period_seconds =
    static_cast<double>(fast_period_cycles) / static_cast<double>(timer_clock_hz);

// Two tones back to back, a second's pause on the device's clock, a third tone: the file
// is written as the time passes, on the caller's thread, and ends with the last tone.
TEST(RenderToneDevice, TheFileIsWrittenAsTheVirtualTimePasses) {
  testing::TempFolder folder;
  SystemDayClock day;
  RenderToneDevice device(std::make_unique<WavFile>(folder / "r.wav", 48000), day);
  // 15 s: more than the megabyte the file gathers before it writes.
  device.play_tone(440, 270);
  device.play_tone(880, 9);
  // The second tone waited until fewer than two fast periods of the first were left.
  const double first_seconds = length_in_periods(5940) * fast_period_seconds;
  const double released = static_cast<double>(device.clock().monotonic_nanoseconds()) * 1e-9;
  EXPECT_LT(released, first_seconds);
  EXPECT_GT(released, first_seconds - 2 * fast_period_seconds);
  EXPECT_GT(testing::read_wav(folder / "r.wav").samples.size(), 48000u * 10);
  device.clock().sleep_seconds(1.0);
  const double paused = static_cast<double>(device.clock().monotonic_nanoseconds()) * 1e-9;
  device.play_tone(660, 9);
  device.beep();
  device.close();
  EXPECT_EQ(device.closing_notice(), "");

  const testing::WavSound sound = testing::read_wav(folder / "r.wav");
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
  const std::vector<testing::MeasuredTone> tones = testing::measure_tones(sound.samples, 48000);
  ASSERT_EQ(tones.size(), 3u);
  const double second_seconds = length_in_periods(198) * fast_period_seconds;
  const double sample = 1 / 48000.0;
  EXPECT_NEAR(tones[0].length_seconds, first_seconds, sample);
  EXPECT_NEAR(tones[1].start_seconds - tones[0].start_seconds, first_seconds, sample);
  EXPECT_NEAR(tones[1].length_seconds, second_seconds, sample);
  // The third starts where the pause has brought the time.
  EXPECT_NEAR(tones[2].start_seconds - tones[0].start_seconds, paused, sample);
  EXPECT_NEAR(tones[2].length_seconds, second_seconds, sample);
}

}  // namespace
}  // namespace zolt
