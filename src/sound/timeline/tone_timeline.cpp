/*
 * Keeps the waiting tones in a ring and counts the sounding one down.
 */
#include "sound/timeline/tone_timeline.h"

namespace zolt {

void ToneTimeline::append(ToneEntry entry) {
  if (waiting_count_ == capacity) return;  // the wait rule never lets this happen
  queue_[(head_ + waiting_count_) % capacity] = entry;
  ++waiting_count_;
  tone_active_ = true;
}

void ToneTimeline::clear() {
  // The head stays put, since append writes relative to it.
  waiting_count_ = 0;
  periods_left_ = 0;
  tone_active_ = false;
}

FastPeriodStep ToneTimeline::on_fast_period() {
  // With 0 left no tone is sounding, so the queue is tried at once; 1 left drops to 0 and the next
  // tone starts in this same period.
  if (periods_left_ != 0 && --periods_left_ != 0) return FastPeriodStep::goes_on;
  if (waiting_count_ == 0) {
    clear();
    return FastPeriodStep::switched_off;
  }
  const ToneEntry entry = queue_[head_];
  head_ = (head_ + 1) % capacity;
  --waiting_count_;
  periods_left_ = entry.length_periods;
  divisor_ = entry.divisor;
  return FastPeriodStep::next_tone;
}

}  // namespace zolt
