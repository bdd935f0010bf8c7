#pragma once
// Wakes the player thread: notify() from any thread; wait_until() blocks until notified
// or until an absolute time on the monotonic clock (an eventfd, polled with a timeout).
// One thread waits; any thread notifies.

#include <poll.h>

#include <cstdint>
#include <vector>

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
  // The same, also returning when one of `extra` has an event (their revents are set).
  bool wait_until(std::int64_t deadline_ns, std::vector<pollfd>& extra);
  // Sleeps until `deadline_ns`, ignoring notices.
  static void sleep_until(std::int64_t deadline_ns);

 private:
  int event_fd_ = -1;
  std::vector<pollfd> fds_;  // the waiting thread's, kept to spare an allocation a wake-up
};

}  // namespace zolt
