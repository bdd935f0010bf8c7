#pragma once
// The tone device's player run on virtual time against a VirtualSoundDevice: the real
// queue (ToneControl) and core (PlayerCore), driven in the order the player thread
// (TonePlayer) drives them, with the thread's sleeps and the device's blocking calls
// replaced by moves of virtual time. The program's side is the test's own calls
// (play_tone, silence_tones, pause); a play_tone that has to wait lets the player run
// meanwhile, as the two threads would.
//
// Single-threaded and deterministic: the same script gives the same sound every time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sound/player/player_core.h"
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

class PlayerSession : private ToneControl::Clock {
 public:
  explicit PlayerSession(SessionOptions options);
  ~PlayerSession() override;

  // The program's side.
  void play_tone(std::int16_t frequency, float ticks);
  void silence_tones();
  // The program busy elsewhere (a status line, a run's pause) this long.
  void pause(double seconds);

  std::int64_t now_ns() override { return now_ns_; }
  double now_seconds() const { return static_cast<double>(now_ns_) * 1e-9; }
  const std::vector<ToneCall>& calls() const { return calls_; }
  const Listener& listener() const { return listener_; }
  ToneControl& control() { return control_; }

  // What the player saw and did.
  struct Record {
    std::uint64_t looks = 0;
    std::uint64_t level_reads = 0;  // calls to the device: its levels read, and writes
    std::uint64_t writes = 0;
    std::uint64_t late_wakes = 0;
    std::uint64_t drops = 0;       // the core's drops
    std::uint64_t stops = 0;       // streams stopped for quiet
    std::uint64_t underruns = 0;   // reported by the devices
    std::uint64_t lost_sound = 0;  // the cores' count
    std::uint64_t starts = 0;      // streams the cores began
    std::uint64_t opens = 0;
    std::int64_t most_held_frames = 0;  // the most a device held at a write
    std::vector<std::string> left;      // why devices were left
    double most_correction = 0;         // the largest correction in size
    std::vector<std::int64_t> silenced_ns;
  };
  const Record& record() const { return record_; }
  // The core in use, or null without a device.
  const PlayerCore* core() const { return core_.get(); }
  VirtualSoundDevice* device() { return device_.get(); }

 private:
  enum class State { opening, waiting_for_tones, playing, by_clock };

  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  std::int64_t deadline_ns) override;
  void notify_player();
  // Runs the player's steps due by `t`, leaving the time at the last of them.
  void run_player_until(std::int64_t t);
  void player_step();
  void sleep_player(std::int64_t deadline_ns);
  void finish_opening();
  void wait_for_tones();
  void play();
  std::size_t carry_out(const PlayerAction& action);  // the frames written
  void after_look(const PlayerAction& action, std::int64_t wrote_at_ns);
  void after_carry_out(const PlayerAction& action);
  void leave_device(const std::string& reason);
  void time_by_clock();
  bool take_device(std::int64_t late_start_ns);
  PlayerLook take_look(std::int64_t now, const PcmOutput::Levels& levels);

  std::int64_t now_ns_ = 0;
  SessionOptions options_;
  Listener listener_;
  ToneControl control_;
  std::unique_ptr<VirtualSoundDevice> device_;
  std::unique_ptr<PlayerCore> core_;
  TonePlan plan_;
  std::optional<PcmOutput::Levels> written_levels_;  // after a write: the next look's
  std::vector<float> block_;
  std::vector<ToneCall> calls_;
  Record record_;

  State state_ = State::opening;
  std::int64_t next_ns_ = 0;  // the player's next step (-1: when notified)
  bool waiting_ = false;      // the player sleeps; a notice wakes it
  bool notified_ = false;     // a notice not yet used up
  std::int64_t same_time_steps_ = 0;
  std::int64_t last_step_ns_ = -1;
  std::uint64_t wakes_ = 0;
  std::mt19937 late_draws_{12345};
  // Without a device.
  bool entered_clock_ = false;
  std::uint64_t started_seen_ = 0;
  std::int64_t last_try_ns_ = 0;
  std::int64_t opening_done_ns_ = -1;  // a later opening under way ends then
  std::uint64_t silence_seen_ = 0;
};

}  // namespace zolt::testing
