#include "sound/player/rate_lock.h"

#include <algorithm>
#include <cmath>

namespace zolt {
namespace {

// The filter over the reports' noise, and the loop's gains: a critically damped loop of
// 20 s (a 1 ms error asks for 100 ppm at first).
constexpr double filter_seconds = 1.0;
constexpr double loop_seconds = 20.0;
constexpr double proportional = 2.0 / loop_seconds;
constexpr double integral_gain = 1.0 / (loop_seconds * loop_seconds);
// A look after a longer gap than this (a stall, a busy machine) does not count as time
// the error lasted.
constexpr double longest_step_seconds = 0.25;

}  // namespace

void RateLock::new_stream() {
  locked_ = false;
  sum_ = 0;
  count_ = 0;
  offset_since_ns_ = -1;
}

void RateLock::reset() {
  *this = RateLock{};
}

void RateLock::look(std::int64_t now_ns, std::int64_t since_start_ns, double lead_seconds) {
  if (since_start_ns < start_up_ns) return;
  if (!locked_) {
    sum_ += lead_seconds;
    ++count_;
    if (since_start_ns < start_up_ns + measure_ns) return;
    target_ = filtered_ = sum_ / count_;
    locked_ = true;
    last_ns_ = now_ns;
    return;
  }
  const double dt = std::min(static_cast<double>(now_ns - last_ns_) * 1e-9, longest_step_seconds);
  last_ns_ = now_ns;
  if (dt <= 0) return;
  filtered_ += (lead_seconds - filtered_) * dt / (filter_seconds + dt);
  const double error = filtered_ - target_;
  // A lead that grows means the device plays slower than M runs: M slows down.
  integral_ = std::clamp(integral_ + error * dt, -max_correction / integral_gain,
                         max_correction / integral_gain);
  correction_ = std::clamp(-(proportional * error + integral_gain * integral_), -max_correction,
                           max_correction);
  if (std::abs(error) <= lasting_offset_seconds)
    offset_since_ns_ = -1;
  else if (offset_since_ns_ < 0)
    offset_since_ns_ = now_ns;
}

void RateLock::moved(double seconds) {
  if (!locked_) return;
  filtered_ += seconds;
}

void RateLock::shifted(double seconds) {
  // While the lead is being measured, the looks so far count as at the new one.
  if (!locked_) {
    sum_ += seconds * count_;
    return;
  }
  filtered_ += seconds;
  target_ += seconds;
}

std::optional<double> RateLock::lasting_offset() const {
  if (!locked_ || offset_since_ns_ < 0 || last_ns_ - offset_since_ns_ < lasting_ns)
    return std::nullopt;
  const double offset = filtered_ - target_;
  if (std::abs(offset) <= lasting_offset_seconds) return std::nullopt;
  return offset;
}

}  // namespace zolt
