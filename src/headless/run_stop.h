#pragma once
// The stop of a headless run by a signal: asked for on the signal watcher's thread, seen
// by the run on the program's thread at its next call to the tone device or the clock,
// where RunStopped unwinds the run to its end.

#include <condition_variable>
#include <mutex>

namespace zolt {

// Thrown into the run once its stop has been asked for.
struct RunStopped {};

class RunStop {
 public:
  // Asks for the stop, for signal `signal`, and wakes a sleep. The first signal counts.
  void request(int signal);
  // 0 until a stop is asked for, then its signal.
  int signal() const;
  // Throws RunStopped when the stop has been asked for.
  void check() const;
  // Sleeps for `seconds` (nothing for 0, negative or NaN), throwing RunStopped as soon
  // as the stop is asked for.
  void sleep_seconds(double seconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable asked_;
  int signal_ = 0;
};

}  // namespace zolt
