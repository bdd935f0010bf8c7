#include "sound/player/stream_core.h"

#include <algorithm>
#include <cmath>

#include "sound/timeline/model_clock.h"

namespace zolt {
namespace {

constexpr double ns_per_second = 1e9;
// The shortest sleep between two looks: a device whose room lags must not spin the player.
constexpr std::int64_t min_sleep_ns = 1'000'000;
// A lead shorter than this is no report of a delay (a device that takes samples at once,
// a server's first reports): it is left out of the rate lock.
constexpr std::int64_t least_lead_ns = 1'000'000;
// A device's report of what it has played may run ahead of the sound by a little (PipeWire
// works it out from its last cycle): a sound counts as heard this much after the report
// says so.
constexpr std::int64_t heard_margin_ns = 5'000'000;
// Tones that ended this long before M are of no more use to a stream, however late it is.
constexpr std::int64_t forget_after_ns = 1'000'000'000;
// The rest in silence after which what a cut left the stream behind M is taken back.
constexpr std::int64_t cut_rest_ns = 250'000'000;
// Further than any buffer: what the plan holds, whatever the write-ahead.
constexpr double max_ahead_model = 1e9;

double model_frames_of(std::int64_t ns) {
  return static_cast<double>(ns) * model_rate_hz / ns_per_second;
}

}  // namespace

PcmOutput::Levels after_writing(PcmOutput::Levels levels, std::size_t frames) {
  levels.room -= std::min(levels.room, frames);
  // No delay at all is no report, and stays so.
  if (levels.queued > 0) levels.queued += frames;
  return levels;
}

StreamCore::StreamCore(DeviceSetup setup, PlayerTimes times, std::int64_t late_start_ns)
    : setup_(setup),
      times_(times),
      late_start_ns_(late_start_ns),
      ratio_(static_cast<double>(setup.rate_hz) / model_rate_hz),
      write_ahead_(static_cast<std::int64_t>(setup.period_frames) +
                   frames_of(write_ahead_margin_ns)),
      lead_({.real_time_ns = times.lead_in_ns,
             .ordinary_ns = times.ordinary_lead_in_ns,
             .most_ns = cut_heard_within_ns -
                        ns_of(write_ahead_ + static_cast<std::int64_t>(setup.period_frames))}),
      lead_in_(frames_of(lead_.start_ns())),
      stream_(model_rate_hz, setup.rate_hz) {}

std::int64_t StreamCore::frames_of(std::int64_t ns) const {
  return static_cast<std::int64_t>(static_cast<double>(ns) * setup_.rate_hz / ns_per_second);
}

std::int64_t StreamCore::ns_of(std::int64_t frames) const {
  return static_cast<std::int64_t>(static_cast<double>(frames) * ns_per_second / setup_.rate_hz);
}

std::int64_t StreamCore::lead_in_ns() const {
  return ns_of(lead_in_);
}

StreamAction StreamCore::look(const StreamLook& look, const TonePlan& plan) {
  StreamAction action;
  const std::int64_t now = look.now_ns;
  if (first_look_) {
    first_look_ = false;
    silence_seen_ = look.silence_count;
    underruns_seen_ = look.underruns;
    device_moved_ns_ = now;
  }
  const double m = look.clock.at(now);
  lead_.scheduled(look.real_time);
  if (look.silence_count != silence_seen_) {
    silence_seen_ = look.silence_count;
    if (running_) cut_at(std::min(m, look.last_cut), plan);
  }
  action.correction = rate_lock_.correction();
  action.forget_before = m - model_frames_of(std::max(late_start_ns_, forget_after_ns));
  if (!running_ && !begin(look, plan, action)) {
    action.heard = all_heard(look, plan);
    return action;
  }
  if (look.underruns != underruns_seen_) {
    // The device has started again by itself: a new stream, mapped at M.
    underruns_seen_ = look.underruns;
    lead_.lost(now, lead_in_ns());
    restart_at(now, m, plan);
  }
  follow(look, m);
  watch_lead(look);
  const ToneStream::Limits limits{.silence = m, .sound = m + to_model(write_ahead_)};
  take_up_offset(plan, m);
  take_back_cut_shift(look, plan, m);
  take_up_lead(look, plan, m);
  const std::size_t renderable = stream_.renderable(plan, limits, setup_.buffer_frames);
  const std::size_t room = look.levels.room;
  const bool sound_known = stream_.in_run() || plan.first_from(stream_.next_serial()) != nullptr;
  const std::size_t fits = std::min(renderable, room);
  // Written in pieces of a quarter period at least; less only of sound that is all the
  // plan holds (a tone's end, held until M reaches it).
  const auto all_known = [&] {
    return sound_known &&
           renderable == stream_.renderable(plan, {.silence = m, .sound = m + max_ahead_model},
                                            setup_.buffer_frames);
  };
  const std::size_t frames =
      fits >= setup_.period_frames / 4 || (fits > 0 && fits == renderable && all_known()) ? fits
                                                                                          : 0;
  const bool wants_room = renderable >= setup_.period_frames && room < setup_.period_frames;
  if (lost(look, wants_room, action)) return action;
  const bool heard = all_heard(look, plan);
  if (sound_known || look.tone_active || !heard) quiet_since_ns_ = now;
  action.heard = heard;
  action.forget_before = std::max(action.forget_before, stream_.done_with());
  if (frames == 0 && !unpaced(now) && now - quiet_since_ns_ >= times_.quiet_stop_ns) {
    action.device = DeviceStep::stop;
    return action;
  }
  action.write_frames = frames;
  action.limits = limits;
  action.begins_stream = frames > 0 && written_ == 0;
  action.wake_at_ns = next_look(look, plan, frames, renderable, heard);
  return action;
}

// A stream begins with the first tone not yet played that began in M no longer than
// late_start_ns ago (at once, with the lead-in before it), or waits for one that begins
// later (a joined tone, on a device opened again mid-run).
bool StreamCore::begin(const StreamLook& look, const TonePlan& plan, StreamAction& action) {
  const double m = look.clock.at(look.now_ns);
  const double late = model_frames_of(late_start_ns_);
  const PlannedTone* first = nullptr;
  for (const PlannedTone& tone : plan.tones)
    if (tone.serial >= stream_.next_serial() && tone.start >= m - late) {
      first = &tone;
      break;
    }
  if (first == nullptr) {
    // Tones that began too long ago to start a stream are not played; once they are done
    // with, the bell may ring.
    if (!plan.empty())
      action.wake_at_ns = look.clock.time_of(
          plan.tones.back().end + model_frames_of(std::max(late_start_ns_, forget_after_ns)),
          look.now_ns);
    return false;
  }
  if (first->start > m + 1) {
    action.wake_at_ns = look.clock.time_of(first->start, look.now_ns);
    return false;
  }
  stream_.begin_at(std::min(m, first->start) - to_model(take_lead(look.now_ns)), first->serial);
  start_stream(look.now_ns);
  return true;
}

void StreamCore::start_stream(std::int64_t now_ns) {
  origin_ = stream_.position();
  cut_shift_ = 0;
  written_ = heard_ = taken_ = 0;
  started_ns_.reset();
  moved_ns_ = quiet_since_ns_ = resting_since_ns_ = now_ns;
  taken_moved_ns_.reset();
  refused_since_ns_.reset();
  heard_moved_ = reported_delay_ = false;
  running_ = true;
  rate_lock_.new_stream();
  ++counts_.starts;
}

// A stream started again after sound was lost: it goes on from where M is (what could
// not be heard is not played late), after the lead-in, as every stream begins.
void StreamCore::restart_at(std::int64_t now_ns, double m, const TonePlan& plan) {
  stream_.skip_to(m, plan);
  stream_.begin_again_after(take_lead(now_ns), plan);
  start_stream(now_ns);
}

// silence_tones: what the stream wrote past M plays (the cut lags by the write-ahead at
// most), and the stream goes on from M after it, so that the next tone is heard whole;
// the stream now runs that much later against M.
void StreamCore::cut_at(double cut, const TonePlan& plan) {
  // A tone queued since the cut, before this look, begins where M was then.
  double to = cut;
  for (const PlannedTone& tone : plan.tones)
    if (tone.starts_run && tone.serial >= stream_.next_serial()) to = std::min(to, tone.start);
  const std::int64_t back = stream_.cut_back_to(to);
  origin_ -= back;
  cut_shift_ += back;
  rate_lock_.shifted(static_cast<double>(back) / setup_.rate_hz);
}

// What a cut left the stream behind M is taken back once the stream has rested in
// silence for a while with nothing to play (the user back at the menu), counted from
// the cut, not from when its sound was heard: a tone queued soon after the cut keeps M's
// silence, and cut after cut a few tenths of a second apart never adds up.
void StreamCore::take_back_cut_shift(const StreamLook& look, const TonePlan& plan, double m) {
  const bool resting =
      !look.tone_active && !stream_.in_run() && plan.first_from(stream_.next_serial()) == nullptr;
  if (!resting) resting_since_ns_ = look.now_ns;
  if (cut_shift_ == 0 || !resting || look.now_ns - resting_since_ns_ < cut_rest_ns) return;
  const std::int64_t moved = stream_.leave_out_silence(cut_shift_, plan, m);
  origin_ += moved;
  cut_shift_ -= moved;
  rate_lock_.shifted(-static_cast<double>(moved) / setup_.rate_hz);
}

void StreamCore::follow(const StreamLook& look, double m) {
  if (written_ == 0 || !look.measured) return;
  const std::int64_t now = look.now_ns;
  const auto delay = std::min(static_cast<std::int64_t>(look.levels.queued), written_);
  const std::size_t buffer = setup_.buffer_frames;
  const std::int64_t taken =
      written_ - static_cast<std::int64_t>(buffer - std::min(look.levels.room, buffer));
  if (taken > taken_) {
    taken_ = taken;
    taken_moved_ns_ = now;
  }
  // No delay at all is no report (a server's first moments, a stream it never times): it
  // says nothing of what has been played.
  if (delay > 0) {
    if (!reported_delay_) first_report_ns_ = now;
    reported_delay_ = true;
    if (written_ - delay > heard_) {
      heard_ = written_ - delay;
      moved_ns_ = device_moved_ns_ = now;
      heard_moved_ = true;
      if (counts_.lost_since_ns) {
        counts_.lost_ns += now - *counts_.lost_since_ns;
        counts_.lost_since_ns.reset();
      }
    }
  } else if (!reported_delay_) {
    // For the bell: no more can have been heard than the clock has played since the
    // first write (the written frames alone would ring it a lead too early).
    heard_ = std::max(heard_, std::min(written_, frames_of(now - started_ns_.value_or(now))));
  }
  if (setup_.unpaced || delay == 0 || !started_ns_) return;
  const std::int64_t lead = stream_.index_of(m) - origin_ - heard_;
  if (lead < frames_of(least_lead_ns)) return;
  rate_lock_.look(now, now - first_report_ns_, static_cast<double>(lead) / setup_.rate_hz);
  if (rate_lock_.locked())
    counts_.lead_frames =
        static_cast<std::int64_t>(std::llround(rate_lock_.measured_lead() * model_rate_hz));
}

// A device that takes samples faster than real time, told by its plugins or by a stream
// that has never reported a delay after its start-up.
bool StreamCore::unpaced(std::int64_t now_ns) const {
  return setup_.unpaced ||
         (!reported_delay_ && started_ns_ && now_ns - *started_ns_ >= RateLock::start_up_ns);
}

bool StreamCore::lost(const StreamLook& look, bool wants_room, StreamAction& action) {
  const std::int64_t now = look.now_ns;
  // Only what the device says tells of a loss.
  if (!look.measured) return false;
  // Before a stream is first heard it may take long to start (a busy server's sink).
  const std::int64_t patience = heard_moved_ ? times_.lost_ns : times_.leave_ns;
  if (!wants_room || setup_.unpaced || taken_moved_ns_ == now)
    refused_since_ns_.reset();
  else if (!refused_since_ns_)
    refused_since_ns_ = taken_moved_ns_ ? std::max(*taken_moved_ns_, moved_ns_) : now;
  const bool waiting = written_ > 0 && look.levels.queued > 0 && !setup_.unpaced;
  const bool still = waiting && now - moved_ns_ >= patience;
  const bool refused = refused_since_ns_ && now - *refused_since_ns_ >= patience;
  if (!still && !refused) return false;
  if (!counts_.lost_since_ns) {
    counts_.lost_since_ns = still ? moved_ns_ : *refused_since_ns_;
    ++counts_.lost_sound;
    lead_.lost(now, lead_in_ns());
  }
  if (now - device_moved_ns_ >= times_.leave_ns) {
    action.device = DeviceStep::leave;
    action.leave_reason = "the device stopped taking sound";
  } else {
    action.device = DeviceStep::drop;
  }
  return true;
}

// A lead that has moved for good is taken up while the stream rests in silence: silence
// is left out when the sound comes late, added when it comes early.
void StreamCore::take_up_offset(const TonePlan& plan, double m) {
  const std::optional<double> offset = rate_lock_.lasting_offset();
  if (!offset) return;
  const auto frames = static_cast<std::int64_t>(std::abs(*offset) * setup_.rate_hz);
  std::int64_t moved = 0;
  if (*offset > 0) {
    moved = -stream_.leave_out_silence(frames, plan, m);
  } else if (stream_.quiet() && stream_.position() >= stream_.index_of(m)) {
    moved = stream_.add_silence(frames);
  }
  origin_ -= moved;
  rate_lock_.moved(static_cast<double>(moved) / setup_.rate_hz);
}

// A new stream takes the lead-in wanted now.
std::int64_t StreamCore::take_lead(std::int64_t now_ns) {
  lead_in_ = frames_of(lead_.wanted_ns(now_ns));
  most_lead_in_ns_ = std::max(most_lead_in_ns_, lead_in_ns());
  return lead_in_;
}

// A running stream takes a new lead-in only while it rests in silence (ToneStream moves
// only a quiet stream): silence is added for a longer one, left out (as it comes due) for
// a shorter one; never inside a tone.
void StreamCore::take_up_lead(const StreamLook& look, const TonePlan& plan, double m) {
  const std::int64_t change = frames_of(lead_.wanted_ns(look.now_ns)) - lead_in_;
  if (change == 0) return;
  const std::int64_t moved =
      change > 0 ? stream_.add_silence(change) : -stream_.leave_out_silence(-change, plan, m);
  origin_ -= moved;
  lead_in_ += moved;
  most_lead_in_ns_ = std::max(most_lead_in_ns_, lead_in_ns());
  rate_lock_.shifted(static_cast<double>(moved) / setup_.rate_hz);
}

// A near miss in a stream that plays: the device's queue ran low, or the player woke late.
// The queue is believed from start_up_ns after the stream's first report of a delay, as
// the rate lock believes it: PulseAudio's first report of a stream may say a few
// milliseconds, and the next ones climb to the true delay.
void StreamCore::watch_lead(const StreamLook& look) {
  if (written_ == 0 || unpaced(look.now_ns)) return;
  std::optional<std::int64_t> queued;
  if (look.measured && look.levels.queued > 0 && reported_delay_ &&
      look.now_ns - first_report_ns_ >= RateLock::start_up_ns)
    queued = ns_of(static_cast<std::int64_t>(look.levels.queued));
  lead_.look(look.now_ns, lead_in_ns(), queued, look.woke_late_ns);
}

bool StreamCore::all_heard(const StreamLook& look, const TonePlan& plan) const {
  if (look.tone_active || stream_.in_run()) return false;
  if (plan.first_from(stream_.next_serial()) != nullptr) return false;
  return !running_ ||
         origin_ + heard_ >= stream_.index_of(stream_.sound_end()) + frames_of(heard_margin_ns);
}

std::int64_t StreamCore::next_look(const StreamLook& look, const TonePlan& plan, std::size_t frames,
                                   std::size_t renderable, bool heard) const {
  const std::int64_t now = look.now_ns;
  const ModelClock& clock = look.clock;
  const auto period = static_cast<std::int64_t>(setup_.period_frames);
  std::int64_t deadline = now + times_.quiet_stop_ns;
  const auto sooner = [&deadline](std::int64_t at) {
    if (at >= 0) deadline = std::min(deadline, at);
  };
  const auto frames_ns = [this](std::int64_t count) {
    return static_cast<std::int64_t>(static_cast<double>(std::max<std::int64_t>(count, 0)) *
                                     ns_per_second / setup_.rate_hz);
  };
  const double written_end = stream_.model_position() + to_model(static_cast<std::int64_t>(frames));
  const bool sound_known = stream_.in_run() || plan.first_from(stream_.next_serial()) != nullptr;
  if (const auto held = stream_.held_at(plan)) {
    // Held at a tone's end that M has passed: a released caller may still join it.
    const std::int64_t at = clock.time_of(*held, now);
    sooner(at <= now && look.release_ends_ns ? *look.release_ends_ns : at);
  }
  if (renderable > look.levels.room) {
    // The device had no room for it all: a period of room frees as it plays.
    const auto left =
        static_cast<std::int64_t>(look.levels.room - std::min(look.levels.room, frames));
    sooner(now + std::max(frames_ns(period - left), frames_ns(period / 4)));
  } else if (sound_known) {
    // Written as far as M allows (or but a sliver short of it, M having moved on since
    // the last write): a period more is allowed once M has moved on by it.
    sooner(clock.time_of(written_end + to_model(period - write_ahead_), now));
  } else {
    sooner(
        clock.time_of(written_end + to_model(static_cast<std::int64_t>(silence_piece(now))), now));
  }
  if (!heard && !look.tone_active && !stream_.in_run())
    sooner(now + frames_ns(stream_.index_of(stream_.sound_end()) + frames_of(heard_margin_ns) -
                           origin_ - heard_));
  if (written_ > 0 && look.levels.queued > 0) sooner(moved_ns_ + times_.lost_ns);
  if (refused_since_ns_) sooner(*refused_since_ns_ + times_.lost_ns);
  if (!unpaced(now)) sooner(quiet_since_ns_ + times_.quiet_stop_ns);
  return std::max(deadline, now + min_sleep_ns);
}

// Silence is written in pieces of a quarter period to a device that plays in real time,
// so that a player late by most of the lead-in still finds it playing (silence is never
// written ahead of M); a device that takes samples at once needs no more than half.
std::size_t StreamCore::silence_piece(std::int64_t now_ns) const {
  return setup_.period_frames / (unpaced(now_ns) ? 2 : 4);
}

std::size_t StreamCore::render(float* out, std::size_t frames, const TonePlan& plan,
                               ToneStream::Limits limits) {
  const std::size_t done = stream_.render(out, frames, plan, limits);
  // A join written where the device had already played (it ran dry at the tone's end).
  if (stream_.last_join() != join_seen_) {
    join_seen_ = stream_.last_join();
    if (written_ > 0 && join_seen_ < origin_ + heard_) ++counts_.late_joins;
  }
  return done;
}

void StreamCore::written(std::size_t frames, std::int64_t now_ns) {
  if (written_ == 0) {
    started_ns_ = now_ns;
    moved_ns_ = now_ns;
    taken_moved_ns_ = now_ns;
  }
  written_ += static_cast<std::int64_t>(frames);
}

void StreamCore::stopped() {
  running_ = false;
}

void StreamCore::dropped(const StreamLook& look, const TonePlan& plan) {
  restart_at(look.now_ns, look.clock.at(look.now_ns), plan);
}

}  // namespace zolt
