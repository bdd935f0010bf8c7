#pragma once
// The tone queue shared by the program's thread and the player: the three operations of
// the tone device on the caller's side, and the lock under which the player follows the
// sound device with the model's time.
//
// The counts of the queue are those of the PC's timeline at the model's time M
// (ModelClock), laid out by ToneSchedule. Whoever looks advances them to M now: a caller
// that must wait (the wait rule of play_tone, beep) works out when in M its condition
// will hold and sleeps until the monotonic time when M gets there, so it is released at
// that exact instant, not at the player's next look. Every change happens under one lock.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "sound/timeline/model_clock.h"
#include "sound/timeline/tone_plan.h"
#include "sound/timeline/tone_schedule.h"
#include "sound/timeline/tone_timeline.h"

namespace zolt {

// What the player has to play the sound on: nothing (the tones are timed by the clock
// alone), a device still opening (a tone that starts a run holds M still until the
// device's first samples are written), or a device.
enum class SoundOutput { none, opening, ready };

// The timeline as one look of the player (or of the plan's follower) sees it, taken under
// the lock at one time.
struct ToneSnapshot {
  std::int64_t now_ns = 0;
  ModelClock clock{model_rate_hz, 0};  // M's clock as it stands
  double m = 0;                        // M at now_ns
  bool tone_active = false;            // the timeline's count
  std::uint64_t silence_count = 0;     // how often silence_tones ran
  double last_cut = 0;                 // M at the last silence_tones
  TonePlan plan;                       // a copy of the plan
  // While a caller that the wait released may still queue its tone at the release (M
  // has passed it): when that time ends.
  std::optional<std::int64_t> release_ends_ns;
  ToneTimeline counts;  // the handler's counts at M (tone_active above is theirs)
  // The follower's alone (ToneControl::follow): every change of the plan since its last
  // snapshot, oldest first, in place of the plan's copy.
  std::vector<PlanChange> plan_changes;
};

// What the player changes of the timeline after a look.
struct TimelineChange {
  std::optional<SoundOutput> output;
  // M, held for the device to open, runs from then (the stream's first write).
  std::optional<std::int64_t> run_from_ns;
  std::optional<double> correction;     // M's rate correction from now on
  std::optional<double> forget_before;  // the plan's tones ending by then are done with
  bool heard = false;                   // the sound of every ended tone has been heard
  bool wake_waiters = false;            // M's rate moved: waiters work their ends out again
};

// A caller that play_tone's wait releases queues its tone within this much of M after
// the release, however late the host wakes it (a loaded machine): until then the
// timeline stands at the release, where the PC's caller, back within microseconds,
// queues it, so that the tone joins the one sounding. A caller later than this gets the
// silence the PC's would.
inline constexpr std::int64_t released_caller_bound_ns = 20'000'000;

class ToneControl {
 public:
  // The time and the caller's waits: the monotonic clock and a condition variable, or a
  // virtual clock in tests.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ns() = 0;
    // Waits until notified through `changed` or until `deadline_ns` (-1: no deadline);
    // the lock is held on entry and on return.
    virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                            std::int64_t deadline_ns) = 0;
    // Wakes the callers waiting on `changed` (their conditions may hold now).
    virtual void notify_all(std::condition_variable& changed) { changed.notify_all(); }
  };

  // What a queued tone met, for tests that compare the sound with the model's timeline.
  struct Queued {
    double at = 0;            // M when the tone was queued
    double previous_end = 0;  // where the tone queued before it ends
    bool starts_run = false;  // the device was off: the tone starts at `at`
    std::int64_t at_ns = 0;   // the clock's time then (a released caller's: its release's)
    PlannedTone tone;         // the tone as the schedule laid it out
  };

  // `wake_player` is called (without the lock) when the player should look again;
  // `ring_bell` sends the bell; `clock` gives the time and the callers' waits.
  ToneControl(std::function<void()> wake_player, std::function<void()> ring_bell, Clock& clock);

  // The device's operations (see ToneDevice).
  void play_tone(std::int16_t frequency_hz, float duration_ticks);
  void beep();
  void silence_tones();

  // --- The player's side; each takes the lock. ---
  std::int64_t now_ns() { return clock_->now_ns(); }
  // The timeline at `now_ns` (its counts advanced to M then) into `into`, whose plan's
  // memory is used again.
  void snapshot(std::int64_t now_ns, ToneSnapshot& into);
  // Applies what the player changes, at `now_ns`.
  void apply(const TimelineChange& change, std::int64_t now_ns);

  // --- The plan's follower (a recording of the sitting), which keeps a plan of its own
  // that no player forgets; each takes the lock. ---
  // From now on the plan's changes are kept until the follower takes them (false: no
  // longer, and those kept are dropped). One follower at a time.
  void keep_plan_changes(bool keep);
  // The timeline at `now_ns` as snapshot() has it, but with the plan's changes kept since
  // the last follow() moved into `into.plan_changes` and no copy of the plan.
  void follow(std::int64_t now_ns, ToneSnapshot& into);

  // --- For tests and benchmarks. ---
  // Called under the lock each time a tone is queued (null: nothing).
  void set_queue_observer(std::function<void(const Queued&)> observer);
  // Called without the lock between the release of a caller that play_tone's wait held
  // and the queueing of its tone, with the clock's time of the release (null: nothing):
  // a test's stand-in for a host that wakes the caller late.
  void set_release_observer(std::function<void(std::int64_t released_ns)> observer);

 private:
  // Returns the time the caller was to be released when `counts_done` held it, or
  // nothing when it did not.
  std::optional<std::int64_t> wait_for(std::unique_lock<std::mutex>& lock,
                                       const std::function<bool(const ToneTimeline&)>& counts_done,
                                       const std::function<bool()>& also_done,
                                       bool releases_caller = false);
  // Where the schedule may advance to at M = `m`: no further than a pending release.
  double schedule_limit(double m);
  // M at `now_ns`, with the counts advanced to it; waiters whose counts changed are
  // released. Lock held.
  double advance(std::int64_t now_ns);
  // The snapshot's fields but the plan's (lock held).
  void look_at(std::int64_t now_ns, ToneSnapshot& into);
  // Keeps `change` for the follower, if there is one.
  void keep(const PlanChange& change);
  // Keeps for the follower a run the handler has ended since it was last kept.
  void keep_run_end();

  std::function<void()> wake_player_;
  std::function<void()> ring_bell_;
  Clock* clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ModelClock model_clock_;
  ToneSchedule schedule_{model_rate_hz};
  SoundOutput output_ = SoundOutput::opening;
  std::uint64_t silence_count_ = 0;
  double last_cut_ = 0;
  bool heard_ = true;
  std::function<void(const Queued&)> queue_observer_;
  std::function<void(std::int64_t)> release_observer_;
  // The M at which play_tone's wait releases its caller, from when the caller sleeps for
  // it until it queues (or comes later than released_caller_bound_ns).
  std::optional<double> release_at_;
  // The plan's changes the follower has not taken yet, while it follows.
  bool keeping_changes_ = false;
  std::vector<PlanChange> plan_changes_;
  std::uint64_t run_end_kept_ = 0;
};

}  // namespace zolt
