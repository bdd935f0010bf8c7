/*
 * Plays the part of the player thread around a PlayerCore, on virtual time and in one thread.
 * player_step makes one pass for the current state: finishing the opening, waiting for tones,
 * playing to a device, or timing tones by the clock without one. A pass leaves in next_ns_ when
 * the next is due, -1 for none, and run_player_until or wait_until moves now_ns_ there. While
 * playing, the core gets a look at control and device, carry_out performs its action, and
 * after_look reports back to the control. A device failure leads to timing by the clock until a
 * later opening succeeds.
 */
#include "support/player_session.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zolt::testing {
namespace {

// As the player thread has them. (Its wake-up of the waiters when the correction moves
// needs no copy here: a waiter looks again after every step of the player.)
constexpr std::int64_t reopened_late_start_ns = 10'000'000;
// For the core of the device from the first opening; one opened again from time_by_clock gets the
// shorter value above.
constexpr std::int64_t late_start_ns = 250'000'000;
// A player that takes this many steps without time passing spins.
constexpr std::int64_t spin_steps = 10'000;

}  // namespace

PlayerSession::PlayerSession(SessionOptions options)
    : options_(std::move(options)), control_([this] { notify_player(); }, [] {}, this) {
  if (options_.caller_late_ns > 0)
    control_.set_release_observer([this] {
      // The steps taken here lock the control's mutex, so the observer must be called with that
      // mutex free.
      const std::int64_t back = now_ns_ + options_.caller_late_ns;
      run_player_until(back);
      now_ns_ = std::max(now_ns_, back);
    });
  // The first step is due when the first opening ends. With open_ns 0 it is taken in this
  // constructor, otherwise by a later call that reaches that time.
  next_ns_ = options_.open_ns;
  run_player_until(0);
}

PlayerSession::~PlayerSession() = default;

void PlayerSession::notify_player() {
  // Only a player that is asleep and not late is woken at once. Otherwise the flag stays set
  // through the coming step and makes the next sleep_player return without sleeping.
  if (waiting_) {
    waiting_ = false;
    next_ns_ = now_ns_;
  } else {
    notified_ = true;
  }
}

// The player's sleep: a notice already given ends it at once. Some timed wake-ups come
// late, as a busy machine's would.
void PlayerSession::sleep_player(std::int64_t deadline_ns) {
  // Here -1 stands for no deadline, so the sign is tested before the deadline is compared with the
  // time.
  if (notified_ || (deadline_ns >= 0 && deadline_ns <= now_ns_)) {
    notified_ = false;
    next_ns_ = now_ns_;
    return;
  }
  // Nothing but notify_player() brings another step after this.
  if (deadline_ns < 0) {
    waiting_ = true;
    next_ns_ = -1;
    return;
  }
  std::int64_t late = 0;
  // Counts timed sleeps only, from 1; sleeps ended at once or without a deadline do not use up a
  // number.
  ++wakes_;
  if (options_.lateness) {
    late = options_.lateness(wakes_, deadline_ns);
    if (late > 0) ++record_.late_wakes;
  } else if (options_.late_every > 0 &&
             wakes_ % static_cast<std::uint64_t>(options_.late_every) == 0) {
    std::uniform_int_distribution<std::int64_t> draw(options_.late_min_ns, options_.late_max_ns);
    late = draw(late_draws_);
    ++record_.late_wakes;
  }
  waiting_ = late == 0;  // a late player does not wake for a notice either
  next_ns_ = deadline_ns + late;
}

void PlayerSession::run_player_until(std::int64_t t) {
  while (next_ns_ >= 0 && next_ns_ <= t) {
    // A step may be overdue because a caller has moved the time on; it then runs now, and time
    // does not go back.
    now_ns_ = std::max(now_ns_, next_ns_);
    player_step();
  }
}

void PlayerSession::player_step() {
  if (now_ns_ == last_step_ns_) {
    // Counts steps in an unbroken run at one time. A write moves the time only if write_ns is
    // above 0, so with 0 a run of writes counts too.
    if (++same_time_steps_ > spin_steps) throw std::logic_error("the player spins");
  } else {
    last_step_ns_ = now_ns_;
    same_time_steps_ = 0;
  }
  waiting_ = false;
  // The pass below has to set this again, through sleep_player or directly, or the player would
  // not be stepped any more.
  next_ns_ = -1;
  switch (state_) {
    case State::opening:
      finish_opening();
      return;
    case State::waiting_for_tones:
      wait_for_tones();
      return;
    case State::playing:
      play();
      return;
    case State::by_clock:
      time_by_clock();
      return;
  }
}

