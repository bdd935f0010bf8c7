#include "sound/system_day_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace zolt {
namespace {

struct TimeCase {
  int hours, minutes, seconds, hundredths;
  float expected;
};

const TimeCase time_cases[] = {
    {0, 0, 0, 0, 0.0f},
    {0, 0, 0, 5, 0.05f},
    {0, 0, 1, 0, 1.0f},
    {0, 1, 0, 99, 60.99f},
    {12, 0, 0, 5, 43200.05078125f},
    {18, 12, 5, 55, 65525.55078125f},
    {23, 59, 59, 99, 86399.9921875f},
};

TEST(SystemDayClock, SecondsOfDay) {
  for (const TimeCase& t : time_cases) {
    EXPECT_EQ(seconds_of_day(t.hours, t.minutes, t.seconds, t.hundredths), t.expected)
        << t.hours << ":" << t.minutes << ":" << t.seconds << "." << t.hundredths;
  }
}

// The clock reads local time: it agrees with the wall clock broken down by localtime in
// two very different zones, and those readings differ by the zones' offset.
TEST(SystemDayClock, FollowsTheLocalTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  SystemDayClock clock;
  auto read_in = [&](const char* zone, float& seconds, tm& local) {
    setenv("TZ", zone, 1);
    tzset();
    const time_t now = time(nullptr);
    localtime_r(&now, &local);
    seconds = clock.clock_seconds();
  };
  float utc_seconds = 0;
  float east_seconds = 0;
  tm utc{};
  tm east{};
  read_in("UTC0", utc_seconds, utc);
  read_in("XYZ-5", east_seconds, east);
  if (saved) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  const auto whole_seconds = [](const tm& t) {
    return (t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec;
  };
  // How far `later` lies after `earlier` on the clock face, across midnight too.
  const auto ahead = [](double later, double earlier) {
    return std::fmod(later - earlier + 2 * 86400.0, 86400.0);
  };
  // Each reading lies within the second that localtime gave just before it, or the next
  // one when a second boundary fell between them.
  EXPECT_LT(ahead(utc_seconds, whole_seconds(utc)), 2.0);
  EXPECT_LT(ahead(east_seconds, whole_seconds(east)), 2.0);
  // Five hours ahead of UTC, give or take the second that may have passed between reads.
  const double offset = ahead(whole_seconds(east), whole_seconds(utc));
  EXPECT_TRUE(offset == 5 * 3600 || offset == 5 * 3600 + 1) << offset;
}

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A sleep never ends before its time; it may end later, which nothing here measures.
TEST(SystemDayClock, SleepLastsAtLeastItsTime) {
  SystemDayClock clock;
  const double before = monotonic_seconds();
  clock.sleep_seconds(0.03);
  EXPECT_GE(monotonic_seconds() - before, 0.03);
  // Nothing to wait for: these return at once rather than misbehave.
  clock.sleep_seconds(0);
  clock.sleep_seconds(-1);
  clock.sleep_seconds(std::nan(""));
}

// The monotonic reading is CLOCK_MONOTONIC's, and a sleep moves it on by its length.
TEST(SystemDayClock, MonotonicReadingIsTheMonotonicClock) {
  SystemDayClock clock;
  const double before = monotonic_seconds();
  const std::int64_t first = clock.monotonic_nanoseconds();
  clock.sleep_seconds(0.02);
  const std::int64_t second = clock.monotonic_nanoseconds();
  const double after = monotonic_seconds();
  EXPECT_GE(static_cast<double>(first) * 1e-9, before - 1e-6);
  EXPECT_GE(second - first, 20'000'000);
  EXPECT_LE(static_cast<double>(second) * 1e-9, after + 1e-6);
}

}  // namespace
}  // namespace zolt
