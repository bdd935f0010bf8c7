#include "sound/tone_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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

// A device that takes every sample at once, and says when it is closed.
class ClosingOutput : public StuckOutput {
 public:
  explicit ClosingOutput(std::atomic<int>& closed) : closed_(closed) {}
  ~ClosingOutput() override { ++closed_; }
  std::size_t room_frames() override { return buffer_frames(); }
  std::size_t queued_frames() override { return 0; }

 private:
  std::atomic<int>& closed_;
};

// Before the process is handed over, the device is closed there and then, not left to
// the process's end.
TEST(TonePlayer, CloseStopsThePlayerAndClosesTheDeviceAtOnce) {
  std::atomic<int> closed = 0;
  SoundCardToneDevice device([&closed] { return std::make_unique<ClosingOutput>(closed); }, [] {});
  device.play_tone(440, 18);
  for (int k = 0; k < 200 && device.stats().opens == 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(device.stats().opens, 1u);
  EXPECT_EQ(closed, 0);
  device.close();
  EXPECT_EQ(closed, 1);
  device.close();
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace zolt
