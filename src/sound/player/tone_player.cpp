#include "sound/player/tone_player.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "sound/player/real_time_request.h"
#include "sound/render/blep_table.h"

namespace zolt {
namespace {

class WakeHost : public PlayerHost {
 public:
  explicit WakeHost(WakeSignal& wake) : wake_(wake) {}
  std::int64_t now_ns() override { return monotonic_ns(); }
  void wait_until(std::optional<std::int64_t> deadline_ns) override {
    wake_.wait_until(deadline_ns.value_or(-1));
  }
  void notify() override { wake_.notify(); }
  void ask_for_real_time() override { real_time_.start(gettid()); }
  RealTimeGrant real_time() const override { return real_time_.granted(); }

 private:
  WakeSignal& wake_;
  RealTimeRequest real_time_;
};

}  // namespace

TonePlayer::TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
                       PlayerTimes times)
    : control_(control),
      own_host_(std::make_unique<WakeHost>(wake)),
      own_opener_(
          std::make_unique<DeviceOpener>(std::move(open_device), [&wake] { wake.notify(); })),
      host_(own_host_.get()),
      source_(own_opener_.get()),
      core_(times) {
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

TonePlayer::TonePlayer(ToneControl& control, PlayerHost& host, DeviceSource& source,
                       PlayerTimes times)
    : control_(control), host_(&host), source_(&source), core_(times) {}

TonePlayer::~TonePlayer() {
  stop();
  if (!own_host_) finish();
}

bool TonePlayer::stop() {
  if (!thread_.joinable()) return !left_behind_;
  stopping_ = true;
  host_->notify();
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
  stats.real_time = host_->real_time();
  stats.worst_wake_late_ns = worst_wake_late_ns_;
  return stats;
}

SoundHistory TonePlayer::history() const {
  std::lock_guard lock(stats_mutex_);
  return history_;
}

std::string TonePlayer::closing_notice() const {
  return sound_notice(history());
}

void TonePlayer::run() {
  // The first look starts the opening; the band-limiting table (about 0.1 s of
  // computing) is made while the device opens.
  Next next = step();
  BlepTable::for_rate(model_rate_hz);
  // Asked for after the table, whose computing is no real-time thread's budget.
  host_->ask_for_real_time();
  while (!stopping_) {
    if (!next.again) host_->wait_until(next.at_ns);
    if (stopping_) break;
    next = step();
  }
  finish();
}

// A step after a timed wait that came past its deadline while on a device: how late the
// host ran the thread (a wake-up by a notice comes before its deadline and counts nothing).
std::int64_t TonePlayer::note_wake() {
  if (!deadline_ns_ || !output_) return 0;
  const std::int64_t late = std::max<std::int64_t>(host_->now_ns() - *deadline_ns_, 0);
  std::lock_guard lock(stats_mutex_);
  worst_wake_late_ns_ = std::max(worst_wake_late_ns_, late);
  return late;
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

TonePlayer::Next TonePlayer::step() {
  PlayerLook look;
  look.woke_late_ns = note_wake();
  look.real_time = host_->real_time();
  look.done = std::exchange(done_, {});
  failed_ = false;
  if (!output_) take_device(look.done);
  look.opener_busy = source_->busy();
  read_device(look);
  control_.snapshot(host_->now_ns(), snapshot_);
  look.timeline = std::move(snapshot_);
  const PlayerAction action = core_.look(look);
  carry_out(action, look);
  snapshot_ = std::move(look.timeline);
  publish();
  const Next next = failed_ ? Next{.again = true, .at_ns = std::nullopt}
                            : Next{.again = action.again, .at_ns = action.wake_at_ns};
  deadline_ns_ = next.again ? std::nullopt : next.at_ns;
  return next;
}

void TonePlayer::take_device(PlayerDone& done) {
  std::unique_ptr<PcmOutput> device = source_->take(&done.open_failure);
  if (!device) return;
  // The program is ending: a device opened now is of no more use.
  if (stopping_) {
    source_->close(std::move(device));
    return;
  }
  output_ = std::move(device);
  done.opened = DeviceSetup{.rate_hz = output_->rate_hz(),
                            .period_frames = output_->period_frames(),
                            .buffer_frames = output_->buffer_frames(),
                            .unpaced = output_->unpaced()};
  block_.resize(output_->buffer_frames());
  written_levels_.reset();
}

void TonePlayer::read_device(PlayerLook& look) {
  if (!output_) return;
  look.measured = !written_levels_;
  try {
    look.levels = written_levels_ ? *written_levels_ : output_->levels();
    look.underruns = output_->underruns();
  } catch (const PcmFailure& failure) {
    source_->close(std::move(output_));
    look.done.failed = failure.what();
  }
  written_levels_.reset();
}

// A device whose call failed is closed; the core learns of it at the next look, at once.
void TonePlayer::lose_device(const PcmFailure& failure) {
  source_->close(std::move(output_));
  written_levels_.reset();
  done_ = {};
  done_.failed = failure.what();
  failed_ = true;
}

void TonePlayer::carry_out(const PlayerAction& action, const PlayerLook& look) {
  try {
    switch (action.device) {
      case DeviceStep::leave:
        source_->close(std::move(output_));
        break;
      case DeviceStep::stop:
        output_->drop();
        done_.stopped = true;
        break;
      case DeviceStep::drop:
        output_->drop();
        done_.dropped = true;
        break;
      case DeviceStep::keep: {
        if (action.write_frames == 0 || !output_) break;
        const std::size_t frames =
            core_.render(block_.data(), std::min(action.write_frames, block_.size()),
                         look.timeline.plan, action.limits);
        const std::int64_t at = host_->now_ns();
        output_->write(block_.data(), frames);
        done_.written = frames;
        done_.written_at_ns = at;
        // The look that follows a write costs no call to the device.
        written_levels_ = after_writing(look.levels, frames);
        break;
      }
    }
  } catch (const PcmFailure& failure) {
    lose_device(failure);
  }
  control_.apply(action.timeline, host_->now_ns());
  if (action.open) source_->start();
}

void TonePlayer::publish() {
  const std::int64_t now = host_->now_ns();
  std::lock_guard lock(stats_mutex_);
  const std::int64_t cut_ns = stats_.last_cut_ns;
  const std::int64_t silenced_ns = stats_.last_silenced_ns;
  stats_ = core_.stats();
  // The wave has been cut once the step that saw silence_tones has been carried out.
  stats_.last_cut_ns = core_.stats().last_silenced_ns != silenced_ns ? now : cut_ns;
  history_ = core_.history();
}

}  // namespace zolt
