#pragma once
// Wakes the player thread: notify() from any thread; wait_until() blocks until notified
// or until an absolute time on the monotonic clock (an eventfd and a timerfd, polled).

#include <cstdint>

namespace zolt {

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t monotonic_ns();

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void notify();
  // Returns true when notified (the notice is used up), false when `deadline_ns` came
  // first. A negative deadline waits for a notice only.
  bool wait_until(std::int64_t deadline_ns);
  // Sleeps until `deadline_ns`, ignoring notices.
  static void sleep_until(std::int64_t deadline_ns);

 private:
  int event_fd_ = -1;
  int timer_fd_ = -1;
};

}  // namespace zolt