void PlayerSession::finish_opening() {
  // If the device cannot be taken, the stream is not reported ready. The player still waits for
  // tones, and the first one planned sends it to time_by_clock.
  if (take_device(late_start_ns)) {
    std::lock_guard lock(control_.mutex());
    control_.set_stream(ToneControl::Stream::ready);
  }
  state_ = State::waiting_for_tones;
  wait_for_tones();
}

void PlayerSession::wait_for_tones() {
  {
    // The mutex is freed at the end of this block, before play() or time_by_clock() lock it
    // themselves; locking it twice in one thread would deadlock.
    std::lock_guard lock(control_.mutex());
    if (control_.schedule().plan().empty()) {
      // With nothing planned and no tone active, nothing is left to be heard, so this is reported
      // before a sleep that only a notice ends.
      if (!control_.schedule().timeline().tone_active()) control_.set_heard(true);
      sleep_player(-1);
      return;
    }
  }
  if (device_) {
    state_ = State::playing;
    play();
  } else {
    state_ = State::by_clock;
    time_by_clock();
  }
}

bool PlayerSession::take_device(std::int64_t late_start) {
  const SoundHabit& habit = options_.habit;
  const bool dead = habit.dies_at_ns >= 0 && now_ns_ >= habit.dies_at_ns;
  const bool stalled = habit.stall_at_ns >= 0 && now_ns_ >= habit.stall_at_ns &&
                       now_ns_ < habit.stall_at_ns + habit.stall_ns;
  // Failing here leaves device_ and core_ as they were.
  if (dead || stalled) return false;
  SoundHabit fresh = habit;
  // A device opened after a stall meets a server that has caught up.
  if (record_.opens > 0 && habit.stall_at_ns >= 0 && now_ns_ >= habit.stall_at_ns)
    fresh.stall_at_ns = -1;
  device_ = std::make_unique<VirtualSoundDevice>(
      fresh, [this] { return now_ns_; }, listener_);
  ++record_.opens;
  const DeviceSetup setup{.rate_hz = device_->rate_hz(),
                          .period_frames = device_->period_frames(),
                          .buffer_frames = device_->buffer_frames(),
                          .unpaced = device_->unpaced()};
  // Each device gets a new core, built from that device's own figures, so the core's counts start
  // again with it.
  core_ = std::make_unique<PlayerCore>(setup, options_.times, late_start);
  // Room for one full device buffer; a write's frames must not exceed this.
  block_.resize(device_->buffer_frames());
  return true;
}

PlayerLook PlayerSession::take_look(std::int64_t now, const PcmOutput::Levels& levels) {
  // Reads the control's state and the device, so the caller must hold the control's mutex and
  // device_ must be set.
  return {.now_ns = now,
          .clock = control_.model_clock(),
          .tone_active = control_.schedule().timeline().tone_active(),
          .silence_count = control_.silence_count(),
          .last_cut = control_.last_cut(),
          .levels = levels,
          .underruns = device_->underruns()};
}

// One pass of the player thread's loop over a device.
void PlayerSession::play() {
  try {
    // After a write, the next pass takes its levels from after_writing instead of asking the
    // device. A run of writes thus goes on from computed levels, and the device is read again once
    // a pass has written nothing.
    const bool measured = !written_levels_;
    if (measured) ++record_.level_reads;
    const PcmOutput::Levels levels = measured ? device_->levels() : *written_levels_;
    written_levels_.reset();
    PlayerLook look;
    {
      std::lock_guard lock(control_.mutex());
      control_.advance(now_ns_);
      look = take_look(now_ns_, levels);
      look.measured = measured;
      // Fetched under the lock, since the core uses plan_ for its look and for rendering after the
      // lock is released.
      plan_.tones = control_.schedule().plan().tones;
      // Records when the player noticed a silence, not when it was asked for; several between two
      // looks give one entry.
      if (look.silence_count != silence_seen_) record_.silenced_ns.push_back(now_ns_);
      silence_seen_ = look.silence_count;
    }
    ++record_.looks;
    const PlayerAction action = core_->look(look, plan_);
    const std::size_t written = carry_out(action);
    if (written > 0 && device_) written_levels_ = after_writing(levels, written);
  } catch (const PcmFailure& failure) {
    // A failure thrown by the device anywhere in the pass ends here, with the locks already
    // released by their guards.
    leave_device(failure.what());
  }
}

