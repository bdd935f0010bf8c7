#pragma once
// The player's decisions, as pure functions of what it sees: the device's levels, the
// plan, the model's time and the clock. The player (TonePlayer) only carries them out,
// so they are tested as tables on a virtual clock.

#include <cstddef>
#include <cstdint>

namespace zolt {

// The stream's tuned times; tests shorten them.
struct StreamTimes {
  // A heard position that stands still this long while samples wait: the device has
  // stopped taking sound.
  std::int64_t stall_ns = 1'000'000'000;
  // The device is tried again at most this often, when a tone starts.
  std::int64_t retry_ns = 1'000'000'000;
  // Quiet this long after the last tone stops the stream (a run's pauses are shorter).
  std::int64_t quiet_stop_ns = 3'000'000'000;
  // The tone that opens the device waits for it this long; a slower device is taken
  // for a later tone, while these are timed by the clock.
  std::int64_t first_open_ns = 2'500'000'000;
};

// What the lead L of the model over the heard sound is made of, beyond what the device
// reports: one period (the player writes a period at a time) and a margin for its
// wake-ups.
inline constexpr std::int64_t lead_margin_ns = 10'000'000;
// A tone that began in M this long ago, while M stood still for a stream being started,
// still starts the stream.
inline constexpr std::int64_t lost_sound_ns = 100'000'000;
// A device behind the model by more than this has lost sound (a server that stops or
// stumbles, an underrun): the stream is moved on by what was lost rather than holding
// the model still. Less is the wobble of a server's reports, or its clock drifting from
// the monotonic one, which M follows.
inline constexpr std::int64_t behind_lost_ns = 2'000'000;

// The longest a stream's start may wait to be heard with M held still; a device silent
// for longer is followed by the clock until it plays (or counts as stalled).
inline constexpr std::int64_t stream_start_hold_ns = 500'000'000;

std::int64_t ns_to_frames(std::int64_t ns, int rate_hz);
std::int64_t frames_to_ns(std::int64_t frames, int rate_hz);

// L in frames for a stream first heard with a delay of `delay` frames while its buffer
// held `buffered`: the server's latency beyond the buffer, one period and the margin.
std::int64_t stream_lead_frames(std::int64_t delay, std::int64_t buffered, std::size_t period,
                                int rate_hz);

// What a look at the device does with the model's time.
enum class Follow {
  by_clock,  // the heard position has not moved (or M stands still ahead of the device
             // at a first stream's tone): M goes on as it was
  device,    // M follows the device (held still where the device is a little behind)
  moved_on,  // the device lost sound: the stream moves on by `lost` model frames first
};
struct FollowStep {
  Follow action = Follow::by_clock;
  double lost = 0;
};
// `frozen`: M stands still at a first stream's tone, which the device reaches once the
// silence before it has been heard as far as the lead says (its count starts with its
// sound); a device behind it then has lost nothing.
FollowStep follow_step(bool heard_moved, bool frozen, double model_now, double device_m,
                       int rate_hz);

// How many frames to write of `renderable` with `room` free: nothing of a silence that
// is shorter than half a period (the next look brings more), otherwise as much as fits,
// but a partial period of sound only when that is all there is.
std::size_t frames_to_write(std::size_t renderable, std::size_t room, bool sound_known,
                            std::size_t period);

// True when a device has stopped: its heard position has stood still since
// `still_since_ns` with samples waiting.
bool stalled(std::size_t queued, std::int64_t still_since_ns, std::int64_t now_ns,
             const StreamTimes& times);

}  // namespace zolt
