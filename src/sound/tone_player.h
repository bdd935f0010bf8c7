#pragma once
// The player thread: opens the sound device when the first tone starts, runs the tone
// engine block by block as the device frees room, and keeps the stream going through
// short pauses. Without a device (or after the device failed) it goes on timing the
// tones on the monotonic clock, and tries the device again when a tone starts after a
// pause of a second or more. How it keeps joins gapless: README.md.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/pcm_output.h"
#include "sound/tone_control.h"
#include "sound/tone_engine.h"
#include "sound/wake_signal.h"

namespace zolt {

// What the player has seen, for the closing notice and the benchmarks. Times are
// monotonic_ns() values, 0 before the first such event.
struct PlayerStats {
  std::uint64_t late_joins = 0;  // tones that ended with nothing queued while a caller
                                 // was about to queue the next one
  std::uint64_t underruns = 0;   // reported by the device and recovered from
  bool sound_card = false;       // the output is a sound device (not the silent timer)
  int rate_hz = 0;
  std::size_t period_frames = 0;
  std::size_t buffer_frames = 0;
  std::int64_t last_silenced_ns = 0;  // when the player saw silence_tones and stopped writing
  std::int64_t last_drop_ns = 0;      // when the device had dropped what it held
  // The last start of the device from off: when its first samples were written, the
  // frames queued ahead of them then, and the device's own delay for them after the
  // write (what the sound server adds), all without the renderer's latency below.
  std::int64_t last_start_ns = 0;
  std::size_t last_start_queued_frames = 0;
  std::size_t last_start_device_delay_frames = 0;
  std::uint64_t starts = 0;
};

class TonePlayer {
 public:
  // Opens the sound device; throws PcmFailure with the reason when there is none.
  using OpenDevice = std::function<std::unique_ptr<PcmOutput>()>;

  // Starts the thread, which waits for the first tone; nothing is opened yet.
  TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device);
  // Stops the thread, dropping what the device holds.
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  PlayerStats stats() const;
  // Plain words for standard error when sound could not be played, else empty.
  std::string closing_notice() const;

  // A stream idle this long is stopped (so that short gaps between tones never restart
  // it, and an idle program costs nothing).
  static constexpr std::int64_t grace_ns = 300'000'000;
  // The device is tried again only for a tone after at least this much quiet.
  static constexpr std::int64_t retry_pause_ns = 1'000'000'000;

 private:
  void run();
  bool wait_for_tone();
  void prepare_output();
  void use_silent_timer(int rate_hz);
  bool step_stream(std::int64_t& idle_since_ns);
  bool heard_check(std::size_t queued);
  void device_failed(const std::string& reason);
  std::size_t hold_guard_frames() const;
  // silence_tones: stops writing and drops what the device holds.
  void cut_off();
  void note_start(std::size_t queued_before, std::size_t written);
  void wait_for_room(std::int64_t expected_ns);
  // Throws PcmFailure when a running device has stopped moving.
  void check_progress(const PcmOutput::Levels& levels);

  ToneControl& control_;
  WakeSignal& wake_;
  OpenDevice open_device_;
  std::unique_ptr<PcmOutput> output_;
  std::unique_ptr<ToneEngine> engine_;
  std::vector<float> block_;
  std::vector<pollfd> poll_fds_;
  bool silent_timer_ = false;
  std::int64_t quiet_since_ns_ = 0;  // when the last sound was heard or cut off
  PcmOutput::Levels last_levels_;
  std::int64_t last_progress_ns_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex stats_mutex_;
  PlayerStats stats_;
  std::string notice_;
  std::thread thread_;
};

}  // namespace zolt
