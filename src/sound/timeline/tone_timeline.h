#pragma once
// The tone queue and its counts, advanced once per fast period as the sound is made.
// Not synchronised: its owner (ToneControl) guards it with a lock.

#include <array>
#include <cstdint>

#include "sound/timeline/tone_rules.h"

namespace zolt {

// What happened at a fast period.
enum class FastPeriodStep {
  goes_on,       // the sounding tone goes on, or nothing sounds
  next_tone,     // a tone from the queue begins here: next_divisor() is its pitch
  switched_off,  // the last tone ended here and the queue was empty
};

class ToneTimeline {
 public:
  // Appends a tone and turns the device on when it was off.
  void append(ToneEntry entry);
  // The device off: queue emptied, counts 0.
  void clear();
  // One fast period of the device: counts the sounding tone down and starts the next one
  // when it ends, or turns the device off when the queue is empty. Only while active.
  FastPeriodStep on_fast_period();

  // True when this fast period would end the sounding tone with nothing queued.
  bool ends_here() const { return periods_left_ <= 1 && waiting_count_ == 0; }
  // The wait rule of a caller that wants to queue: held while (waiting OR left) >= 2.
  bool caller_may_queue() const { return (waiting_count_ | periods_left_) < 2; }

  bool tone_active() const { return tone_active_; }
  std::uint16_t periods_left() const { return periods_left_; }
  std::uint16_t waiting_count() const { return waiting_count_; }
  std::uint16_t next_divisor() const { return divisor_; }

 private:
  // The wait rule keeps at most two tones waiting; the spare slots cost nothing.
  static constexpr std::size_t capacity = 4;
  std::array<ToneEntry, capacity> queue_{};
  std::size_t head_ = 0;
  bool tone_active_ = false;
  std::uint16_t periods_left_ = 0;
  std::uint16_t waiting_count_ = 0;
  std::uint16_t divisor_ = 0;
};

}  // namespace zolt
