#pragma once
// Whether the delay a fresh stream reports can be believed yet. A sound server reports
// little or no delay in a stream's first moments, or a delay that jumps: PulseAudio until
// it has timed the stream, PipeWire while it plays its first quantum early and then
// pauses for a cycle. The start-up time those reports imply (from the first write to the
// first sample heard) is watched; once it has held steady over `span_ns` of looks, the
// reports have settled, and what is heard is known to within `tolerance_ns`.
//
// Pure bookkeeping on the times the player gives it; tested as a table.

#include <cstdint>

namespace zolt {

class SettlingDelay {
 public:
  static constexpr std::int64_t span_ns = 15'000'000;
  static constexpr std::int64_t tolerance_ns = 300'000;
  // How often a stream is looked at while its delay settles.
  static constexpr std::int64_t look_ns = 2'000'000;

  // A new stream: nothing seen yet.
  void reset() { *this = SettlingDelay{}; }
  // One look, `elapsed_ns` after the stream's first write, with `heard` of its frames
  // heard (written less the reported delay) at `rate_hz`. True once settled.
  bool look(std::int64_t elapsed_ns, std::int64_t heard, int rate_hz);
  bool settled() const { return settled_; }
  // The start-up time the settled reports imply (0 before).
  std::int64_t start_up_ns() const { return settled_ ? start_up_ns_ : 0; }

 private:
  bool settled_ = false;
  bool seen_ = false;
  std::int64_t start_up_ns_ = 0;  // of the steady run of looks under way
  std::int64_t steady_since_ns_ = 0;
};

}  // namespace zolt
