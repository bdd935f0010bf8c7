#pragma once
// The player thread: a thin loop around PlayerCore, one step repeated. A step reads the
// device's levels (or works them out from its last write), takes the timeline's
// snapshot, lets the core decide, and carries the action out: the device's calls, the
// write of what the core renders, an opening started, the timeline's change applied.
// Then it waits until the next look. Every decision is the core's (see player_core.h).
//
// Its seams: the clock and the waits (PlayerHost) and where devices come from
// (DeviceSource). The real player runs its own thread on the monotonic clock, the
// wake signal and a DeviceOpener; tests step a player without a thread on a virtual
// clock against model devices.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/device/pcm_output.h"
#include "sound/player/device_opener.h"
#include "sound/player/player_core.h"
#include "sound/player/real_time_priority.h"
#include "sound/player/sound_notice.h"
#include "sound/timeline/tone_control.h"
#include "sound/wake_signal.h"

namespace zolt {

// The player thread's time, its waits and its scheduling.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;
  virtual std::int64_t now_ns() = 0;
  // Until notified or until `deadline_ns` (none: until notified).
  virtual void wait_until(std::optional<std::int64_t> deadline_ns) = 0;
  virtual void notify() = 0;
  // Asks for the thread's real-time scheduling, called on the thread itself, once.
  virtual void ask_for_real_time() = 0;
  // What was granted so far (any thread may ask).
  virtual RealTimeGrant real_time() const = 0;
};

class TonePlayer {
 public:
  // Opens the sound device; throws PcmFailure with the reason when there is none.
  using OpenDevice = DeviceOpener::Open;
  // How long stop() waits for the thread (a device whose server has stopped can hold
  // it in a call); a thread that takes longer is left behind.
  static constexpr std::int64_t stop_wait_ns = 100'000'000;

  // The real player: starts its thread, which opens the device in the background with
  // `open_device` and waits for the first tone; `wake` wakes it.
  TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
             PlayerTimes times = {});
  // A player without a thread, stepped by its owner (step()) on `host`'s clock.
  TonePlayer(ToneControl& control, PlayerHost& host, DeviceSource& source, PlayerTimes times = {});
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // When to step again: at once, at a time, or when woken (neither).
  struct Next {
    bool again = false;
    std::optional<std::int64_t> at_ns;
  };
  // One look and its action.
  Next step();

  // Stops the thread, which drops what the device holds and closes it; nothing is played
  // after it. Returns false when the thread did not end within stop_wait_ns and was left
  // behind: then neither this player nor its ToneControl may be destroyed. Safe to call
  // twice.
  bool stop();

  // After stop() left the thread behind: `owner` (what holds this player) is released by
  // the thread when it ends. Returns false when the thread has ended already.
  bool leave_with(std::shared_ptr<void> owner);

  PlayerStats stats() const;
  SoundHistory history() const;
  // Plain words for standard error when sound could not be played, else empty.
  std::string closing_notice() const;

 private:
  void run();
  std::int64_t note_wake();
  void take_device(PlayerDone& done);
  void read_device(PlayerLook& look);
  void carry_out(const PlayerAction& action, const PlayerLook& look);
  void lose_device(const PcmFailure& failure);
  void publish();
  void finish();

  ToneControl& control_;
  std::unique_ptr<PlayerHost> own_host_;
  std::unique_ptr<DeviceOpener> own_opener_;
  PlayerHost* host_;
  DeviceSource* source_;
  PlayerCore core_;
  std::unique_ptr<PcmOutput> output_;
  ToneSnapshot snapshot_;  // kept between looks for its plan's memory
  std::vector<float> block_;
  std::optional<PcmOutput::Levels> written_levels_;  // what the last write left
  PlayerDone done_;                                  // for the next look
  bool failed_ = false;                              // a device call failed in this step
  std::atomic<bool> stopping_{false};
  std::mutex finished_mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  bool left_behind_ = false;
  std::shared_ptr<void> owner_;
  mutable std::mutex stats_mutex_;
  PlayerStats stats_;
  SoundHistory history_;
  // The deadline of the last step's timed wait, if it asked for one.
  std::optional<std::int64_t> deadline_ns_;
  // The latest the thread woke past a timed wake-up's deadline while on a device.
  std::int64_t worst_wake_late_ns_ = 0;
  std::thread thread_;
};

}  // namespace zolt
