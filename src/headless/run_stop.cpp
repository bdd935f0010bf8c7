/*
 * Hands a stop from one thread to another as a signal number under a mutex, where 0 means none and
 * anything else becomes RunStopped in the running thread.
 */
#include "headless/run_stop.h"

#include <chrono>

namespace zolt {

void RunStop::request(int signal) {
  {
    std::lock_guard lock(mutex_);
    if (signal_ == 0) signal_ = signal;
  }
  asked_.notify_all();
}

int RunStop::signal() const {
  std::lock_guard lock(mutex_);
  return signal_;
}

void RunStop::check() const {
  if (signal() != 0) throw RunStopped{};
}

void RunStop::sleep_seconds(double seconds) {
  std::unique_lock lock(mutex_);
  if (seconds > 0) {
    // The steady clock is CLOCK_MONOTONIC, the clock the runs measure with.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The predicate is also tested before waiting, so an earlier request is not slept through.
    asked_.wait_until(lock, until, [this] { return signal_ != 0; });
  }
  if (signal_ != 0) throw RunStopped{};
}

}  // namespace zolt
