#include "sound/player/player_core.h"

#include <algorithm>
#include <cmath>

namespace zolt {
namespace {

constexpr char stopped_taking[] = "the device stopped taking sound";

// The lead-in starts as for a real-time thread while the answer is not yet in: it comes
// within milliseconds, and a stream begun meanwhile takes the other in its first silence.
bool real_time_lead(RealTimeGrant grant) {
  return grant == RealTimeGrant::asking || grant == RealTimeGrant::direct ||
         grant == RealTimeGrant::realtime_kit_real_time;
}

}  // namespace

PlayerCore::PlayerCore(PlayerTimes times) : times_(times) {}

PlayerAction PlayerCore::look(const PlayerLook& look) {
  PlayerAction action;
  const ToneSnapshot& t = look.timeline;
  if (first_look_) {
    // The opening starts; the opener wakes the player when it ends.
    first_look_ = false;
    silence_seen_ = t.silence_count;
    action.open = true;
    return action;
  }
  if (t.silence_count != silence_seen_) {
    silence_seen_ = t.silence_count;
    stats_.last_silenced_ns = t.now_ns;
  }
  take_in(look, action);
  switch (phase_) {
    case Phase::first_opening:
      first_opening(look, action);
      break;
    case Phase::on_device:
      on_device(look, action);
      break;
    case Phase::by_clock:
      by_clock(look, action);
      break;
  }
  follow_losses(t.now_ns);
  return action;
}

// What the thread did since the last look.
void PlayerCore::take_in(const PlayerLook& look, PlayerAction& action) {
  const PlayerDone& done = look.done;
  const std::int64_t now = look.timeline.now_ns;
  if (!done.open_failure.empty() && history_.open_failure.empty())
    history_.open_failure = done.open_failure;
  if (!done.failed.empty()) leave(done.failed, now, action);
  if (done.opened) {
    use_device(*done.opened, now);
    action.timeline.output = SoundOutput::ready;
  }
  if (!stream_) return;
  // The stream core takes the writes, the stop and the drop in with its next look.
  if (done.written > 0 && first_write_pending_) {
    // M runs from the first samples written, if it stood still for the device.
    action.timeline.run_from_ns = done.written_at_ns;
    stats_.last_start_ns = done.written_at_ns;
    ++stats_.starts;
    stats_.sound_card = true;
  }
  first_write_pending_ = false;
}

void PlayerCore::use_device(const DeviceSetup& setup, std::int64_t now_ns) {
  const bool first = phase_ == Phase::first_opening;
  stream_.emplace(setup, times_, first ? late_start_ns : reopened_late_start_ns);
  phase_ = Phase::on_device;
  if (left_at_ns_) {
    // The sound comes back at the next tone that starts.
    lost_before_ns_ += now_ns - *left_at_ns_;
    left_at_ns_.reset();
  }
  history_.ever_opened = true;
  history_.left_reason.clear();
  ++stats_.opens;
  stats_.rate_hz = setup.rate_hz;
  stats_.period_frames = setup.period_frames;
  stats_.buffer_frames = setup.buffer_frames;
  stats_.unpaced = setup.unpaced;
}

void PlayerCore::leave(const std::string& reason, std::int64_t now_ns, PlayerAction& action) {
  action.device = DeviceStep::leave;
  left_at_ns_ = now_ns;
  if (stream_) {
    const StreamCounts& counts = stream_->counts();
    lost_before_ns_ += counts.lost_ns;
    lost_sound_before_ += counts.lost_sound;
    late_joins_before_ += counts.late_joins;
    if (counts.lost_since_ns) left_at_ns_ = *counts.lost_since_ns;
  }
  stream_.reset();
  first_write_pending_ = false;
  ++stats_.left;
  history_.left_reason = reason;
  if (history_.lost_reason.empty()) history_.lost_reason = reason;
  phase_ = Phase::by_clock;
  clock_entered_ = false;
  last_try_ns_ = now_ns;
}

// The first tone waits for the device to open, M standing still, first_open_ns at most.
void PlayerCore::first_opening(const PlayerLook& look, PlayerAction& action) {
  const ToneSnapshot& t = look.timeline;
  if (look.opener_busy && t.plan.empty()) {
    if (!t.tone_active) action.timeline.heard = true;
    return;  // the opener wakes the thread when it is done
  }
  if (look.opener_busy) {
    if (!first_open_until_ns_) first_open_until_ns_ = t.now_ns + times_.first_open_ns;
    if (t.now_ns < *first_open_until_ns_) {
      action.wake_at_ns = *first_open_until_ns_;
      return;
    }
  }
  // No device in time: the tones are timed by the clock, and M runs on.
  phase_ = Phase::by_clock;
  last_try_ns_ = t.now_ns;
  by_clock(look, action);
}

// No device: the counts run on the clock, each tone timed by one sleep to its end.
void PlayerCore::by_clock(const PlayerLook& look, PlayerAction& action) {
  const ToneSnapshot& t = look.timeline;
  TimelineChange& change = action.timeline;
  if (!clock_entered_) {
    clock_entered_ = true;
    started_seen_ = 0;
    change.output = SoundOutput::none;
    change.correction = 0;
    change.wake_waiters = true;
    stats_.sound_card = false;
    correction_told_ = 0;
  }
  ++stats_.clock_looks;
  stats_.correction = 0;
  change.forget_before = t.m;
  change.heard = true;
  // The device is tried again when a tone starts, joined or not.
  bool tone_started = false;
  for (const PlannedTone& tone : t.plan.tones) {
    if (tone.start > t.m || tone.serial <= started_seen_) continue;
    tone_started = true;
    started_seen_ = tone.serial;
  }
  if (tone_started && !look.opener_busy &&
      (!last_try_ns_ || t.now_ns - *last_try_ns_ >= times_.retry_ns)) {
    last_try_ns_ = t.now_ns;
    action.open = true;
  }
  if (!t.plan.empty()) {
    const std::int64_t end = t.clock.time_of(t.plan.tones.front().end, t.now_ns);
    if (end >= 0) action.wake_at_ns = end;
  }
}

void PlayerCore::on_device(const PlayerLook& look, PlayerAction& action) {
  const ToneSnapshot& t = look.timeline;
  TimelineChange& change = action.timeline;
  // M runs from a first write this look has learnt of, though the snapshot has it held.
  ModelClock clock = t.clock;
  if (change.run_from_ns && clock.held()) clock.run_from(*change.run_from_ns);
  const StreamLook stream_look{.now_ns = t.now_ns,
                               .clock = clock,
                               .tone_active = t.tone_active,
                               .silence_count = t.silence_count,
                               .last_cut = t.last_cut,
                               .levels = look.levels,
                               .measured = look.measured,
                               .underruns = look.underruns,
                               .release_ends_ns = t.release_ends_ns,
                               .woke_late_ns = look.woke_late_ns,
                               .real_time = real_time_lead(look.real_time),
                               .done = {.written = look.done.written,
                                        .written_at_ns = look.done.written_at_ns,
                                        .stopped = look.done.stopped,
                                        .dropped = look.done.dropped}};
  const StreamAction step = stream_->look(stream_look, t.plan);
  if (step.idle) {
    // Waiting for tones.
    if (step.heard) change.heard = true;
    return;
  }
  stats_.underruns = look.underruns;
  if (step.device == DeviceStep::leave) {
    leave(step.leave_reason, t.now_ns, action);
    by_clock(look, action);
    return;
  }
  action.device = step.device;
  action.write_frames = step.write_frames;
  action.limits = step.limits;
  first_write_pending_ = step.begins_stream;
  action.again = step.write_frames > 0 || step.device != DeviceStep::keep;
  if (!action.again && step.wake_at_ns >= 0) action.wake_at_ns = step.wake_at_ns;
  // M stands still for a first opening only until a stream begins: one that cannot begin
  // lets it run.
  if (clock.held() && !stream_->running() && !change.run_from_ns) change.run_from_ns = t.now_ns;
  change.correction = step.correction;
  if (std::abs(step.correction - correction_told_) > waiter_rate_step) {
    correction_told_ = step.correction;
    change.wake_waiters = true;
  }
  stats_.correction = step.correction;
  change.forget_before = step.forget_before;
  change.heard = step.heard;
}

// One history of the losses of every device.
void PlayerCore::follow_losses(std::int64_t now_ns) {
  std::int64_t lost = lost_before_ns_;
  stats_.lost_sound = lost_sound_before_;
  stats_.late_joins = late_joins_before_;
  if (stream_) {
    const StreamCounts& counts = stream_->counts();
    lost += counts.lost_ns + (counts.lost_since_ns ? now_ns - *counts.lost_since_ns : 0);
    stats_.lost_sound += counts.lost_sound;
    stats_.late_joins += counts.late_joins;
    stats_.lead_frames = counts.lead_frames;
    stats_.lead_in_ns = stream_->lead_in_ns();
    stats_.most_lead_in_ns = std::max(stats_.most_lead_in_ns, stream_->most_lead_in_ns());
    if (counts.lost_sound > 0 && history_.lost_reason.empty())
      history_.lost_reason = stopped_taking;
  }
  history_.lost_ns = lost;
}

std::size_t PlayerCore::render(float* out, std::size_t frames, const TonePlan& plan,
                               ToneStream::Limits limits) {
  return stream_ ? stream_->render(out, frames, plan, limits) : 0;
}

}  // namespace zolt
