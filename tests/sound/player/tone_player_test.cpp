// The player thread's own work, against small devices in memory: leaving a device that
// stands still, timing tones without one, and ending without waiting for a device that
// holds it in a call. What it plays is the core's, tested on a virtual clock
// (player_core_test).
#include "sound/player/tone_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/device/alsa_pcm_output.h"
#include "sound/sound_card_tone_device.h"

namespace zolt {
namespace {

constexpr PlayerTimes short_times{.lost_ns = 50'000'000,
                                  .leave_ns = 200'000'000,
                                  .retry_ns = 200'000'000,
                                  .quiet_stop_ns = 3'000'000'000,
                                  .first_open_ns = 2'500'000'000,
                                  .lead_in_ns = stream_lead_in_ns};

// A device that takes a buffer of samples and then never plays any of them: its room
// and delay stand still, as a stream held by its sound server's would.
class StuckOutput : public PcmOutput {
 public:
  int rate_hz() const override { return 48000; }
  std::size_t period_frames() const override { return wanted_period_frames; }
  std::size_t buffer_frames() const override { return wanted_period_frames * 4; }
  std::size_t room_frames() override { return buffer_frames() - held_; }
  std::size_t queued_frames() override { return held_; }
  void write(const float*, std::size_t frames) override {
    held_ = std::min(buffer_frames(), held_ + frames);
    running_ = true;
  }
  void drop() override { held_ = 0, running_ = false; }
  bool running() const override { return running_; }
  std::uint64_t underruns() const override { return 0; }

 private:
  std::size_t held_ = 0;
  bool running_ = false;
};

TEST(TonePlayer, ADeviceThatStopsTakingSoundIsLeftAndTheTonesAreTimedWithoutIt) {
  SoundCardToneDevice device([] { return std::make_unique<StuckOutput>(); }, [] {}, short_times);
  device.play_tone(440, 9);
  device.play_tone(880, 9);
  device.beep();  // returns: without the device the tones are timed by the clock
  EXPECT_FALSE(device.stats().sound_card);
  EXPECT_GE(device.stats().lost_sound, 1u);
  EXPECT_NE(device.closing_notice().find("the device stopped taking sound"), std::string::npos)
      << device.closing_notice();
}

// Without a device the player sleeps to each tone's end: a long tone costs a few
// wake-ups, not one per period.
TEST(TonePlayer, WithoutADeviceEachToneIsTimedByOneSleep) {
  SoundCardToneDevice device(
      []() -> std::unique_ptr<PcmOutput> { throw PcmFailure("no device here"); }, [] {});
  device.play_tone(1000, 9);  // half a second
  device.beep();
  EXPECT_FALSE(device.stats().sound_card);
  EXPECT_LE(device.stats().clock_looks, 4u);
  EXPECT_NE(device.closing_notice().find("no device here"), std::string::npos);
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

void wait_for_opening(const SoundCardToneDevice& device) {
  for (int k = 0; k < 500 && device.stats().opens == 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Before the process is handed over, the device is closed there and then, not left to
// the process's end.
TEST(TonePlayer, CloseStopsThePlayerAndClosesTheDeviceAtOnce) {
  std::atomic<int> closed = 0;
  SoundCardToneDevice device([&closed] { return std::make_unique<ClosingOutput>(closed); }, [] {});
  device.play_tone(440, 18);
  wait_for_opening(device);
  ASSERT_EQ(device.stats().opens, 1u);
  EXPECT_EQ(closed, 0);
  device.close();
  EXPECT_EQ(closed, 1);
  device.close();
  EXPECT_EQ(closed, 1);
}

// A device whose every call blocks once `held` is set, as a stopped sound server's
// client library does, until the test lets it go.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !held || released; });
  }
};

class HeldOutput : public ClosingOutput {
 public:
  HeldOutput(std::atomic<int>& closed, std::shared_ptr<Hold> hold)
      : ClosingOutput(closed), hold_(std::move(hold)) {}
  Levels levels() override {
    hold_->wait();
    return ClosingOutput::levels();
  }
  void drop() override {
    hold_->wait();
    ClosingOutput::drop();
  }

 private:
  std::shared_ptr<Hold> hold_;
};

// The end of the program does not wait for a device that holds the player in a call:
// the player is left behind with what it uses, and finishes when the call returns.
TEST(TonePlayer, TheEndDoesNotWaitForADeviceThatHoldsThePlayer) {
  std::atomic<int> closed = 0;
  auto hold = std::make_shared<Hold>();
  {
    SoundCardToneDevice device(
        [&closed, hold] { return std::make_unique<HeldOutput>(closed, hold); }, [] {});
    device.play_tone(440, 18);
    wait_for_opening(device);
    {
      std::lock_guard lock(hold->mutex);
      hold->held = true;
    }
    device.silence_tones();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the player is held now
  }  // the device ends here, within TonePlayer::stop_wait_ns
  EXPECT_EQ(closed, 0) << "the held player still has its device";
  {
    std::lock_guard lock(hold->mutex);
    hold->released = true;
  }
  hold->changed.notify_all();
  for (int k = 0; k < 500 && closed == 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(closed, 1) << "once let go, the player drops and closes the device";
}

// The first tone waits for the first opening (up to 2.5 s, M standing still); stop() ends
// that wait at once, so the thread ends within stop_wait_ns and is not left behind.
TEST(TonePlayer, StopEndsTheWaitForTheFirstOpening) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  WakeSignal wake;
  MonotonicToneClock clock;
  ToneControl control([&wake] { wake.notify(); }, [] {}, clock);
  TonePlayer player(control, wake, [gate]() -> std::unique_ptr<PcmOutput> {
    std::unique_lock lock(gate->mutex);
    gate->changed.wait(lock, [&gate] { return gate->open; });
    throw PcmFailure("no device here");
  });
  control.play_tone(440, 9);  // starts a run: it waits for the device
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(player.stop()) << "the thread was left behind in the wait";
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->changed.notify_all();
}

}  // namespace
}  // namespace zolt
