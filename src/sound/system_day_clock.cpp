#include "sound/system_day_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "sound/wake_signal.h"

namespace zolt {

namespace {

constexpr long nanoseconds_per_hundredth = 10'000'000;
constexpr long nanoseconds_per_second = 1'000'000'000;
// About 31 years: longer than any wait of the program, and safe to turn into a time_t.
constexpr double longest_sleep_seconds = 1e9;

}  // namespace

float seconds_of_day(int hours, int minutes, int seconds, int hundredths) {
  const long double total_hundredths =
      ((static_cast<long double>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  // One rounding only: long double straight to single, never through double.
  return static_cast<float>(total_hundredths / 100.0L);
}

float SystemDayClock::clock_seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return seconds_of_day(local.tm_hour, local.tm_min, seconds,
                        static_cast<int>(now.tv_nsec / nanoseconds_per_hundredth));
}

std::int64_t SystemDayClock::monotonic_nanoseconds() {
  return monotonic_ns();
}

void SystemDayClock::sleep_seconds(double seconds) {
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, longest_sleep_seconds);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double whole = std::floor(seconds);
  timespec until{now.tv_sec + static_cast<time_t>(whole),
                 now.tv_nsec + static_cast<long>((seconds - whole) * nanoseconds_per_second)};
  if (until.tv_nsec >= nanoseconds_per_second) {
    until.tv_nsec -= nanoseconds_per_second;
    ++until.tv_sec;
  }
  // An absolute deadline, so a signal that wakes the sleep does not stretch it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace zolt
