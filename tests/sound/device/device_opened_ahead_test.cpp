#include "sound/device/device_opened_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

namespace zolt {
namespace {

// A device that only says which open made it.
class CountedOutput : public PcmOutput {
 public:
  explicit CountedOutput(int open_number) : open_number(open_number) {}
  int rate_hz() const override { return 48000; }
  std::size_t period_frames() const override { return 1024; }
  std::size_t buffer_frames() const override { return 8192; }
  std::size_t room_frames() override { return 0; }
  std::size_t queued_frames() override { return 0; }
  void write(const float*, std::size_t) override {}
  void drop() override {}
  bool running() const override { return false; }
  std::uint64_t underruns() const override { return 0; }
  const int open_number;
};

int number_of(const std::unique_ptr<PcmOutput>& device) {
  return dynamic_cast<const CountedOutput&>(*device).open_number;
}

// Opens made one after another; the first waits for `first_may_end`.
struct Opens {
  std::promise<void> first_may_end;
  std::shared_future<void> gate = first_may_end.get_future().share();
  std::atomic<int> made{0};
  bool first_fails = false;
  DeviceOpenedAhead::Open open() {
    return [this]() -> std::unique_ptr<PcmOutput> {
      const int number = ++made;
      if (number == 1) {
        gate.wait();
        if (first_fails) throw PcmFailure("busy");
      }
      return std::make_unique<CountedOutput>(number);
    };
  }
};

TEST(DeviceOpenedAhead, ThePlayerTakesTheHandleOpenedAheadAndOpensAnewLater) {
  Opens opens;
  const DeviceOpenedAhead ahead(opens.open());
  EXPECT_FALSE(ahead.wait(0)) << "the open is held up";
  opens.first_may_end.set_value();
  ASSERT_TRUE(ahead.wait(60'000'000'000));
  EXPECT_FALSE(ahead.failure());
  const DeviceOpenedAhead::Open opener = ahead.opener();
  EXPECT_EQ(number_of(opener()), 1) << "the device is not opened a second time";
  EXPECT_EQ(opens.made, 1);
  // The player opens again after it has left a device, and each copy of the opener
  // shares the one handle (the player copies it into every attempt).
  const DeviceOpenedAhead::Open copy = opener;
  EXPECT_EQ(number_of(copy()), 2);
  EXPECT_EQ(number_of(opener()), 3);
}

TEST(DeviceOpenedAhead, AnOpenStillUnderWayIsWaitedForByThePlayer) {
  Opens opens;
  const DeviceOpenedAhead ahead(opens.open());
  ASSERT_FALSE(ahead.wait(0));
  // The program has gone on without it: the player's first open waits for this one.
  std::future<std::unique_ptr<PcmOutput>> taken = std::async(std::launch::async, ahead.opener());
  EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  opens.first_may_end.set_value();
  EXPECT_EQ(number_of(taken.get()), 1);
  EXPECT_EQ(opens.made, 1);
}

TEST(DeviceOpenedAhead, AFailedOpenIsToldAndThrownToThePlayerOnce) {
  Opens opens;
  opens.first_fails = true;
  const DeviceOpenedAhead ahead(opens.open());
  opens.first_may_end.set_value();
  ASSERT_TRUE(ahead.wait(60'000'000'000));
  ASSERT_TRUE(ahead.failure());
  try {
    std::rethrow_exception(ahead.failure());
  } catch (const PcmFailure& e) {
    EXPECT_EQ(std::string(e.what()), "busy");
  }
  const DeviceOpenedAhead::Open opener = ahead.opener();
  EXPECT_THROW(opener(), PcmFailure);
  EXPECT_EQ(number_of(opener()), 2);
}

}  // namespace
}  // namespace zolt
