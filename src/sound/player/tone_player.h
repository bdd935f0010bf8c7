#pragma once
// The player thread: a thin loop around PlayerCore. At each look it reads the device's
// room and delay, copies what it needs of the timeline under the lock (M's clock, the
// plan, the counts), lets the core decide, renders and writes outside the lock, carries
// out the core's device actions and sleeps until the next look. Without a device, or
// after the device failed or stood still, the tones are timed by the clock alone, and the
// device is tried again, off the timeline, when a tone starts (see README.md).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/device/pcm_output.h"
#include "sound/player/device_opener.h"
#include "sound/player/player_core.h"
#include "sound/player/real_time_request.h"
#include "sound/player/sound_notice.h"
#include "sound/timeline/tone_control.h"
#include "sound/timeline/tone_plan.h"
#include "sound/wake_signal.h"

namespace zolt {

// What the player has seen, for the closing notice, tests and benchmarks. Times are
// monotonic_ns() values, 0 before the first such event.
struct PlayerStats {
  std::uint64_t late_joins = 0;  // joined tones written after the sound had reached them
  std::uint64_t underruns = 0;   // reported by the device and recovered from
  std::uint64_t lost_sound = 0;  // times sound was lost and the stream started again
  bool sound_card = false;       // the last stream went to a sound device
  bool paced = false;            // ...one that takes samples faster than real time
  int rate_hz = 0;
  std::size_t period_frames = 0;
  std::size_t buffer_frames = 0;
  std::int64_t lead_frames = 0;       // the last stream's lead over what is heard (model)
  std::int64_t last_silenced_ns = 0;  // when the player saw silence_tones
  std::int64_t last_drop_ns = 0;      // when the wave had been cut there
  std::int64_t last_start_ns = 0;     // when the last stream's first samples were written
  std::uint64_t starts = 0;           // streams started
  std::uint64_t opens = 0;            // devices opened
  std::uint64_t clock_looks = 0;      // wake-ups while the tones are timed by the clock
  double correction = 0;              // M's rate correction now
  RealTimeGrant real_time = RealTimeGrant::none;  // the player thread's scheduling
  // The latest the player woke after a timed wake-up while playing, ns past its deadline.
  std::int64_t worst_wake_late_ns = 0;
};

class TonePlayer {
 public:
  // Opens the sound device; throws PcmFailure with the reason when there is none.
  using OpenDevice = DeviceOpener::Open;
  // How long stop() waits for the thread (a device whose server has stopped can hold
  // it in a call); a thread that takes longer is left behind.
  static constexpr std::int64_t stop_wait_ns = 100'000'000;

  // Starts the thread, which opens the device in the background and waits for the first
  // tone.
  TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
             PlayerTimes times = {});
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Stops the thread, which drops what the device holds and closes it; nothing is played
  // after it. Returns false when the thread did not end within stop_wait_ns and was left
  // behind: then neither this player nor its ToneControl may be destroyed. Safe to call
  // twice.
  bool stop();

  // After stop() left the thread behind: `owner` (what holds this player) is released by
  // the thread when it ends. Returns false when the thread has ended already.
  bool leave_with(std::shared_ptr<void> owner);

  PlayerStats stats() const;
  // Plain words for standard error when sound could not be played, else empty.
  std::string closing_notice() const;

 private:
  void run();
  bool wait_for_tones();
  void open_first_device();
  void time_by_clock();
  bool take_device(std::int64_t deadline_ns, std::int64_t late_start_ns);
  void leave_device(const std::string& reason);
  void play();
  PlayerLook take_look(std::int64_t now_ns, const PcmOutput::Levels& levels);
  // Returns the frames written.
  std::size_t carry_out(const PlayerAction& action);
  void after_look(const PlayerAction& action, std::int64_t wrote_at_ns);
  void note(const std::function<void(PlayerStats&)>& change);
  void finish();

  ToneControl& control_;
  WakeSignal& wake_;
  DeviceOpener opener_;
  PlayerTimes times_;
  std::unique_ptr<PcmOutput> output_;
  std::unique_ptr<PlayerCore> core_;
  TonePlan plan_;  // the copy the core works from
  std::vector<float> block_;
  bool tried_first_open_ = false;
  std::int64_t last_try_ns_ = 0;
  std::uint64_t silence_seen_ = 0;
  double correction_told_ = 0;  // the correction waiters were last woken for
  // Sound lost on devices left before this one, and since when none has played.
  std::int64_t lost_before_ns_ = 0;
  std::uint64_t lost_sound_before_ = 0;
  std::uint64_t late_joins_before_ = 0;
  std::int64_t left_at_ns_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex finished_mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  bool left_behind_ = false;
  std::shared_ptr<void> owner_;
  mutable std::mutex stats_mutex_;
  PlayerStats stats_;
  RealTimeRequest real_time_;  // the player thread's, made once it runs
  SoundHistory history_;
  std::thread thread_;
};

}  // namespace zolt
