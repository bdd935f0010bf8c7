// The opener's thread: a device opened in the background, and the band-limiting table
// for its rate made there before the player is told, so that the player thread (which
// may run at a real-time priority with a budget of CPU time) never computes it.
#include "sound/player/device_opener.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "sound/render/blep_table.h"

namespace zolt {
namespace {

// A rate no other test renders at: its table is made by this test alone.
constexpr int odd_rate_hz = 11025;

class FixedRateOutput : public PcmOutput {
 public:
  explicit FixedRateOutput(int rate_hz) : rate_hz_(rate_hz) {}
  int rate_hz() const override { return rate_hz_; }
  std::size_t period_frames() const override { return 256; }
  std::size_t buffer_frames() const override { return 1024; }
  std::size_t room_frames() override { return 1024; }
  std::size_t queued_frames() override { return 0; }
  void write(const float*, std::size_t) override {}
  void drop() override {}
  bool running() const override { return false; }
  std::uint64_t underruns() const override { return 0; }

 private:
  int rate_hz_;
};

TEST(DeviceOpener, MakesTheTableForTheDevicesRateBeforeThePlayerIsTold) {
  ASSERT_FALSE(BlepTable::made_for(odd_rate_hz));
  std::promise<bool> made_when_told;
  DeviceOpener opener([] { return std::make_unique<FixedRateOutput>(odd_rate_hz); },
                      [&] { made_when_told.set_value(BlepTable::made_for(odd_rate_hz)); });
  opener.start();
  EXPECT_TRUE(made_when_told.get_future().get());
  std::string failure;
  const auto device = opener.take(&failure);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->rate_hz(), odd_rate_hz);
  EXPECT_TRUE(failure.empty());
}

TEST(DeviceOpener, AFailedOpeningGivesItsReasonAndNoDevice) {
  std::promise<void> told;
  DeviceOpener opener([]() -> std::unique_ptr<PcmOutput> { throw PcmFailure("no such card"); },
                      [&] { told.set_value(); });
  opener.start();
  told.get_future().get();
  EXPECT_FALSE(opener.busy());
  std::string failure;
  EXPECT_EQ(opener.take(&failure), nullptr);
  EXPECT_EQ(failure, "no such card");
}

}  // namespace
}  // namespace zolt
