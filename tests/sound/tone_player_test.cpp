#include "sound/tone_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sound/sound_card_tone_device.h"

namespace zolt {
namespace {

// A device that takes a buffer of samples and then never plays any of them: its room
// and delay stand still, as a stream held by its sound server's would.
class StuckOutput : public PcmOutput {
 public:
  int rate_hz() const override { return 48000; }
  std::size_t period_frames() const override { return 960; }
  std::size_t buffer_frames() const override { return 3840; }
  std::size_t room_frames() override { return buffer_frames() - held_; }
  std::size_t queued_frames() override { return held_; }
  void write(const float*, std::size_t frames) override {
    held_ = std::min(buffer_frames(), held_ + frames);
    running_ = true;
  }
  void drop() override { held_ = 0, running_ = false; }
  void drain() override { drop(); }
  bool running() const override { return running_; }
  std::uint64_t underruns() const override { return 0; }

 private:
  std::size_t held_ = 0;
  bool running_ = false;
};

TEST(TonePlayer, ADeviceThatStopsTakingSoundIsLeftAndTheTonesAreTimedWithoutIt) {
  SoundCardToneDevice device([] { return std::make_unique<StuckOutput>(); }, [] {});
  device.play_tone(440, 9);
  device.play_tone(880, 9);
  device.beep();  // returns: without the device the tones are timed by the clock
  EXPECT_FALSE(device.stats().sound_card);
  EXPECT_NE(device.closing_notice().find("the device stopped taking sound"), std::string::npos)
      << device.closing_notice();
}

}  // namespace
}  // namespace zolt
