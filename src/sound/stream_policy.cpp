/*
 * Turns one look's levels and times into decisions. Nothing is kept here between looks, so the
 * caller supplies what it remembers, such as since when the heard position has stood still.
 */
#include "sound/stream_policy.h"

#include <algorithm>

namespace zolt {

constexpr std::int64_t ns_per_second = 1'000'000'000;

std::int64_t ns_to_frames(std::int64_t ns, int rate_hz) {
  // The product needs 128 bits: at 48000 Hz a 64-bit one would overflow after about 53 hours. The
  // division drops part frames.
  return static_cast<std::int64_t>(static_cast<__int128>(ns) * rate_hz / ns_per_second);
}

std::int64_t frames_to_ns(std::int64_t frames, int rate_hz) {
  return static_cast<std::int64_t>(static_cast<__int128>(frames) * ns_per_second / rate_hz);
}

std::int64_t stream_lead_frames(std::int64_t delay, std::int64_t buffered, std::size_t period,
                                int rate_hz) {
  const std::int64_t reported = std::max<std::int64_t>(delay - buffered, 0);
  return reported + static_cast<std::int64_t>(period) + ns_to_frames(lead_margin_ns, rate_hz);
}

FollowStep follow_step(bool heard_moved, bool frozen, double model_now, double device_m,
                       int rate_hz) {
  if (frozen) return device_m < model_now ? FollowStep{} : FollowStep{Follow::device, 0};
  if (!heard_moved) return {Follow::by_clock, 0};
  const double behind = model_now - device_m;
  // At 48000 Hz the limit is 96 frames: 96 behind is followed, 97 moves the stream on by all 97.
  if (behind > static_cast<double>(ns_to_frames(behind_lost_ns, rate_hz)))
    return {Follow::moved_on, behind};
  return {Follow::device, 0};
}

std::size_t frames_to_write(std::size_t renderable, std::size_t room, bool sound_known,
                            std::size_t period) {
  const std::size_t fits = std::min(renderable, room);
  if (!sound_known) return 2 * fits >= period ? fits : 0;
  // With a period of 480 and room for 300, 300 renderable frames go out, but 1000 wait for a whole
  // period of room.
  if (fits == renderable || fits >= period) return fits;
  return 0;
}

bool stalled(std::size_t queued, std::int64_t still_since_ns, std::int64_t now_ns,
             const StreamTimes& times) {
  return queued > 0 && now_ns - still_since_ns >= times.stall_ns;
}

}  // namespace zolt
