#include "sound/tone_control.h"

#include <utility>

#include "sound/tone_rules.h"

namespace zolt {
namespace {

// Counts a caller as inside play_tone from its wait until it queues or is refused, so
// that the player can hold a tone's end open for it.
class InsideScope {
 public:
  explicit InsideScope(int& count) : count_(count) { ++count_; }
  ~InsideScope() { --count_; }
  InsideScope(const InsideScope&) = delete;
  InsideScope& operator=(const InsideScope&) = delete;

 private:
  int& count_;
};

class WakeOnExit {
 public:
  explicit WakeOnExit(const std::function<void()>& wake) : wake_(wake) {}
  ~WakeOnExit() { wake_(); }
  WakeOnExit(const WakeOnExit&) = delete;
  WakeOnExit& operator=(const WakeOnExit&) = delete;

 private:
  const std::function<void()>& wake_;
};

}  // namespace

ToneControl::ToneControl(std::function<void()> wake_player, std::function<void()> ring_bell,
                         Waiter* waiter)
    : wake_player_(std::move(wake_player)), ring_bell_(std::move(ring_bell)), waiter_(waiter) {}

void ToneControl::wait_for(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) {
  if (waiter_ != nullptr) {
    waiter_->wait(lock, done);
  } else {
    changed_.wait(lock, done);
  }
}

void ToneControl::play_tone(std::int16_t frequency_hz, float duration_ticks) {
  const DurationPlan plan = plan_duration(duration_ticks);
  if (plan.silence) {
    silence_tones();
    return;
  }
  if (plan.n == 0) return;
  // Declared first so that it runs last, after the lock is given back: the player
  // learns of a queued tone, and of a caller that left refused, at once.
  const WakeOnExit wake(wake_player_);
  std::unique_lock lock(mutex_);
  const InsideScope inside(callers_inside_);
  wait_for(lock, [this] { return timeline_.caller_may_queue(); });
  const ToneEntry entry{.divisor = pitch_divisor(frequency_hz),
                        .length_periods = length_in_periods(plan.n)};
  timeline_.append(entry);
  heard_ = false;
}

void ToneControl::beep() {
  {
    std::unique_lock lock(mutex_);
    wait_for(lock, [this] { return !timeline_.tone_active() && heard_; });
  }
  ring_bell_();
}

void ToneControl::silence_tones() {
  {
    std::lock_guard lock(mutex_);
    timeline_.clear();
    ++silence_count_;
    heard_ = true;
  }
  changed_.notify_all();
  wake_player_();
}

void ToneControl::set_heard(bool heard) {
  heard_ = heard;
  if (heard) changed_.notify_all();
}

}  // namespace zolt
