#include "support/render_harness.h"

#include <cmath>
#include <stdexcept>

namespace zolt::testing {

RenderHarness::RenderHarness(int rate_hz)
    : rate_hz_(rate_hz),
      control_([] {},
               [this] {
                 if (!finishing_) bells_.push_back(position());
               },
               *this),
      stream_(model_rate_hz, rate_hz) {
  // No stream to start: the model runs on the virtual clock from the first moment.
  TimelineChange no_device;
  no_device.output = SoundOutput::none;
  control_.apply(no_device, now_ns_);
}

std::int64_t RenderHarness::position() const {
  const double model = static_cast<double>(now_ns_) * model_rate_hz / 1e9;
  return static_cast<std::int64_t>(std::floor(model * rate_hz_ / model_rate_hz + 1e-6));
}

void RenderHarness::play_tone(std::int16_t frequency, float duration_ticks) {
  control_.play_tone(frequency, duration_ticks);
}

void RenderHarness::beep() {
  control_.beep();
}

void RenderHarness::silence_tones() {
  control_.silence_tones();
  render_to_now();
}

ToneTimeline RenderHarness::timeline() {
  control_.snapshot(now_ns_, look_);
  return look_.counts;
}

// As the player does: a snapshot rendered, and the tones it is done with forgotten.
void RenderHarness::render_to_now() {
  control_.snapshot(now_ns_, look_);
  const double m = look_.m;
  // Up to now only, as a device would have played it: nothing ahead of the caller.
  const std::int64_t until = position();
  while (stream_.position() < until) {
    const auto cap = static_cast<std::size_t>(until - stream_.position());
    const std::size_t start = samples_.size();
    samples_.resize(start + cap);
    const std::size_t got =
        stream_.render(samples_.data() + start, cap, look_.plan, {.silence = m, .sound = m});
    samples_.resize(start + got);
    if (got == 0) break;
  }
  TimelineChange done;
  done.forget_before = stream_.done_with();
  control_.apply(done, now_ns_);
}

void RenderHarness::advance_to(std::int64_t ns) {
  if (ns > now_ns_) now_ns_ = ns;
  render_to_now();
}

void RenderHarness::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                               std::int64_t deadline_ns) {
  // Nothing else runs: a wait without a deadline could never end.
  if (deadline_ns < 0) throw std::logic_error("a wait that nothing can end");
  // As a condition variable's wait, it gives the lock back while the time passes.
  lock.unlock();
  advance_to(deadline_ns);
  lock.lock();
}

void RenderHarness::pause_frames(std::int64_t frames) {
  const auto target = static_cast<std::int64_t>(
      std::ceil(static_cast<double>(position() + frames) * 1e9 / rate_hz_));
  advance_to(target);
}

void RenderHarness::pause(double seconds) {
  pause_frames(static_cast<std::int64_t>(seconds * rate_hz_ + 0.5));
}

void RenderHarness::finish() {
  // Beep waits for exactly that here (with no device, its bell waits for nothing else);
  // its bell is not the caller's.
  finishing_ = true;
  control_.beep();
  finishing_ = false;
  // The last step settles within 2 * latency(); then some silence, as a recording has.
  pause_frames(2 * latency() + rate_hz_ / 100);
}

}  // namespace zolt::testing
