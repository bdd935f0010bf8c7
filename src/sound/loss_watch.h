#pragma once
// How much sound a device lost, told only once it plays steadily again. A sound server
// back from a stall catches up on what it holds in bursts, and a look between two of them
// sees only part of the catching up: moving the stream on by what that look showed, and
// then following the device when the rest came, would put M ahead of the clock. The
// watch starts when the device is first seen behind M, and again whenever it moves after
// standing still; it tells once what is heard has run steadily with the clock (the
// settling of a fresh stream's delay: SettlingDelay), or after the device has moved on
// for `longest_ns` without settling.
//
// Pure bookkeeping on the times the player gives it; tested as a table.

#include <cstdint>

#include "sound/settling_delay.h"

namespace zolt {

class LossWatch {
 public:
  static constexpr std::int64_t longest_ns = 100'000'000;

  // Whether a loss is being watched.
  bool watching() const { return since_ns_ != 0; }
  // Whether the device is looked at often (every SettlingDelay::look_ns): while a loss is
  // watched and the device has moved within the span it must hold steady for.
  bool looks_often(std::int64_t now_ns, std::int64_t heard_moved_ns) const;
  // One look at `now_ns`, with `heard` frames of the stream heard at `rate_hz`, last
  // moving at `heard_moved_ns` after standing still `still_ns` (0 when it did not move at
  // this look). Starts the watch if none is under way; true once the loss can be told,
  // which ends the watch.
  bool told(std::int64_t now_ns, std::int64_t heard, std::int64_t heard_moved_ns,
            std::int64_t still_ns, int rate_hz);
  // A new stream: nothing is watched.
  void reset() { *this = LossWatch{}; }

 private:
  std::int64_t since_ns_ = 0;      // when the watch (re)started; 0 while none is under way
  std::int64_t heard_before_ = 0;  // a frame less than heard when it (re)started
  SettlingDelay settling_;
};

}  // namespace zolt
