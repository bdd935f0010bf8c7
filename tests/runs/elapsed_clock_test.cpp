#include "runs/elapsed_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/virtual_time.h"

namespace zolt {
namespace {

using testing::VirtualClock;

constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
constexpr double hour = 3600.0;

TEST(ElapsedClock, SecondsBetweenCountsTheHundredthsOfTheMonotonicClock) {
  struct Case {
    const char* name;
    std::int64_t from_ns, to_ns;
    float expected;
  };
  // An origin a month on, where a time of day in seconds would hold 1/128 s at best:
  // the difference keeps its hundredths, as it does at the origin.
  constexpr std::int64_t month_ns = 30 * 86400 * nanoseconds_per_second;
  const std::vector<Case> cases{
      {"no time", 5, 5, 0.0f},
      {"a tenth of a second", 0, 100'000'000, 0.1f},
      {"0.04 s a month after the origin", month_ns, month_ns + 40'000'000, 0.04f},
      {"two readings in one hundredth", month_ns + 1, month_ns + 9'999'999, 0.0f},
      {"a nanosecond across a hundredth", month_ns - 1, month_ns, 0.01f},
      {"across the clock's origin", -5'000'000, 5'000'000, 0.01f},
      {"25 hours and a hundredth", month_ns, month_ns + 90000'010'000'000, 90000.01f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedClock::seconds_between({c.from_ns}, {c.to_ns}), c.expected) << c.name;
  }
}

// The wall clock is set during the wait; the wait ends when its length has passed, to
// the microsecond, exactly as it would with the wall clock left alone.
TEST(ElapsedClock, WaitLastsItsLengthWhateverTheWallClockDoes) {
  struct Case {
    const char* name;
    double start_of_day;
    float wait_seconds;
    double step_after, step_by;  // the wall clock set `step_by` this long into the wait
  };
  const std::vector<Case> cases{
      {"a 0.1 s wait", 36000.0, 0.1f, 0.05, 0.0},
      {"set back more than 12 hours", 50000.0, 0.1f, 0.05, -13 * hour},
      {"set back less than 12 hours", 50000.0, 0.1f, 0.05, -11 * hour},
      {"the end of summer time", 7200.0, 30.0f, 10.0, -hour},
      {"the start of summer time", 7200.0, 30.0f, 10.0, hour},
      {"set forward across midnight", 80000.0, 30.0f, 10.0, 8 * hour},
      {"set back across midnight", 60.0, 30.0f, 10.0, -120.0},
      {"a wait whose end falls after midnight", 86399.90, 0.2f, 0.0, 0.0},
      {"a wait over two midnights", 82800.0, 108000.0f, 0.0, 0.0},
      {"a wait of 0.04 s", 36000.0, 0.04f, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    VirtualClock clock(c.start_of_day);
    clock.set_wall_clock_at(c.start_of_day + c.step_after, c.step_by);
    ElapsedClock elapsed(clock);
    elapsed.wait_seconds(c.wait_seconds);
    EXPECT_GE(clock.now() - c.start_of_day, c.wait_seconds * (1 - 1e-7)) << c.name;
    EXPECT_LT(clock.now() - c.start_of_day, c.wait_seconds + 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(clock.wall_now() - clock.now(), c.step_by) << c.name;
  }
}

TEST(ElapsedClock, WaitOfNoLengthReturnsWithoutSleeping) {
  for (float seconds : {0.0f, -1.0f, std::nanf("")}) {
    VirtualClock clock;
    ElapsedClock elapsed(clock);
    elapsed.wait_seconds(seconds);
    EXPECT_EQ(clock.sleeps(), 0) << seconds;
  }
}

TEST(ElapsedClock, WaitFromAnEarlierMarkCountsFromThatMark) {
  VirtualClock clock;
  ElapsedClock elapsed(clock);
  const ClockMark start = elapsed.now();
  clock.sleep_seconds(0.3);
  elapsed.wait_until(start, 0.25f);
  EXPECT_EQ(clock.sleeps(), 1);  // already over: no further sleep
  elapsed.wait_until(start, 1.0f);
  EXPECT_NEAR(clock.now() - 36000.0, 1.0, 1e-6);
}

}  // namespace
}  // namespace zolt
