#include "sound/player/tone_player.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "sound/render/blep_table.h"

namespace zolt {
namespace {

// A model that changes its rate by more than this wakes the waiting callers, whose
// deadlines were worked out at the old rate.
constexpr double waiter_rate_step = 10e-6;
// On a device opened again mid-run, a tone that began this long ago in M still starts
// the stream; on the device in use, one that began while a stream was being drained.
constexpr std::int64_t reopened_late_start_ns = 10'000'000;
constexpr std::int64_t late_start_ns = 250'000'000;

}  // namespace

TonePlayer::TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
                       PlayerTimes times)
    : control_(control),
      wake_(wake),
      opener_(std::move(open_device), [&wake] { wake.notify(); }),
      times_(times) {
  {
    std::lock_guard lock(control_.mutex());
    silence_seen_ = control_.silence_count();
  }
  thread_ = std::thread([this] {
    // Named so that a look at the process's threads tells the player apart.
    pthread_setname_np(pthread_self(), "zolt-sound");
    run();
    std::shared_ptr<void> owner;
    {
      std::lock_guard lock(finished_mutex_);
      finished_ = true;
      owner = std::move(owner_);
      finished_changed_.notify_all();
    }
    // A player left behind goes with its owner here; nothing of it is touched after.
  });
}

TonePlayer::~TonePlayer() {
  stop();
}

bool TonePlayer::stop() {
  if (!thread_.joinable()) return !left_behind_;
  stopping_ = true;
  wake_.notify();
  std::unique_lock lock(finished_mutex_);
  const bool ended = finished_changed_.wait_for(lock, std::chrono::nanoseconds(stop_wait_ns),
                                                [this] { return finished_; });
  lock.unlock();
  if (!ended) {
    thread_.detach();
    left_behind_ = true;
    return false;
  }
  thread_.join();
  return true;
}

bool TonePlayer::leave_with(std::shared_ptr<void> owner) {
  std::lock_guard lock(finished_mutex_);
  if (finished_) return false;
  owner_ = std::move(owner);
  return true;
}

PlayerStats TonePlayer::stats() const {
  std::lock_guard lock(stats_mutex_);
  PlayerStats stats = stats_;
  stats.real_time = real_time_.granted();
  return stats;
}

void TonePlayer::note(const std::function<void(PlayerStats&)>& change) {
  std::lock_guard lock(stats_mutex_);
  change(stats_);
}

void TonePlayer::run() {
  opener_.start();
  // The band-limiting table (about 0.1 s of computing) is made while the program starts.
  BlepTable::for_rate(model_rate_hz);
  // Asked for after the table, whose computing is no real-time thread's budget.
  real_time_.start(gettid());
  while (wait_for_tones()) {
    if (!tried_first_open_) open_first_device();
    if (output_)
      play();
    else
      time_by_clock();
  }
  finish();
}

// The drop and the close run here, off the program's thread, which waits for them
// stop_wait_ns at most.
void TonePlayer::finish() {
  if (!output_) return;
  try {
    output_->drop();
  } catch (const PcmFailure&) {
    // Ending anyway: what the device still held is of no more use.
  }
  output_.reset();
}

bool TonePlayer::wait_for_tones() {
  for (;;) {
    if (stopping_) return false;
    // A first opening that ends before any tone is taken at once.
    if (!tried_first_open_ && !opener_.busy()) open_first_device();
    {
      std::lock_guard lock(control_.mutex());
      if (!control_.schedule().plan().empty()) return true;
      if (!control_.schedule().timeline().tone_active()) control_.set_heard(true);
    }
    wake_.wait_until(-1);
  }
}

// The first tone waits for the device to open, M standing still, first_open_ns at most.
void TonePlayer::open_first_device() {
  tried_first_open_ = true;
  last_try_ns_ = monotonic_ns();
  take_device(last_try_ns_ + times_.first_open_ns, late_start_ns);
  std::lock_guard lock(control_.mutex());
  if (output_) {
    control_.set_stream(ToneControl::Stream::ready);
    return;
  }
  control_.set_stream(ToneControl::Stream::none);
  if (control_.model_clock().held()) {
    control_.model_clock().run_from(monotonic_ns());
    control_.notify_waiters();
  }
}

