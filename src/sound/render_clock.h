#pragma once
// The virtual time of a render: one time that both the tone queue's model time (as its
// ToneControl::Clock) and the runs' clocks (as their DayClock) go by, and that passes
// only when the program waits. A wait in play_tone or beep moves it on to the wait's
// end, a sleep of the runs by the sleep's length, and each move is told to `passed`
// (the recording writes the file up to it) on the waiting caller's own thread.
//
// It starts at 0, a whole hundredth, so that a run's hundredths fall where a caller that
// takes no time would find them; the time of day is the real one, read from `day`.
// Readings are atomic: the progress line reads it from a thread of its own.

#include <atomic>
#include <cstdint>
#include <functional>

#include "sound/day_clock.h"
#include "sound/timeline/tone_control.h"

namespace zolt {

class RenderClock : public ToneControl::Clock, public DayClock {
 public:
  explicit RenderClock(DayClock& day) : day_(day) {}

  // Called after each move of the time, without ToneControl's lock.
  void on_passing(std::function<void()> passed) { passed_ = std::move(passed); }

  // ToneControl::Clock: the time, and a wait that moves it on to `deadline_ns`, giving the
  // lock back meanwhile as a condition variable's wait does. A wait with no deadline
  // would never end on this time: it throws std::logic_error.
  std::int64_t now_ns() override { return now_ns_.load(); }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  std::int64_t deadline_ns) override;

  // DayClock: the real time of day; the virtual time; a sleep that moves it on by
  // `seconds` (rounded up to the nanosecond, so that a wait that sleeps its time left
  // ends in the hundredth it aimed at).
  float clock_seconds() override { return day_.clock_seconds(); }
  std::int64_t monotonic_nanoseconds() override { return now_ns(); }
  void sleep_seconds(double seconds) override;

 private:
  void move_to(std::int64_t ns);

  DayClock& day_;
  std::atomic<std::int64_t> now_ns_{0};
  std::function<void()> passed_;
};

}  // namespace zolt
