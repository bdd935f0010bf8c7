/*
 * Checks a clock whose time moves by the length asked for instead of by real waiting, while its
 * time of day still follows the system's. Each test builds a fresh fixture, sleeps or waits on its
 * clock, and compares the nanoseconds reached with the times its callback recorded.
 */
#include "sound/render_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "sound/system_day_clock.h"

namespace zolt {
namespace {

// `day` stands before `clock` because members are built in that order and the clock is constructed
// from it. The callback captures `this`, so a fixture must stay where it was built.
struct Clocked {
  SystemDayClock day;
  RenderClock clock{day};
  std::vector<std::int64_t> told;
  Clocked() {
    clock.on_passing([this] { told.push_back(clock.now_ns()); });
  }
};

TEST(RenderClock, StartsOnAWholeHundredthAndGoesByOneTimeForBothClocks) {
  Clocked c;
  EXPECT_EQ(c.clock.now_ns(), 0);
  c.clock.sleep_seconds(0.25);
  EXPECT_EQ(c.clock.now_ns(), 250'000'000);
  EXPECT_EQ(c.clock.monotonic_nanoseconds(), c.clock.now_ns());
  // The time of day is the real one.
  EXPECT_NEAR(c.clock.clock_seconds(), c.day.clock_seconds(), 0.02);
}

TEST(RenderClock, AWaitMovesTheTimeToItsDeadlineWithTheLockGivenBack) {
  Clocked c;
  std::mutex mutex;
  std::condition_variable changed;
  bool lock_free_while_told = false;
  // Takes the place of the fixture's callback: with both in force `told` would hold more than one
  // entry per wait. The `try_lock` succeeds if the wait has released the mutex by then, and the
  // unlock lets the wait take it back.
  c.clock.on_passing([&] {
    lock_free_while_told = mutex.try_lock();
    if (lock_free_while_told) mutex.unlock();
    c.told.push_back(c.clock.now_ns());
  });
  std::unique_lock lock(mutex);
  c.clock.wait_until(lock, changed, 1'234'567);
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_TRUE(lock_free_while_told);
  EXPECT_EQ(c.clock.now_ns(), 1'234'567);
  // A deadline passed already: the time stays.
  c.clock.wait_until(lock, changed, 1000);
  EXPECT_EQ(c.clock.now_ns(), 1'234'567);
  // The second entry comes from the wait whose deadline had passed: it tells the callback although
  // the time stays.
  EXPECT_EQ(c.told, (std::vector<std::int64_t>{1'234'567, 1'234'567}));
  // No deadline: nothing would ever end it.
  EXPECT_THROW(c.clock.wait_until(lock, changed, -1), std::logic_error);
  EXPECT_TRUE(lock.owns_lock());
}

TEST(RenderClock, ASleepIsRoundedUpToTheNanosecondAndNothingForNoLength) {
  struct Case {
    double seconds;
    std::int64_t moved_ns;
  };
  const Case cases[] = {
      {0.3, 300'000'000},  // 0.3 * 1e9 is a hair below 3e8 in binary
      {1e-9, 1},
      {0.0000000015, 2},
      {0, 0},
      {-1, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    Clocked c;
    c.clock.sleep_seconds(k.seconds);
    EXPECT_EQ(c.clock.now_ns(), k.moved_ns);
    // Unlike a wait on a passed deadline, a sleep of no length does not call back at all.
    EXPECT_EQ(c.told.size(), k.moved_ns > 0 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zolt