bool TonePlayer::take_device(std::int64_t deadline_ns, std::int64_t late_start) {
  std::string failure;
  std::unique_ptr<PcmOutput> device = opener_.take(deadline_ns, &failure);
  if (!failure.empty()) {
    std::lock_guard lock(stats_mutex_);
    if (history_.open_failure.empty()) history_.open_failure = failure;
  }
  if (!device) return false;
  // The program is ending: a device opened now is of no more use.
  if (stopping_) {
    close_in_background(std::move(device));
    return false;
  }
  output_ = std::move(device);
  if (left_at_ns_ >= 0) {
    // The sound comes back at the next tone that starts.
    lost_before_ns_ += monotonic_ns() - left_at_ns_;
    left_at_ns_ = -1;
  }
  const DeviceSetup setup{.rate_hz = output_->rate_hz(),
                          .period_frames = output_->period_frames(),
                          .buffer_frames = output_->buffer_frames(),
                          .unpaced = output_->unpaced()};
  core_ = std::make_unique<PlayerCore>(setup, times_, late_start);
  block_.resize(output_->buffer_frames());
  {
    std::lock_guard lock(stats_mutex_);
    history_.ever_opened = true;
    history_.left_reason.clear();
    history_.lost_ns = lost_before_ns_;
    ++stats_.opens;
    stats_.rate_hz = setup.rate_hz;
    stats_.period_frames = setup.period_frames;
    stats_.buffer_frames = setup.buffer_frames;
    stats_.paced = setup.unpaced;
  }
  return true;
}

// No device: the counts run on the clock, each tone timed by one sleep to its end.
void TonePlayer::time_by_clock() {
  {
    std::lock_guard lock(control_.mutex());
    control_.set_stream(ToneControl::Stream::none);
    control_.model_clock().set_correction(0, monotonic_ns());
    control_.set_heard(true);
    control_.notify_waiters();
  }
  note([](PlayerStats& s) { s.sound_card = false; });
  std::uint64_t started_seen = 0;
  for (;;) {
    if (stopping_) return;
    const std::int64_t now = monotonic_ns();
    std::int64_t deadline = -1;
    bool tone_started = false;
    note([](PlayerStats& s) { ++s.clock_looks; });
    {
      std::lock_guard lock(control_.mutex());
      ToneSchedule& schedule = control_.schedule();
      const double m = control_.advance(now);
      schedule.forget_before(m);
      control_.set_heard(true);
      // The device is tried again when a tone starts, joined or not.
      for (const PlannedTone& tone : schedule.plan().tones) {
        if (tone.start > m || tone.serial <= started_seen) continue;
        tone_started = true;
        started_seen = tone.serial;
      }
      if (!schedule.plan().empty())
        deadline = control_.model_clock().time_of(schedule.plan().tones.front().end, now);
      else if (!opener_.busy())
        return;
    }
    if (tone_started && !opener_.busy() && now - last_try_ns_ >= times_.retry_ns) {
      last_try_ns_ = now;
      opener_.start();
    }
    if (take_device(-1, reopened_late_start_ns)) {
      std::lock_guard lock(control_.mutex());
      control_.set_stream(ToneControl::Stream::ready);
      return;
    }
    // Woken by a tone queued, by silence, or by the opener when a device is ready.
    wake_.wait_until(deadline);
  }
}

void TonePlayer::leave_device(const std::string& reason) {
  const std::int64_t now = monotonic_ns();
  left_at_ns_ = now;
  if (core_) {
    const PlayerCounts& counts = core_->counts();
    lost_before_ns_ += counts.lost_ns;
    lost_sound_before_ += counts.lost_sound;
    late_joins_before_ += counts.late_joins;
    if (counts.lost_since_ns >= 0) left_at_ns_ = counts.lost_since_ns;
  }
  close_in_background(std::move(output_));
  core_.reset();
  {
    std::lock_guard lock(stats_mutex_);
    history_.left_reason = reason;
    if (history_.lost_reason.empty()) history_.lost_reason = reason;
    history_.lost_ns = lost_before_ns_;
  }
  last_try_ns_ = now;
}

PlayerLook TonePlayer::take_look(std::int64_t now_ns, const PcmOutput::Levels& levels) {
  PlayerLook look{.now_ns = now_ns,
                  .clock = control_.model_clock(),
                  .tone_active = control_.schedule().timeline().tone_active(),
                  .silence_count = control_.silence_count(),
                  .last_cut = control_.last_cut(),
                  .levels = levels,
                  .underruns = output_->underruns()};
  return look;
}

