#include "sound/tone_engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zolt {

ToneEngine::ToneEngine(ToneControl& control, int rate_hz)
    : control_(control), rate_hz_(rate_hz), clock_(rate_hz), renderer_(rate_hz) {
  std::lock_guard lock(control_.mutex());
  silence_seen_ = control_.silence_count();
}

std::int64_t ToneEngine::boundary_limit() const {
  // Samples up to the boundary's exact position do not depend on the pitch after it.
  return static_cast<std::int64_t>(std::floor(clock_.position())) + 1;
}

std::int64_t ToneEngine::frames_to_boundary() const {
  if (!running_) return 0;
  return std::max<std::int64_t>(0, boundary_limit() - renderer_.position());
}

ToneEngine::Boundary ToneEngine::pass_boundary(HoldRule hold) {
  std::uint16_t divisor = 0;
  FastPeriodStep step = FastPeriodStep::goes_on;
  {
    std::lock_guard lock(control_.mutex());
    if (control_.silence_count() != silence_seen_) return Boundary::silenced;
    ToneTimeline& timeline = control_.timeline();
    if (!running_) {
      if (!timeline.tone_active()) return Boundary::passed;
      running_ = true;
      ++starts_;
      clock_.restart(renderer_.position());
    }
    if (timeline.ends_here()) {
      const bool caller_inside = control_.callers_inside() > 0;
      if (hold == HoldRule::always || (hold == HoldRule::while_caller_inside && caller_inside))
        return Boundary::held;
      if (caller_inside) ++late_joins_;
    }
    const bool could_queue = timeline.caller_may_queue();
    step = timeline.on_fast_period();
    divisor = timeline.next_divisor();
    if (step != FastPeriodStep::goes_on || timeline.caller_may_queue() != could_queue)
      control_.notify_waiters();
  }
  const double at = clock_.position();
  if (step == FastPeriodStep::next_tone) {
    renderer_.change_pitch(at, renderer_.half_period_samples(divisor));
  } else if (step == FastPeriodStep::switched_off) {
    renderer_.change_pitch(at, 0);
    running_ = false;
    sound_end_ = static_cast<std::int64_t>(std::floor(at)) + 1 + renderer_.latency();
  }
  clock_.advance();
  return Boundary::passed;
}

RenderResult ToneEngine::render(float* out, std::size_t frames, HoldRule hold) {
  RenderResult result;
  {
    std::lock_guard lock(control_.mutex());
    if (control_.silence_count() != silence_seen_) {
      result.silenced = true;
      return result;
    }
  }
  for (;;) {
    // A boundary that falls due is passed at once, also at the end of the block, so
    // that the counts are up to date with every sample rendered.
    if (!running_ || frames_to_boundary() == 0) {
      const bool was_running = running_;
      const Boundary boundary = pass_boundary(hold);
      if (was_running && !running_) result.ended = true;
      if (boundary == Boundary::held) {
        result.held = true;
        return result;
      }
      if (boundary == Boundary::silenced) {
        result.silenced = true;
        return result;
      }
      if (running_ && frames_to_boundary() == 0) continue;
    }
    if (result.frames == frames) return result;
    std::size_t chunk = frames - result.frames;
    if (running_) {
      chunk = std::min(chunk, static_cast<std::size_t>(frames_to_boundary()));
    } else if (result.ended) {
      // Up to the end of the last tone's closing step only: what comes after it is the
      // caller's to choose (silence to keep a device going, or nothing).
      const std::int64_t tail = tail_end() - renderer_.position();
      if (tail <= 0) return result;
      chunk = std::min(chunk, static_cast<std::size_t>(tail));
    }
    renderer_.render(out + result.frames, chunk);
    result.frames += chunk;
  }
}

bool ToneEngine::silence_pending() const {
  std::lock_guard lock(control_.mutex());
  return control_.silence_count() != silence_seen_;
}

void ToneEngine::cut() {
  renderer_.cut();
  running_ = false;
  std::lock_guard lock(control_.mutex());
  silence_seen_ = control_.silence_count();
}

}  // namespace zolt