std::size_t PlayerSession::carry_out(const PlayerAction& action) {
  std::int64_t wrote_at = -1;
  std::size_t written = 0;
  switch (action.device) {
    case PlayerAction::Device::leave:
      leave_device(action.leave_reason);
      // Returns without after_look or after_carry_out, because both use core_, which leave_device
      // has destroyed.
      return 0;
    case PlayerAction::Device::stop:
      device_->drop();
      ++record_.stops;
      core_->stopped();
      break;
    case PlayerAction::Device::drop: {
      device_->drop();
      ++record_.drops;
      // Dropping the queued sound makes the earlier look stale, so the core gets a new one with
      // empty levels and the current plan. The guard ends with this case's braces, before
      // after_look locks the same mutex.
      std::lock_guard lock(control_.mutex());
      control_.advance(now_ns_);
      const PlayerLook after = take_look(now_ns_, {});
      plan_.tones = control_.schedule().plan().tones;
      core_->dropped(after, plan_);
      break;
    }
    case PlayerAction::Device::keep:
      if (action.write_frames > 0) {
        const std::size_t frames = core_->render(block_.data(), action.write_frames, plan_);
        // Taken before write_ns is added, so the core, and the clock when a stream begins, get the
        // time the write started.
        wrote_at = now_ns_;
        device_->write(block_.data(), frames);
        ++record_.writes;
        now_ns_ += options_.write_ns;
        core_->written(frames, wrote_at);
        written = frames;
        record_.most_held_frames = std::max(record_.most_held_frames, device_->most_held_frames());
      }
      break;
  }
  // Passes a time only for a write that begins a stream; with -1 a held clock stays held.
  after_look(action, action.begins_stream ? wrote_at : -1);
  after_carry_out(action);
  return written;
}

// The rest of the thread's loop after a look: back to waiting for tones when the stream
// has ended with nothing planned, else a sleep (none after a write).
void PlayerSession::after_carry_out(const PlayerAction& action) {
  state_ = State::playing;
  if (!core_->running()) {
    std::lock_guard lock(control_.mutex());
    if (control_.schedule().plan().empty()) {
      state_ = State::waiting_for_tones;
      // The next pass, at this same time, is wait_for_tones, which goes to sleep if the plan is
      // still empty.
      next_ns_ = now_ns_;
      return;
    }
  }
  // A write, a stop or a drop has changed what the next look will see, so the player looks again
  // at once.
  if (action.write_frames == 0 && action.device == PlayerAction::Device::keep)
    sleep_player(action.wake_at_ns);
  else
    next_ns_ = now_ns_;
}

void PlayerSession::after_look(const PlayerAction& action, std::int64_t wrote_at_ns) {
  std::lock_guard lock(control_.mutex());
  ModelClock& clock = control_.model_clock();
  bool wake_waiters = false;
  // M stands still until a stream's first write. The clock is started before the correction is
  // set, and the waiters are notified last, when all of this is in place.
  if (clock.held() && wrote_at_ns >= 0) {
    clock.run_from(wrote_at_ns);
    wake_waiters = true;
  }
  if (action.correction != clock.correction()) clock.set_correction(action.correction, now_ns_);
  record_.most_correction = std::max(record_.most_correction, std::abs(action.correction));
  control_.schedule().forget_before(action.forget_before);
  if (action.heard) control_.set_heard(true);
  if (wake_waiters) control_.notify_waiters();
  const PlayerCounts& counts = core_->counts();
  // The counts belong to one core, so the record keeps the highest of any device, not a sum over
  // devices.
  record_.lost_sound = std::max(record_.lost_sound, counts.lost_sound);
  record_.starts = std::max(record_.starts, counts.starts);
  if (device_) record_.underruns = std::max(record_.underruns, device_->underruns());
}

void PlayerSession::leave_device(const std::string& reason) {
  record_.left.push_back(reason);
  // Levels worked out for this device must not be used for the next one's first look.
  written_levels_.reset();
  // The counts are saved before core_ is destroyed.
  if (core_) {
    record_.lost_sound = std::max(record_.lost_sound, core_->counts().lost_sound);
    record_.starts = std::max(record_.starts, core_->counts().starts);
  }
  device_.reset();
  core_.reset();
  // Leaving counts as a try, so the first reopening comes at least retry_ns from now.
  last_try_ns_ = now_ns_;
  state_ = State::by_clock;
  entered_clock_ = false;
  next_ns_ = now_ns_;
}

