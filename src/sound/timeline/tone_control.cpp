#include "sound/timeline/tone_control.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sound/timeline/tone_rules.h"

namespace zolt {
namespace {

constexpr double release_bound_model() {
  return static_cast<double>(released_caller_bound_ns) * model_rate_hz / 1e9;
}

class WakeOnExit {
 public:
  explicit WakeOnExit(const std::function<void()>& wake) : wake_(wake) {}
  ~WakeOnExit() { wake_(); }
  WakeOnExit(const WakeOnExit&) = delete;
  WakeOnExit& operator=(const WakeOnExit&) = delete;

 private:
  const std::function<void()>& wake_;
};

}  // namespace

ToneControl::ToneControl(std::function<void()> wake_player, std::function<void()> ring_bell,
                         Clock& clock)
    : wake_player_(std::move(wake_player)),
      ring_bell_(std::move(ring_bell)),
      clock_(&clock),
      model_clock_(model_rate_hz, clock_->now_ns()) {}

void ToneControl::snapshot(std::int64_t now_ns, ToneSnapshot& into) {
  std::lock_guard lock(mutex_);
  look_at(now_ns, into);
  into.plan.tones.assign(schedule_.plan().tones.begin(), schedule_.plan().tones.end());
  into.plan_changes.clear();
}

void ToneControl::follow(std::int64_t now_ns, ToneSnapshot& into) {
  std::lock_guard lock(mutex_);
  look_at(now_ns, into);
  into.plan.tones.clear();
  // The follower's vector is the next one kept, so that neither allocates again.
  into.plan_changes.clear();
  std::swap(into.plan_changes, plan_changes_);
}

void ToneControl::look_at(std::int64_t now_ns, ToneSnapshot& into) {
  into.now_ns = now_ns;
  into.m = advance(now_ns);
  into.clock = model_clock_;
  into.counts = schedule_.timeline();
  into.tone_active = into.counts.tone_active();
  into.silence_count = silence_count_;
  into.last_cut = last_cut_;
  into.release_ends_ns.reset();
  if (release_at_ && into.m > *release_at_)
    into.release_ends_ns = model_clock_.time_of(*release_at_ + release_bound_model(), now_ns);
}

void ToneControl::apply(const TimelineChange& change, std::int64_t now_ns) {
  bool wake = change.wake_waiters;
  {
    std::lock_guard lock(mutex_);
    if (change.output) output_ = *change.output;
    // M stands still only while a device first opens: it runs once the first samples are
    // written, or once there is no device to wait for.
    if (model_clock_.held() && (change.run_from_ns || output_ == SoundOutput::none)) {
      model_clock_.run_from(change.run_from_ns.value_or(now_ns));
      wake = true;
    }
    if (change.correction && *change.correction != model_clock_.correction())
      model_clock_.set_correction(*change.correction, now_ns);
    if (change.forget_before) schedule_.forget_before(*change.forget_before);
    if (change.heard && !heard_) {
      heard_ = true;
      wake = true;
    }
  }
  if (wake) clock_->notify_all(changed_);
}

double ToneControl::advance(std::int64_t now_ns) {
  const double m = model_clock_.at(now_ns);
  if (schedule_.advance_to(schedule_limit(m))) clock_->notify_all(changed_);
  keep_run_end();
  return m;
}

double ToneControl::schedule_limit(double m) {
  if (!release_at_ || m <= *release_at_) return m;
  if (m - *release_at_ <= release_bound_model()) return *release_at_;
  release_at_.reset();
  return m;
}

void ToneControl::keep(const PlanChange& change) {
  if (keeping_changes_) plan_changes_.push_back(change);
}

void ToneControl::keep_run_end() {
  const std::uint64_t ended = schedule_.last_run_end();
  if (ended == run_end_kept_) return;
  run_end_kept_ = ended;
  keep(PlanChange::run_ended_with(ended));
}

std::optional<std::int64_t> ToneControl::wait_for(
    std::unique_lock<std::mutex>& lock, const std::function<bool(const ToneTimeline&)>& counts_done,
    const std::function<bool()>& also_done, bool releases_caller) {
  std::optional<std::int64_t> released;
  for (;;) {
    const std::int64_t now = clock_->now_ns();
    advance(now);
    const bool counts = counts_done(schedule_.timeline());
    if (counts && also_done()) return released;
    std::int64_t deadline = -1;
    if (!counts) {
      const auto at = schedule_.position_when(counts_done);
      if (at) deadline = model_clock_.time_of(*at, now);
      released = deadline >= 0 ? deadline : now;
      if (releases_caller) release_at_ = at;
    }
    clock_->wait_until(lock, changed_, deadline);
  }
}

void ToneControl::play_tone(std::int16_t frequency_hz, float duration_ticks) {
  const DurationPlan plan = plan_duration(duration_ticks);
  if (plan.silence) {
    silence_tones();
    return;
  }
  if (plan.n == 0) return;
  // Declared first so that it runs last, after the lock is given back: the player
  // learns of a queued tone at once.
  const WakeOnExit wake(wake_player_);
  std::unique_lock lock(mutex_);
  const std::optional<std::int64_t> released = wait_for(
      lock, [](const ToneTimeline& t) { return t.caller_may_queue(); }, [] { return true; }, true);
  if (released && release_observer_) {
    lock.unlock();
    release_observer_(*released);
    lock.lock();
  }
  const std::int64_t now = clock_->now_ns();
  // A released caller within the bound queues where the wait released it.
  const double now_m = model_clock_.at(now);
  const double m = std::min(now_m, schedule_limit(now_m));
  release_at_.reset();
  const ToneEntry entry{.divisor = pitch_divisor(frequency_hz),
                        .length_periods = length_in_periods(plan.n)};
  const double previous_end = schedule_.last_end();
  const bool starts_run = schedule_.append(entry, m);
  const PlannedTone& tone = schedule_.plan().tones.back();
  // A run that ended at M ended before this tone was queued.
  keep_run_end();
  keep(PlanChange::planned_tone(tone));
  // A tone that has to wait for the device to open starts its count with the sound.
  if (starts_run && output_ == SoundOutput::opening) model_clock_.hold(now);
  heard_ = false;
  if (queue_observer_) {
    // A released caller queues where it was released, in M and on the clock.
    const std::int64_t at_ns =
        now - std::llround((now_m - m) * 1e9 / (model_rate_hz * (1 + model_clock_.correction())));
    queue_observer_({.at = m,
                     .previous_end = previous_end,
                     .starts_run = starts_run,
                     .at_ns = at_ns,
                     .tone = tone});
  }
}

void ToneControl::beep() {
  {
    std::unique_lock lock(mutex_);
    wait_for(
        lock, [](const ToneTimeline& t) { return !t.tone_active(); },
        [this] { return heard_ || output_ == SoundOutput::none; });
  }
  ring_bell_();
}

void ToneControl::silence_tones() {
  {
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_->now_ns();
    // What sounded up to M has been played; the rest is taken back.
    last_cut_ = advance(now);
    schedule_.cut_at(last_cut_);
    keep(PlanChange::cut_at(last_cut_));
    // Nothing is left to wait for the device for: M goes on.
    if (model_clock_.held()) model_clock_.run_from(now);
    ++silence_count_;
    heard_ = true;
  }
  clock_->notify_all(changed_);
  wake_player_();
}

void ToneControl::set_queue_observer(std::function<void(const Queued&)> observer) {
  std::lock_guard lock(mutex_);
  queue_observer_ = std::move(observer);
}

void ToneControl::set_release_observer(std::function<void(std::int64_t)> observer) {
  std::lock_guard lock(mutex_);
  release_observer_ = std::move(observer);
}

void ToneControl::keep_plan_changes(bool keep) {
  std::lock_guard lock(mutex_);
  keeping_changes_ = keep;
  plan_changes_.clear();
  if (!keep) plan_changes_.shrink_to_fit();
  run_end_kept_ = schedule_.last_run_end();
}

}  // namespace zolt
