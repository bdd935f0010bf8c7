/*
 * Keeps a stored time that waits and sleeps move forward instead of blocking: each ends in
 * move_to, which never sets the time back and calls passed_ even when it stays the same.
 */
#include "sound/render_clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zolt {
namespace {

constexpr double ns_per_second = 1e9;
// About 31 years: longer than any wait of the program, and far inside the nanoseconds.
constexpr double longest_sleep_seconds = 1e9;

}  // namespace

void RenderClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                             std::int64_t deadline_ns) {
  if (deadline_ns < 0)
    throw std::logic_error("a render's tone queue waited for something that never comes");
  // Released so that passed_ can take the same mutex without a deadlock.
  lock.unlock();
  move_to(deadline_ns);
  lock.lock();
}

void RenderClock::sleep_seconds(double seconds) {
  // Written this way, the test turns NaN away too. The ceil below makes 0.2 ns count as 1.
  if (!(seconds > 0)) return;
  const double ns = std::ceil(std::min(seconds, longest_sleep_seconds) * ns_per_second);
  move_to(now_ns() + static_cast<std::int64_t>(ns));
}

void RenderClock::move_to(std::int64_t ns) {
  if (ns > now_ns_.load()) now_ns_.store(ns);
  if (passed_) passed_();
}

}  // namespace zolt
