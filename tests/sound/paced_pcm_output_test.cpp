#include "sound/paced_pcm_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zolt {
namespace {

// A device that takes everything at once and keeps it, as ALSA's file plugin does.
class KeepingDevice : public PcmOutput {
 public:
  explicit KeepingDevice(std::vector<float>& kept) : kept_(kept) {}
  int rate_hz() const override { return 48000; }
  std::size_t period_frames() const override { return 480; }
  std::size_t buffer_frames() const override { return 2880; }
  std::size_t room_frames() override { return 2880; }
  std::size_t queued_frames() override { return 0; }
  void write(const float* samples, std::size_t frames) override {
    kept_.insert(kept_.end(), samples, samples + frames);
  }
  void drop() override {}
  void drain() override {}
  bool running() const override { return true; }
  std::uint64_t underruns() const override { return 0; }

 private:
  std::vector<float>& kept_;
};

TEST(PacedPcmOutput, PlaysAtItsRateOnTheClockAndSilenceWhenStarved) {
  std::int64_t now = 1'000'000'000;
  PacedPcmOutput out(48000, 480, 2880, nullptr, [&now] { return now; });
  EXPECT_EQ(out.room_frames(), 2880u);
  std::vector<float> block(2880, 0.5f);
  out.write(block.data(), 2880);
  EXPECT_EQ(out.room_frames(), 0u);
  EXPECT_EQ(out.queued_frames(), 2880u);
  now += 10'000'000;  // 10 ms: 480 frames played
  EXPECT_EQ(out.queued_frames(), 2400u);
  EXPECT_EQ(out.room_frames(), 480u);
  now += 100'000'000;  // 60 ms past the end of what was written
  EXPECT_EQ(out.queued_frames(), 0u);
  EXPECT_EQ(out.room_frames(), 2880u);
  EXPECT_EQ(out.played_frames(), 2880);
  out.write(block.data(), 480);  // starts now, after 2400 frames of silence
  EXPECT_EQ(out.queued_frames(), 480u);
  EXPECT_EQ(out.played_frames(), 5280);
  out.drop();
  EXPECT_FALSE(out.running());
  EXPECT_EQ(out.queued_frames(), 0u);
}

TEST(PacedPcmOutput, AFastDeviceGetsExactlyWhatWasPlayed) {
  std::int64_t now = 0;
  std::vector<float> kept;
  PacedPcmOutput out(48000, 480, 2880, std::make_unique<KeepingDevice>(kept),
                     [&now] { return now; });
  std::vector<float> block(2880);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i);
  out.write(block.data(), block.size());
  EXPECT_TRUE(kept.empty()) << "nothing is played before its time";
  now += 20'000'000;  // 960 frames
  out.room_frames();
  ASSERT_EQ(kept.size(), 960u);
  EXPECT_EQ(kept[959], 959.0f);
  now += 5'000'000;  // 240 more, then silence_tones drops the rest
  out.drop();
  EXPECT_EQ(kept.size(), 1200u);
  now += 10'000'000;
  out.write(block.data(), 100);  // the 10 ms since the drop come first, as silence
  out.drain();                   // handed on at once; the clock goes on
  ASSERT_EQ(kept.size(), 1200u + 480u + 100u);
  EXPECT_EQ(kept[1200], 0.0f);
  EXPECT_EQ(kept[1679], 0.0f);
  EXPECT_EQ(kept[1681], 1.0f);

  // A pause reaches the device as silence of its length, counted from the end of what
  // had been written.
  now += 2'083'334;  // the 100 frames handed on by drain()
  kept.clear();
  out.write(block.data() + 1, 480);
  now += 50'000'000;  // 480 played, then 1920 frames of nothing
  out.write(block.data() + 1, 480);
  now += 10'000'000;
  out.room_frames();
  ASSERT_EQ(kept.size(), 480u + 1920u + 480u);
  EXPECT_EQ(kept[479], 480.0f);
  EXPECT_EQ(kept[480], 0.0f);
  EXPECT_EQ(kept[2399], 0.0f);
  EXPECT_EQ(kept[2400], 1.0f);
}

}  // namespace
}  // namespace zolt
