#pragma once
// The real player (TonePlayer, stepped without its thread) and the real queue
// (ToneControl) on virtual time, against model devices (VirtualSoundDevice) opened by a
// model opener. The program's side is the test's own calls (play_tone, silence_tones,
// pause); a play_tone that has to wait lets the player step meanwhile, as the two
// threads would. The player's waits and the device's calls take no real time.
//
// Single-threaded and deterministic: the same script gives the same sound every time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sound/player/tone_player.h"
#include "sound/timeline/tone_control.h"
#include "support/virtual_sound_device.h"

namespace zolt::testing {

struct SessionOptions {
  SoundHabit habit;
  PlayerTimes times{};
  // The first opening of the device takes this long from the start; a later one (after
  // the device was left) this long from its attempt.
  std::int64_t open_ns = 0;
  std::int64_t reopen_ns = 5'000'000;
  // Every late_every-th wake-up of the player comes late by late_min_ns to late_max_ns
  // (0: never), the amounts drawn from a fixed seed.
  int late_every = 0;
  std::int64_t late_min_ns = 20'000'000;
  std::int64_t late_max_ns = 50'000'000;
  // Or, when set, how late the player wakes at its timed wake-up number `wake` (from 1)
  // at virtual time `at_ns`.
  std::function<std::int64_t(std::uint64_t wake, std::int64_t at_ns)> lateness = {};
  // What rendering and writing take of the player's time (on a real machine M has moved
  // on a little by the look that follows a write).
  std::int64_t write_ns = 0;
  // A caller that play_tone's wait released queues its tone this long after the release
  // (a host that wakes it late); the player runs meanwhile.
  std::int64_t caller_late_ns = 0;
  // The player thread's scheduling: asking until real_time_known_ns, then this.
  RealTimeGrant real_time = RealTimeGrant::direct;
  std::int64_t real_time_known_ns = 0;
};

// One play_tone call as the program made it.
struct ToneCall {
  std::int16_t frequency = 0;
  float ticks = 0;
  std::int64_t called_ns = 0;
  std::int64_t returned_ns = 0;
  double m_called = 0;      // M when it was called
  double m_returned = 0;    // M when it returned
  bool queued = false;      // a tone was queued
  PlannedTone planned;      // where it lies on M (its end cut by a later silence_tones)
  bool taken_back = false;  // silence_tones took it back before it began
  bool m_held = false;      // M stood still when it returned (the device opening)
};

class PlayerRig : private ToneControl::Clock, private PlayerHost, private DeviceSource {
 public:
  explicit PlayerRig(SessionOptions options);
  ~PlayerRig() override;

  // The program's side.
  void play_tone(std::int16_t frequency, float ticks);
  void silence_tones();
  void beep();
  // The program busy elsewhere (a status line, a run's pause) this long.
  void pause(double seconds);

  double now_seconds() const { return static_cast<double>(now_) * 1e-9; }
  const std::vector<ToneCall>& calls() const { return calls_; }
  const Listener& listener() const { return listener_; }
  PlayerStats stats() const { return player_->stats(); }
  SoundHistory history() const { return player_->history(); }
  // The device in use, or null.
  VirtualSoundDevice* device() { return device_; }

  // What the player did, beside its stats.
  struct Record {
    std::uint64_t level_reads = 0;  // calls to the device: its levels read, and writes
    std::uint64_t writes = 0;
    std::uint64_t late_wakes = 0;
    std::uint64_t opens_tried = 0;
    std::vector<double> opened_m;  // M at each device opened
    double most_correction = 0;    // the largest correction in size
    // The most a paced device held at a write beyond the lead in use (the stream's
    // lead-in and the device's start-up) and the write-ahead, in frames.
    double most_beyond_lead_frames = -1e9;
    // The lead-in of the stream in use from M = m on (a new stream's, or one taken in a
    // silence), each change as the step after it saw it.
    struct LeadChange {
      double m = 0;
      std::int64_t lead_in_ns = 0;
    };
    std::vector<LeadChange> lead_changes;
  };
  const Record& record() const { return record_; }

 private:
  class Output;
  // ToneControl::Clock and PlayerHost.
  std::int64_t now_ns() override { return now_; }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  std::int64_t deadline_ns) override;
  void notify_all(std::condition_variable& changed) override;
  void wait_until(std::optional<std::int64_t> deadline_ns) override;
  void notify() override;
  void ask_for_real_time() override {}
  RealTimeGrant real_time() const override;
  // DeviceSource.
  void start() override;
  bool busy() const override;
  std::unique_ptr<PcmOutput> take(std::string* failure) override;
  void close(std::unique_ptr<PcmOutput> device) override { device.reset(); }

  // The time of the player's next step, if it has one.
  std::optional<std::int64_t> next_step() const;
  // Runs the player's steps due by `t`, leaving the time at the last of them.
  void run_player_until(std::int64_t t);
  void player_step();
  void sleep_player(std::optional<std::int64_t> deadline_ns);

  std::int64_t now_ = 0;
  SessionOptions options_;
  Listener listener_;
  ToneControl control_;
  std::unique_ptr<TonePlayer> player_;
  // What a paced device held at the step's write beyond its stream's start-up and the
  // write-ahead, in frames: checked against the lead-in once the step is done.
  std::optional<double> held_at_write_;
  VirtualSoundDevice* device_ = nullptr;
  std::vector<ToneCall> calls_;
  Record record_;

  std::optional<std::int64_t> next_ns_;  // the player's next step
  bool waiting_ = false;                 // the player sleeps; a notice wakes it
  bool notified_ = false;                // a notice not yet used up
  std::int64_t same_time_steps_ = 0;
  std::int64_t last_step_ns_ = -1;
  std::uint64_t wakes_ = 0;
  std::mt19937 late_draws_{12345};
  std::optional<std::int64_t> opening_done_ns_;  // an opening under way ends then
  bool opening_told_ = false;                    // ...and has woken the player
  bool caller_notified_ = false;                 // ToneControl woke its waiting callers
};

}  // namespace zolt::testing
