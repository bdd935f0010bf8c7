#include "runs/elapsed_clock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "support/virtual_time.h"

namespace zolt {
namespace {

using testing::VirtualClock;

// A day clock that gives the readings it was handed, one per call.
class ReadingList : public DayClock {
 public:
  explicit ReadingList(std::vector<float> readings) : readings_(std::move(readings)) {}
  float clock_seconds() override { return readings_.at(next_++); }
  void sleep_seconds(double) override {}

 private:
  std::vector<float> readings_;
  std::size_t next_ = 0;
};

std::vector<float> hourly_from(float start, int hours) {
  std::vector<float> readings;
  for (int h = 0; h <= hours; ++h) {
    readings.push_back(static_cast<float>((static_cast<int>(start) + 3600 * h) % 86400));
  }
  return readings;
}

TEST(ElapsedClock, CountsADayEachTimeTheReadingDropsByMoreThanTwelveHours) {
  struct Case {
    const char* name;
    std::vector<float> readings;
    float expected_seconds;  // from the first reading to the last
  };
  const std::vector<Case> cases{
      {"within a day", {36000.0f, 36030.0f, 36050.5f}, 50.5f},
      {"across midnight", {86399.5f, 0.5f}, 1.0f},
      {"across midnight in steps", {86390.0f, 86395.0f, 0.0f, 5.0f, 10.0f}, 20.0f},
      {"two midnights, read hourly", hourly_from(82800.0f, 49), 176400.0f},
      {"a drop of just over 12 hours", {43200.5f, 0.25f}, 43199.75f},
      {"a drop of exactly 12 hours is no midnight", {43200.0f, 0.0f, 30.0f}, 30.0f},
      // Set back: the time goes on from where it stood, neither back nor a day on.
      {"a clock set back an hour", {10800.0f, 10830.0f, 7230.0f, 7290.0f}, 90.0f},
      {"set back twice, then midnight", {80000.0f, 79000.0f, 78000.0f, 86399.0f, 1.0f}, 8401.0f},
  };
  for (const Case& c : cases) {
    ReadingList clock(c.readings);
    ElapsedClock elapsed(clock);
    const ClockMark first = elapsed.now();
    ClockMark last = first;
    for (std::size_t i = 1; i < c.readings.size(); ++i) last = elapsed.now();
    EXPECT_EQ(ElapsedClock::seconds_between(first, last), c.expected_seconds) << c.name;
  }
}

TEST(ElapsedClock, WaitEndsAtTheFirstReadingThatFarOnInSinglePrecision) {
  struct Case {
    const char* name;
    double start_of_day;
    float wait_seconds;
    double ends_at;  // virtual time of day at which the wait ends, to the hundredth
  };
  const std::vector<Case> cases{
      // At 36000 a single holds hundredths only to 1/256 s: 36000.04 reads as
      // 36000.0390625, which is not yet 0.04 (itself just below 0.04) after the start.
      {"the reading's rounding delays a 0.04 s wait", 36000.0, 0.04f, 36000.05},
      {"a 0.1 s wait", 36000.0, 0.1f, 36000.10},
      {"a wait whose end falls after midnight", 86399.90, 0.1f, 86400.00},
      {"a wait over two midnights", 82800.0, 108000.0f, 190800.0},
      {"no wait", 36000.0, 0.0f, 36000.0},
      {"a negative wait", 36000.0, -1.0f, 36000.0},
  };
  for (const Case& c : cases) {
    VirtualClock clock(c.start_of_day);
    ElapsedClock elapsed(clock);
    elapsed.wait_until(elapsed.now(), c.wait_seconds);
    EXPECT_GE(clock.now(), c.ends_at - 1e-6) << c.name;
    EXPECT_LT(clock.now(), c.ends_at + 0.01) << c.name;
  }
}

TEST(ElapsedClock, PauseAcrossAClockSetBackEndsAfterItsLength) {
  ReadingList clock({7200.0f, 3600.05f, 3600.2f});  // set back an hour during the pause
  ElapsedClock elapsed(clock);
  const ClockMark start = elapsed.now();
  // Ends at the third reading, 0.15 s on: a fourth would be out of the list, and throw.
  EXPECT_NO_THROW(elapsed.wait_until(start, 0.1f));
}

}  // namespace
}  // namespace zolt