void TonePlayer::play() {
  try {
    // After a write the core looks again at once, at the levels the write left: a call
    // to the device costs far more than a look (a server's client library locks and wakes
    // its own thread).
    std::optional<PcmOutput::Levels> written_levels;
    for (;;) {
      if (stopping_) return;
      const bool measured = !written_levels;
      const PcmOutput::Levels levels = measured ? output_->levels() : *written_levels;
      written_levels.reset();
      PlayerLook look;
      bool silenced = false;
      {
        std::lock_guard lock(control_.mutex());
        const std::int64_t now = monotonic_ns();
        control_.advance(now);
        look = take_look(now, levels);
        look.measured = measured;
        plan_.tones = control_.schedule().plan().tones;
        silenced = look.silence_count != silence_seen_;
        silence_seen_ = look.silence_count;
      }
      if (silenced) note([&look](PlayerStats& s) { s.last_silenced_ns = look.now_ns; });
      const PlayerAction action = core_->look(look, plan_);
      const std::size_t written = carry_out(action);
      if (!output_) return;  // left
      if (silenced) note([](PlayerStats& s) { s.last_drop_ns = monotonic_ns(); });
      if (!core_->running()) {
        std::lock_guard lock(control_.mutex());
        if (control_.schedule().plan().empty()) return;
      }
      if (written > 0)
        written_levels = after_writing(levels, written);
      else if (action.device == PlayerAction::Device::keep &&
               !wake_.wait_until(action.wake_at_ns) && action.wake_at_ns >= 0)
        // Woken by the deadline, not by a notice: how late it came.
        note([late = monotonic_ns() - action.wake_at_ns](PlayerStats& s) {
          s.worst_wake_late_ns = std::max(s.worst_wake_late_ns, late);
        });
    }
  } catch (const PcmFailure& failure) {
    leave_device(failure.what());
  }
}

std::size_t TonePlayer::carry_out(const PlayerAction& action) {
  std::int64_t wrote_at = -1;
  std::size_t written = 0;
  switch (action.device) {
    case PlayerAction::Device::leave:
      leave_device(action.leave_reason);
      return 0;
    case PlayerAction::Device::stop:
      output_->drop();
      core_->stopped();
      break;
    case PlayerAction::Device::drop: {
      output_->drop();
      std::lock_guard lock(control_.mutex());
      const std::int64_t now = monotonic_ns();
      control_.advance(now);
      PlayerLook after = take_look(now, {});
      plan_.tones = control_.schedule().plan().tones;
      core_->dropped(after, plan_);
      break;
    }
    case PlayerAction::Device::keep:
      if (action.write_frames > 0) {
        const std::size_t frames = core_->render(block_.data(), action.write_frames, plan_);
        wrote_at = monotonic_ns();
        output_->write(block_.data(), frames);
        core_->written(frames, wrote_at);
        written = frames;
        if (action.begins_stream)
          note([wrote_at](PlayerStats& s) {
            s.last_start_ns = wrote_at;
            ++s.starts;
            s.sound_card = true;
          });
      }
      break;
  }
  after_look(action, action.begins_stream ? wrote_at : -1);
  return written;
}

// What the look changes of the timeline: M runs from a stream's first write if it stood
// still for the device to open, its rate follows the device, the tones done with are
// forgotten, and the heard flag releases the bell.
void TonePlayer::after_look(const PlayerAction& action, std::int64_t wrote_at_ns) {
  const std::int64_t now = monotonic_ns();
  bool wake_waiters = false;
  {
    std::lock_guard lock(control_.mutex());
    ModelClock& clock = control_.model_clock();
    if (clock.held() && wrote_at_ns >= 0) {
      clock.run_from(wrote_at_ns);
      wake_waiters = true;
    }
    if (action.correction != clock.correction()) clock.set_correction(action.correction, now);
    if (std::abs(action.correction - correction_told_) > waiter_rate_step) {
      correction_told_ = action.correction;
      wake_waiters = true;
    }
    control_.schedule().forget_before(action.forget_before);
    if (action.heard) control_.set_heard(true);
    if (wake_waiters) control_.notify_waiters();
  }
  const PlayerCounts& counts = core_->counts();
  std::lock_guard lock(stats_mutex_);
  stats_.underruns = output_ ? output_->underruns() : stats_.underruns;
  stats_.lost_sound = lost_sound_before_ + counts.lost_sound;
  stats_.late_joins = late_joins_before_ + counts.late_joins;
  stats_.lead_frames = counts.lead_frames;
  stats_.correction = action.correction;
  history_.lost_ns = lost_before_ns_ + counts.lost_ns +
                     (counts.lost_since_ns >= 0 ? now - counts.lost_since_ns : 0);
  if (counts.lost_sound > 0 && history_.lost_reason.empty())
    history_.lost_reason = "the device stopped taking sound";
}

std::string TonePlayer::closing_notice() const {
  std::lock_guard lock(stats_mutex_);
  return sound_notice(history_);
}

}  // namespace zolt
