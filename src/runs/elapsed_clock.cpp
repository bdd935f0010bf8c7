#include "runs/elapsed_clock.h"

#include <algorithm>

#include "system/single_real.h"

namespace zolt {
namespace {

constexpr float day_seconds = 86400.0f;

// A drop of more than half a day between two readings can only be midnight: the runs
// read the clock far more often than that, and the clock never runs backwards otherwise.
constexpr float midnight_drop_seconds = 43200.0f;

// The longest single sleep of a wait. Waking at least hourly keeps successive readings
// far closer than the 12 hours that midnight detection needs, whatever the wait's length.
constexpr double longest_sleep_seconds = 3600.0;

// A wait never sleeps less than this: below it the clock, which counts hundredths, could
// not have moved, and the wait would only spin.
constexpr double shortest_sleep_seconds = 0.001;

}  // namespace

ClockMark ElapsedClock::now() {
  const float seconds = clock_.clock_seconds();
  if (have_reading_ && seconds < last_seconds_) {
    const float drop = last_seconds_ - seconds;
    if (drop > midnight_drop_seconds) {
      ++day_;
    } else {
      set_back_ = checked(set_back_ + drop);
    }
  }
  have_reading_ = true;
  last_seconds_ = seconds;
  return ClockMark{day_, seconds, set_back_};
}

float ElapsedClock::seconds_between(ClockMark from, ClockMark to) {
  const float within_day = to.seconds - from.seconds;
  if (to.day == from.day && to.set_back == from.set_back) return within_day;
  const float days = static_cast<float>(to.day - from.day) * day_seconds;
  return checked(within_day + days + (to.set_back - from.set_back));
}

void ElapsedClock::wait_until(ClockMark from, float seconds) {
  for (;;) {
    const float passed = seconds_between(from, now());
    if (passed >= seconds) return;
    const double left = static_cast<double>(seconds) - static_cast<double>(passed);
    clock_.sleep_seconds(std::clamp(left, shortest_sleep_seconds, longest_sleep_seconds));
  }
}

}  // namespace zolt
