#pragma once
// The player's decisions, all of them: what one look sees (the timeline's snapshot, the
// device's levels, the opener's state, and what the thread did since the last look) in,
// what to do out (write within limits, stop, drop or leave the device, start an opening,
// change the timeline: let M run, its rate, the heard flag, the waiters; when to look
// again). It calls nothing: the player thread (TonePlayer) carries the action out, so
// every rule here is tested on a virtual clock, through the real thread's step.
//
// The player goes through one progression of phases:
// - first_opening: the device opens in the background. A tone that starts a run
//   meanwhile holds M still until the device's first samples are written, for
//   first_open_ns at most from the first tone; then the tones are timed by the clock.
// - on_device: a StreamCore maps M onto the device's streams (see stream_core.h). A
//   device that fails or stands still for leave_ns is left.
// - by_clock: no device; the tones are timed by the clock, each by one sleep to its
//   end, and a device is tried again, off the timeline, when a tone starts (at most once
//   every retry_ns). A device opened again mid-run starts a stream only with a tone that
//   begins about then (reopened_late_start_ns).
// The losses of every device go into one history, for the closing notice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sound/player/real_time_priority.h"
#include "sound/player/sound_notice.h"
#include "sound/player/stream_core.h"
#include "sound/timeline/tone_control.h"

namespace zolt {

// A model that changes its rate by more than this wakes the waiting callers, whose
// deadlines were worked out at the old rate.
inline constexpr double waiter_rate_step = 10e-6;
// How long ago in M a tone may have begun and still start a stream: on the first
// device, one that began while it opened or while a stream was stopped; on a device
// opened again mid-run, only one that begins about now.
inline constexpr std::int64_t late_start_ns = 250'000'000;
inline constexpr std::int64_t reopened_late_start_ns = 10'000'000;

// What the player has seen, for the closing notice, tests and benchmarks. Times are on
// the player's clock, 0 before the first such event.
struct PlayerStats {
  std::uint64_t late_joins = 0;  // joined tones written after the sound had reached them
  std::uint64_t underruns = 0;   // reported by the device in use and recovered from
  std::uint64_t lost_sound = 0;  // times sound was lost and the stream started again
  std::uint64_t left = 0;        // devices left
  bool sound_card = false;       // the last stream went to a sound device
  bool unpaced = false;          // ...one that takes samples faster than real time
  int rate_hz = 0;
  std::size_t period_frames = 0;
  std::size_t buffer_frames = 0;
  std::int64_t lead_frames = 0;       // the last stream's lead over what is heard (model)
  std::int64_t lead_in_ns = 0;        // the lead-in of the last stream, now
  std::int64_t most_lead_in_ns = 0;   // ...and the most any stream had
  std::int64_t last_silenced_ns = 0;  // when the player saw silence_tones
  std::int64_t last_cut_ns = 0;       // when the wave had been cut there
  std::int64_t last_start_ns = 0;     // when the last stream's first samples were written
  std::uint64_t starts = 0;           // streams started
  std::uint64_t opens = 0;            // devices opened
  std::uint64_t clock_looks = 0;      // looks while the tones are timed by the clock
  double correction = 0;              // M's rate correction now
  RealTimeGrant real_time = RealTimeGrant::none;  // the player thread's scheduling
  // The latest the player woke after a timed wake-up while playing, ns past its deadline.
  std::int64_t worst_wake_late_ns = 0;
};

// What the thread did since the last look.
struct PlayerDone {
  std::optional<DeviceSetup> opened;  // took a device from the opener
  std::string open_failure;           // an attempt at opening ended without one
  std::size_t written = 0;            // frames written, at written_at_ns
  std::int64_t written_at_ns = 0;
  bool stopped = false;  // the quiet stop: the stream, all silence, was dropped and ended
  bool dropped = false;  // the stream was dropped to start again (sound lost, or run dry)
  std::string failed;    // a call to the device failed: it was closed
};

// One look.
struct PlayerLook {
  ToneSnapshot timeline;
  bool opener_busy = false;
  // The device's levels and its count of underruns, while it has one: read from it, or
  // after a write worked out from the write (after_writing; not `measured`).
  PcmOutput::Levels levels;
  bool measured = false;
  std::uint64_t underruns = 0;
  PlayerDone done;
  // How late past its deadline the thread woke for this look (0: on time, or woken).
  std::int64_t woke_late_ns = 0;
  // The thread's scheduling, as granted so far.
  RealTimeGrant real_time = RealTimeGrant::asking;
};

struct PlayerAction {
  DeviceStep device = DeviceStep::keep;
  std::size_t write_frames = 0;            // render (PlayerCore::render) and write this many
  ToneStream::Limits limits;               // ...within these
  bool open = false;                       // start an attempt at opening the device
  bool again = false;                      // look again at once
  std::optional<std::int64_t> wake_at_ns;  // else look again then (none: when woken)
  TimelineChange timeline;
};

class PlayerCore {
 public:
  enum class Phase { first_opening, on_device, by_clock };

  explicit PlayerCore(PlayerTimes times = {});

  PlayerAction look(const PlayerLook& look);
  // Renders the frames that look() asked to write.
  std::size_t render(float* out, std::size_t frames, const TonePlan& plan,
                     ToneStream::Limits limits);

  Phase phase() const { return phase_; }
  const PlayerStats& stats() const { return stats_; }
  const SoundHistory& history() const { return history_; }
  // The buffer the device's writes need, 0 without a device.
  std::size_t buffer_frames() const { return stream_ ? stats_.buffer_frames : 0; }

 private:
  void take_in(const PlayerLook& look, PlayerAction& action);
  void use_device(const DeviceSetup& setup, std::int64_t now_ns);
  void leave(const std::string& reason, std::int64_t now_ns, PlayerAction& action);
  void first_opening(const PlayerLook& look, PlayerAction& action);
  void on_device(const PlayerLook& look, PlayerAction& action);
  void by_clock(const PlayerLook& look, PlayerAction& action);
  void follow_losses(std::int64_t now_ns);

  PlayerTimes times_;
  Phase phase_ = Phase::first_opening;
  std::optional<StreamCore> stream_;
  bool first_write_pending_ = false;  // the last action began a stream
  std::optional<std::int64_t> first_open_until_ns_;
  bool clock_entered_ = false;
  std::uint64_t started_seen_ = 0;  // the last tone seen start while timed by the clock
  std::optional<std::int64_t> last_try_ns_;
  double correction_told_ = 0;  // the correction waiters were last woken for
  std::uint64_t silence_seen_ = 0;
  bool first_look_ = true;
  // Losses of the devices left before the one in use, and since when none has played.
  std::int64_t lost_before_ns_ = 0;
  std::uint64_t lost_sound_before_ = 0;
  std::uint64_t late_joins_before_ = 0;
  std::optional<std::int64_t> left_at_ns_;
  PlayerStats stats_;
  SoundHistory history_;
};

}  // namespace zolt
