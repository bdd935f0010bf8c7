#pragma once
// The PC's tone timeline laid out on the model's samples. A run of the device begins at
// a whole sample; its fast period k begins at the exact position
// origin + k * 2048 * rate / 1193182, where the fast-period handler (ToneTimeline) runs.
// The handler's counts are those of every fast period at or before the model's time M,
// so they are a function of M alone, whoever advances it.
//
// Beside the counts it keeps the plan of the sound: every tone queued, with where it
// begins and ends, so that the sound can be made ahead of M as far as it is known.
//
// Not synchronised: ToneControl guards it with its lock.

#include <cstdint>
#include <functional>
#include <optional>

#include "sound/timeline/tone_plan.h"
#include "sound/timeline/tone_timeline.h"

namespace zolt {

class ToneSchedule {
 public:
  explicit ToneSchedule(int rate_hz) : rate_hz_(rate_hz) {}

  // Runs the handler for every fast period that M = `m` has passed (see
  // tick_reached_at). Returns true when a count changed.
  bool advance_to(double m);
  // Queues `entry` at model time `m` (advanced to first). While the device is on, the
  // tone follows the last one without a gap; when it is off, a run begins at the sample
  // of `m`, and its fast period 0 takes the tone from the queue at once (the PC's
  // handler takes it within a fast period), so a second caller waits for it.
  // Returns true when a run began.
  bool append(ToneEntry entry, double m);
  // silence_tones at model time `m`: the device off; the tone sounding at `m` ends there
  // and the tones not begun by then are taken back. What sounded before `m` stays in the
  // plan, for the player to make as it was.
  void cut_at(double m);

  const ToneTimeline& timeline() const { return timeline_; }
  // The M at which the condition `done` on the counts first holds, if no tone is queued
  // meanwhile, or nothing when it never will.
  std::optional<double> position_when(const std::function<bool(const ToneTimeline&)>& done) const;

  // The plan, oldest first; tones that the sound has passed are dropped by forget_before.
  const TonePlan& plan() const { return plan_; }
  // Drops the planned tones that end at or before `position`: whatever follows them is
  // known by then (the next tone, or the device off).
  void forget_before(double position);
  // The end of the last tone queued, or 0 when none ever was.
  double last_end() const { return last_end_; }
  std::uint64_t next_serial() const { return next_serial_; }
  // The serial of the last tone at whose end the device went off by itself (the handler
  // switched it off), or 0 when none has yet.
  std::uint64_t last_run_end() const { return last_run_end_; }

 private:
  // Where fast period k of the run begins, and the M at which the handler runs for it.
  double tick_position(std::int64_t k) const;
  double tick_reached_at(std::int64_t k) const;

  int rate_hz_;
  ToneTimeline timeline_;
  std::int64_t origin_ = 0;     // the run's first sample
  std::int64_t next_tick_ = 0;  // the first fast period not yet run
  std::int64_t end_tick_ = 0;   // the fast period where the last queued tone ends
  TonePlan plan_;
  std::uint64_t next_serial_ = 1;
  double last_end_ = 0;
  std::uint64_t last_run_end_ = 0;
};

}  // namespace zolt
