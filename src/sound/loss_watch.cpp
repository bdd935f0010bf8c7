/*
 * Keeps the start of a watch, restarts it after a standstill, and feeds settling_ the time and
 * frames since then.
 */
#include "sound/loss_watch.h"

namespace zolt {

bool LossWatch::looks_often(std::int64_t now_ns, std::int64_t heard_moved_ns) const {
  return watching() && now_ns - heard_moved_ns < SettlingDelay::span_ns;
}

bool LossWatch::told(std::int64_t now_ns, std::int64_t heard, std::int64_t heard_moved_ns,
                     std::int64_t still_ns, int rate_hz) {
  if (!watching() || still_ns >= SettlingDelay::span_ns) {
    since_ns_ = now_ns;
    // Makes the look that starts the watch count 1 frame of advance instead of 0.
    heard_before_ = heard - 1;
    settling_.reset();
  }
  const bool steady = settling_.look(now_ns - since_ns_, heard - heard_before_, rate_hz);
  const bool moving = now_ns - heard_moved_ns < SettlingDelay::span_ns;
  // The time limit ends the watch only while the device is moving.
  if (!steady && !(moving && now_ns - since_ns_ >= longest_ns)) return false;
  since_ns_ = 0;
  return true;
}

}  // namespace zolt
