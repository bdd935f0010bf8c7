#pragma once
// The player thread: follows the sound device with the model's time and writes the
// sound of the plan as far ahead as it is known (see README.md). Without a device, or
// after the device failed or stopped, the tones are timed by the clock alone, and the
// device is tried again, off the timeline, when a tone starts.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/device_opener.h"
#include "sound/loss_watch.h"
#include "sound/pcm_output.h"
#include "sound/settling_delay.h"
#include "sound/stream_policy.h"
#include "sound/tone_control.h"
#include "sound/tone_stream.h"
#include "sound/wake_signal.h"

namespace zolt {

// What the player has seen, for the closing notice, tests and benchmarks. Times are
// monotonic_ns() values, 0 before the first such event.
struct PlayerStats {
  std::uint64_t late_joins = 0;  // joined tones written after the sound had reached them
  std::uint64_t underruns = 0;   // reported by the device and recovered from
  std::uint64_t lost_sound = 0;  // times the device lost sound and the stream moved on
  bool sound_card = false;       // the last stream went to a sound device
  bool paced = false;            // ...one that takes samples faster than real time
  int rate_hz = 0;
  std::size_t period_frames = 0;
  std::size_t buffer_frames = 0;
  std::int64_t lead_frames = 0;       // L of the last stream
  std::int64_t last_silenced_ns = 0;  // when the player saw silence_tones and stopped writing
  std::int64_t last_drop_ns = 0;      // when the device had dropped what it held
  std::int64_t last_start_ns = 0;     // when the last stream's first samples were written
  std::uint64_t starts = 0;           // streams started
  std::uint64_t opens = 0;            // devices opened
  std::uint64_t clock_looks = 0;      // wake-ups while the tones are timed by the clock
};

class TonePlayer {
 public:
  // Opens the sound device; throws PcmFailure with the reason when there is none.
  using OpenDevice = DeviceOpener::Open;

  // Starts the thread, which opens the device in the background and waits for the first
  // tone.
  TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
             StreamTimes times = {});
  // Stops the thread, dropping what the device holds, as stop().
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Stops the thread, dropping what the device holds, and closes the device; nothing is
  // played after it. Safe to call twice.
  void stop();

  PlayerStats stats() const;
  // Plain words for standard error when sound could not be played, else empty.
  std::string closing_notice() const;

 private:
  void run();
  void prepare();
  bool wait_for_tones();
  void time_by_clock();
  bool take_device(std::int64_t deadline_ns);
  void leave_device(const std::string& reason);
  void play_stream();
  bool begin_stream();
  void start_stream_at(const PlannedTone& tone, double m, std::int64_t now);
  void start_silent_stream(double m, std::int64_t now);
  void begin_following(std::int64_t now);
  std::int64_t expected_start_up_ns(bool from_idle) const;
  void anchor(const PcmOutput::Levels& levels, std::int64_t now);
  bool stream_step();
  bool silence_stream();
  void on_first_heard(const PcmOutput::Levels& levels);
  void hold_until_heard(std::int64_t now);
  bool check_pace(std::int64_t heard, std::int64_t now);
  void follow_device(double heard_model, bool moved, std::int64_t still_ns, std::int64_t now);
  std::int64_t next_look(double m, const PcmOutput::Levels& levels, bool for_room,
                         std::int64_t now);
  void sleep_until(std::int64_t deadline_ns, bool for_room);
  std::size_t settling_room(const PcmOutput::Levels& levels) const;
  // Device samples per model sample.
  double device_ratio() const { return static_cast<double>(output_->rate_hz()) / model_rate_hz; }
  void note(const std::function<void(PlayerStats&)>& change);
  void tell(const std::string& text);

  ToneControl& control_;
  WakeSignal& wake_;
  DeviceOpener opener_;
  StreamTimes times_;
  std::unique_ptr<PcmOutput> output_;
  std::unique_ptr<ToneStream> stream_;
  std::vector<float> block_;
  std::vector<pollfd> poll_fds_;
  bool tried_first_open_ = false;
  std::int64_t last_try_ns_ = 0;
  std::uint64_t silence_seen_ = 0;
  // The stream under way, in its own samples: written, heard, and where the model was
  // when it began (its model position minus its sample index).
  std::int64_t written_ = 0;
  std::int64_t heard_ = 0;
  std::int64_t heard_moved_ns_ = 0;
  std::int64_t stream_started_ns_ = 0;  // when the stream's first samples were written
  double offset_ = 0;
  std::int64_t lead_ = 0;  // L of this device, 0 until its first stream has settled
  // The device's start-up times (-1: not yet measured) for a stream started from idle and
  // one started again at once, from the last of each kind whose delay settled; when the
  // last stream stopped, and whether this one started from idle.
  std::int64_t idle_start_up_ns_ = -1;
  std::int64_t restart_start_up_ns_ = -1;
  std::int64_t stopped_ns_ = 0;
  bool from_idle_ = true;
  // This stream's lead: L, or what its start-up left it (a stream whose first tone was
  // written before its delay settled).
  std::int64_t stream_lead_ = 0;
  // The stream began with silence (after silence_tones), and its next tone waits for it
  // to settle.
  bool begun_silent_ = false;
  // The stream's delay reports, watched until they can be believed; and whether the model
  // follows them yet (before, M stands still on a device's first stream and runs by the
  // clock on a later one).
  SettlingDelay settling_;
  bool anchored_ = false;
  // A device that has lost sound, watched until it plays steadily again.
  LossWatch loss_watch_;
  // Until then a stream stopped by silence_tones starts again with silence.
  std::int64_t keep_alive_until_ns_ = 0;
  bool pace_known_ = false;  // whether the device plays in real time has been told
  // The last poll of the device's descriptors said ready (and nothing was written since);
  // and whether they have been seen ready without room (then they are not polled).
  bool polled_ready_ = false;
  bool descriptors_useless_ = false;
  std::int64_t quiet_since_ns_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex stats_mutex_;
  PlayerStats stats_;
  std::string notice_;
  std::thread thread_;
};

}  // namespace zolt
