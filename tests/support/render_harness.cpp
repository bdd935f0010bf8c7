#include "support/render_harness.h"

#include <cmath>
#include <stdexcept>

namespace zolt::testing {

RenderHarness::RenderHarness(int rate_hz)
    : rate_hz_(rate_hz),
      control_([] {}, [this] { bells_.push_back(position()); }, *this),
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
  std::lock_guard lock(control_.mutex());
  render_to_now();
}

void RenderHarness::render_to_now() {
  const ToneSchedule& schedule = control_.schedule();
  const double m = control_.advance(now_ns_);
  // Up to now only, as a device would have played it: nothing ahead of the caller.
  const std::int64_t until = position();
  while (stream_.position() < until) {
    const auto cap = static_cast<std::size_t>(until - stream_.position());
    const std::size_t start = samples_.size();
    samples_.resize(start + cap);
    const std::size_t got =
        stream_.render(samples_.data() + start, cap, schedule.plan(), {.silence = m, .sound = m});
    samples_.resize(start + got);
    if (got == 0) break;
  }
  control_.forget_before(stream_.done_with());
}

void RenderHarness::advance_to(std::int64_t ns) {
  if (ns > now_ns_) now_ns_ = ns;
  render_to_now();
}

void RenderHarness::wait_until(std::unique_lock<std::mutex>&, std::condition_variable&,
                               std::int64_t deadline_ns) {
  // Nothing else runs: a wait without a deadline could never end.
  if (deadline_ns < 0) throw std::logic_error("a wait that nothing can end");
  advance_to(deadline_ns);
}

void RenderHarness::pause_frames(std::int64_t frames) {
  std::lock_guard lock(control_.mutex());
  const auto target = static_cast<std::int64_t>(
      std::ceil(static_cast<double>(position() + frames) * 1e9 / rate_hz_));
  advance_to(target);
}

void RenderHarness::pause(double seconds) {
  pause_frames(static_cast<std::int64_t>(seconds * rate_hz_ + 0.5));
}

void RenderHarness::finish() {
  {
    std::lock_guard lock(control_.mutex());
    const ToneSchedule& schedule = control_.schedule();
    const auto off = schedule.position_when([](const ToneTimeline& t) { return !t.tone_active(); });
    if (off) advance_to(control_.model_clock().time_of(*off, now_ns_));
  }
  // The last step settles within 2 * latency(); then some silence, as a recording has.
  pause_frames(2 * latency() + rate_hz_ / 100);
}

}  // namespace zolt::testing
