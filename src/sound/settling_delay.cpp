/*
 * Settles once successive looks imply the same start-up time for long enough, then stays settled
 * until reset.
 */
#include "sound/settling_delay.h"

#include <cstdlib>

#include "sound/stream_policy.h"

namespace zolt {

bool SettlingDelay::look(std::int64_t elapsed_ns, std::int64_t heard, int rate_hz) {
  if (settled_) return true;
  if (heard <= 0) {
    seen_ = false;
    return false;
  }
  const std::int64_t start_up = elapsed_ns - frames_to_ns(heard, rate_hz);
  // Measured against the first look of the steady run, so slow drift restarts the span too.
  if (!seen_ || std::llabs(start_up - start_up_ns_) > tolerance_ns) {
    seen_ = true;
    start_up_ns_ = start_up;
    steady_since_ns_ = elapsed_ns;
    return false;
  }
  settled_ = elapsed_ns - steady_since_ns_ >= span_ns;
  return settled_;
}

}  // namespace zolt