// Without a device: the counts run on the clock, each tone timed by one sleep to its end;
// the device is tried again when a tone starts, at most once every retry_ns.
void PlayerSession::time_by_clock() {
  // Done once after each loss of a device. No stream is left to correct for or to wait on, so the
  // correction goes to 0 and the waiters are told to look again.
  if (!entered_clock_) {
    entered_clock_ = true;
    started_seen_ = 0;
    std::lock_guard lock(control_.mutex());
    control_.set_stream(ToneControl::Stream::none);
    control_.model_clock().set_correction(0, now_ns_);
    control_.set_heard(true);
    control_.notify_waiters();
  }
  std::int64_t deadline = -1;
  bool tone_started = false;
  {
    std::lock_guard lock(control_.mutex());
    ToneSchedule& schedule = control_.schedule();
    const double m = control_.advance(now_ns_);
    // Tones that are over leave the plan first, so the front one below is the next to end.
    schedule.forget_before(m);
    control_.set_heard(true);
    for (const PlannedTone& tone : schedule.plan().tones) {
      // started_seen_ makes a tone count as started only in the first pass that finds it begun.
      if (tone.start > m || tone.serial <= started_seen_) continue;
      tone_started = true;
      started_seen_ = tone.serial;
    }
    if (!schedule.plan().empty())
      deadline = control_.model_clock().time_of(schedule.plan().tones.front().end, now_ns_);
  }
  const bool opening = opening_done_ns_ >= 0;
  // With retry_ns 1 s and the last try at 3 s, a tone starting at 3.4 s opens nothing, while one
  // starting at 4 s does.
  if (tone_started && !opening && now_ns_ - last_try_ns_ >= options_.times.retry_ns) {
    last_try_ns_ = now_ns_;
    opening_done_ns_ = now_ns_ + options_.reopen_ns;
  }
  if (opening_done_ns_ >= 0 && opening_done_ns_ <= now_ns_) {
    opening_done_ns_ = -1;
    // If this fails, the tones stay on the clock, and a later tone's start may try again.
    if (take_device(reopened_late_start_ns)) {
      {
        std::lock_guard lock(control_.mutex());
        control_.set_stream(ToneControl::Stream::ready);
      }
      state_ = State::playing;
      next_ns_ = now_ns_;
      return;
    }
  }
  // Wakes at whichever comes first: with a tone ending at 40 ms and the opening at 25 ms, at 25
  // ms. With neither, the sleep lasts until a notice.
  if (opening_done_ns_ >= 0)
    deadline = deadline < 0 ? opening_done_ns_ : std::min(deadline, opening_done_ns_);
  sleep_player(deadline);
}

void PlayerSession::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                               std::int64_t deadline_ns) {
  // player_step locks the control's mutex itself, so the waiter's lock must be free while it runs.
  lock.unlock();
  // The player runs meanwhile; a wait returns after each of its steps (the waiter looks
  // again, as after a notice) or at its deadline.
  if (next_ns_ >= 0 && (deadline_ns < 0 || next_ns_ <= deadline_ns)) {
    now_ns_ = std::max(now_ns_, next_ns_);
    player_step();
  } else if (deadline_ns >= 0) {
    now_ns_ = std::max(now_ns_, deadline_ns);
  } else {
    // Locked again before the throw, so the caller gets its lock back as on a normal return.
    lock.lock();
    throw std::logic_error("a wait that nothing can end");
  }
  lock.lock();
}

void PlayerSession::play_tone(std::int16_t frequency, float ticks) {
  run_player_until(now_ns_);
  ToneCall call;
  call.frequency = frequency;
  call.ticks = ticks;
  call.called_ns = now_ns_;
  std::uint64_t serial_before = 0;
  {
    std::lock_guard lock(control_.mutex());
    serial_before = control_.schedule().next_serial();
    call.m_called = control_.model_clock().at(now_ns_);
  }
  // Called without the mutex held, since a wait inside it steps the player, which locks it. Time
  // may have moved on when it returns.
  control_.play_tone(frequency, ticks);
  call.returned_ns = now_ns_;
  {
    std::lock_guard lock(control_.mutex());
    const ToneSchedule& schedule = control_.schedule();
    call.m_returned = control_.model_clock().at(now_ns_);
    call.m_held = control_.model_clock().held();
    // The next serial changes only if a tone was queued, and that tone is then the last of the
    // plan.
    call.queued = schedule.next_serial() != serial_before;
    if (call.queued) call.planned = schedule.plan().tones.back();
  }
  calls_.push_back(call);
  run_player_until(now_ns_);
}

void PlayerSession::silence_tones() {
  run_player_until(now_ns_);
  control_.silence_tones();
  double m = 0;
  {
    std::lock_guard lock(control_.mutex());
    m = control_.model_clock().at(now_ns_);
  }
  // As the schedule cuts its plan: tones not begun by M are taken back, the one sounding
  // ends at M.
  for (ToneCall& call : calls_) {
    if (!call.queued || call.taken_back) continue;
    // At M = 60, a tone from 50 to 100 is cut to end at 60 and one starting at 60 is taken back;
    // one that ended earlier keeps its end.
    if (call.planned.start >= m)
      call.taken_back = true;
    else
      call.planned.end = std::min(call.planned.end, m);
  }
  run_player_until(now_ns_);
}

void PlayerSession::pause(double seconds) {
  const std::int64_t target = now_ns_ + std::llround(seconds * 1e9);
  run_player_until(target);
  // Covers the stretch after the player's last step; 0.25 s of pause is 250,000,000 ns in all.
  now_ns_ = std::max(now_ns_, target);
}

}  // namespace zolt::testing
