#include "support/render_harness.h"

#include <algorithm>
#include <stdexcept>

namespace zolt::testing {

RenderHarness::RenderHarness(int rate_hz)
    : rate_hz_(rate_hz),
      control_([] {}, [this] { bells_.push_back(engine_.position()); }, this),
      engine_(control_, rate_hz) {}

void RenderHarness::play_tone(std::int16_t frequency, float duration_ticks) {
  control_.play_tone(frequency, duration_ticks);
}

void RenderHarness::beep() {
  control_.beep();
}

void RenderHarness::silence_tones() {
  control_.silence_tones();
}

void RenderHarness::render(std::int64_t frames) {
  const std::size_t start = samples_.size();
  samples_.resize(start + static_cast<std::size_t>(frames));
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(frames)) {
    const RenderResult result =
        engine_.render(samples_.data() + start + done, static_cast<std::size_t>(frames) - done,
                       HoldRule::while_caller_inside);
    done += result.frames;
    if (result.silenced) engine_.cut();
    // The caller waits only for counts that the next boundary changes, so a held
    // tone end can only mean a caller that can never be released.
    if (result.held) throw std::logic_error("tone end held with the caller asleep");
  }
  std::lock_guard lock(control_.mutex());
  // Memory has no latency: a tone is heard as soon as it is rendered.
  if (!control_.timeline().tone_active() && !control_.heard()) control_.set_heard(true);
}

void RenderHarness::wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) {
  while (!done()) {
    lock.unlock();
    // Up to the next boundary, where the counts change; one sample to pass it.
    render(std::max<std::int64_t>(1, engine_.frames_to_boundary()));
    lock.lock();
  }
}

void RenderHarness::pause_frames(std::int64_t frames) {
  while (frames > 0) {
    const std::int64_t chunk = std::min<std::int64_t>(frames, 1 << 16);
    render(chunk);
    frames -= chunk;
  }
}

void RenderHarness::pause(double seconds) {
  pause_frames(static_cast<std::int64_t>(seconds * rate_hz_ + 0.5));
}

void RenderHarness::finish() {
  const auto active = [this] {
    std::lock_guard lock(control_.mutex());
    return control_.timeline().tone_active();
  };
  while (engine_.running() || active())
    render(std::max<std::int64_t>(1, engine_.frames_to_boundary()));
  // The last step settles within 2 * latency(); then some silence, as a recording has.
  pause_frames(2 * latency() + rate_hz_ / 100);
}

}  // namespace zolt::testing
