#include "sound/player/stream_core.h"

#include <algorithm>

#include "sound/timeline/model_clock.h"

namespace zolt {
namespace {

constexpr double ns_per_second = 1e9;
// The shortest sleep between two looks: a device whose room lags must not spin the player.
constexpr std::int64_t min_sleep_ns = 1'000'000;
// A device's report of what it has played may run ahead of the sound by a little (PipeWire
// works it out from its last cycle): a sound counts as heard this much after the report
// says so.
constexpr std::int64_t heard_margin_ns = 5'000'000;
// Tones that ended this long before M are of no more use to a stream, however late it is.
constexpr std::int64_t forget_after_ns = 1'000'000'000;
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
      mapping_(setup.rate_hz, frames_of(lead_.start_ns())),
      watch_(setup, times.lost_ns, times.leave_ns) {}

std::int64_t StreamCore::frames_of(std::int64_t ns) const {
  return static_cast<std::int64_t>(static_cast<double>(ns) * setup_.rate_hz / ns_per_second);
}

std::int64_t StreamCore::ns_of(std::int64_t frames) const {
  return static_cast<std::int64_t>(static_cast<double>(frames) * ns_per_second / setup_.rate_hz);
}

std::int64_t StreamCore::lead_in_ns() const {
  return ns_of(mapping_.lead_in_frames());
}

StreamAction StreamCore::look(const StreamLook& look, const TonePlan& plan) {
  StreamAction action;
  const std::int64_t now = look.now_ns;
  const double m = look.clock.at(now);
  take_in(look.done, now, m, plan);
  lead_.scheduled(look.real_time);
  if (!running() && plan.empty()) {
    // Waiting for tones.
    action.idle = true;
    action.heard = !look.tone_active;
    return action;
  }
  watch_.first_look(now, look.underruns);
  see_silence(look, plan, m);
  action.correction = watch_.rate_lock().correction();
  action.forget_before = m - model_frames_of(std::max(late_start_ns_, forget_after_ns));
  if (!running() && !begin(look, plan, action)) {
    action.heard = all_heard(look, plan);
    return action;
  }
  if (watch_.underran(look.underruns)) {
    // The device has started again by itself: a new stream, mapped at M.
    lead_.lost(now, lead_in_ns());
    restart_at(now, m, plan);
  } else if (ran_dry(look)) {
    lead_.lost(now, lead_in_ns());
    action.device = DeviceStep::drop;
    return action;
  }
  if (look.measured) watch_.follow(now, look.levels, mapping_.frame_of(m));
  watch_lead(look);
  const ToneStream::Limits limits{.silence = m, .sound = m + to_model(write_ahead_)};
  take_up_offset(plan, m);
  take_back_cut_shift(look, plan, m);
  take_up_lead(look, plan, m);
  const std::size_t renderable = mapping_.tones().renderable(plan, limits, setup_.buffer_frames);
  const std::size_t room = look.levels.room;
  const std::size_t frames = frames_to_write(plan, m, renderable, room);
  const bool wants_room = renderable >= setup_.period_frames && room < setup_.period_frames;
  if (lost(look, wants_room, action)) return action;
  write(look, plan, limits, renderable, frames, action);
  return action;
}

// The thread's writes, stops and drops since the last look, in the order it may have
// done them.
void StreamCore::take_in(const StreamDone& done, std::int64_t now_ns, double m,
                         const TonePlan& plan) {
  if (done.written > 0) watch_.written(done.written, done.written_at_ns);
  if (done.stopped) watch_.stop();
  if (done.dropped) restart_at(now_ns, m, plan);
}

// The player was away past its deadline for longer than the device ever holds sound (the
// process was stopped, or the machine held the thread): the device ran dry, whether it
// says so or not. What it may hold is dropped and a new stream starts at M, with a new
// stream's patience while the server starts it again; the sound the device could not
// play meanwhile is no fault of the device's.
bool StreamCore::ran_dry(const StreamLook& look) const {
  return phase() >= StreamPhase::written && !watch_.unpaced(look.now_ns) &&
         look.woke_late_ns >= cut_heard_within_ns;
}

// silence_tones since the last look cuts the stream.
void StreamCore::see_silence(const StreamLook& look, const TonePlan& plan, double m) {
  if (silence_seen_ && look.silence_count != *silence_seen_ && running())
    watch_.rate_lock().shifted(mapping_.cut_at(std::min(m, look.last_cut), plan));
  silence_seen_ = look.silence_count;
}

// Written in pieces of a quarter period at least; less only of sound that is all the
// plan holds (a tone's end, held until M reaches it).
std::size_t StreamCore::frames_to_write(const TonePlan& plan, double m, std::size_t renderable,
                                        std::size_t room) const {
  const std::size_t fits = std::min(renderable, room);
  if (fits >= setup_.period_frames / 4) return fits;
  if (fits == 0 || fits != renderable || !mapping_.sound_known(plan)) return 0;
  const ToneStream::Limits all{.silence = m, .sound = m + max_ahead_model};
  return renderable == mapping_.tones().renderable(plan, all, setup_.buffer_frames) ? fits : 0;
}

// Only what the device says tells of a loss. A device no stream has been heard on for
// leave_ns is left; else the stream is dropped and starts again.
bool StreamCore::lost(const StreamLook& look, bool wants_room, StreamAction& action) {
  const std::uint64_t losses = watch_.counts().lost_sound;
  if (!look.measured || !watch_.lost(look.now_ns, look.levels, wants_room)) return false;
  if (watch_.counts().lost_sound != losses) lead_.lost(look.now_ns, lead_in_ns());
  if (watch_.device_still(look.now_ns)) {
    action.device = DeviceStep::leave;
    action.leave_reason = "the device stopped taking sound";
  } else {
    action.device = DeviceStep::drop;
  }
  return true;
}

// The write, or the quiet stop: after quiet_stop_ns with nothing to play and all heard,
// on a device that plays in real time.
void StreamCore::write(const StreamLook& look, const TonePlan& plan, ToneStream::Limits limits,
                       std::size_t renderable, std::size_t frames, StreamAction& action) {
  const std::int64_t now = look.now_ns;
  const bool heard = all_heard(look, plan);
  if (mapping_.sound_known(plan) || look.tone_active || !heard) quiet_since_ns_ = now;
  action.heard = heard;
  action.forget_before = std::max(action.forget_before, mapping_.tones().done_with());
  if (frames == 0 && !watch_.unpaced(now) && now - quiet_since_ns_ >= times_.quiet_stop_ns) {
    action.device = DeviceStep::stop;
    return;
  }
  action.write_frames = frames;
  action.limits = limits;
  action.begins_stream = frames > 0 && phase() == StreamPhase::begun;
  action.wake_at_ns = next_look(look, plan, frames, renderable, heard);
}

// A stream begins with the first tone not yet played that began in M no longer than
// late_start_ns ago (at once, with the lead-in before it), or waits for one that begins
// later (a joined tone, on a device opened again mid-run).
bool StreamCore::begin(const StreamLook& look, const TonePlan& plan, StreamAction& action) {
  const double m = look.clock.at(look.now_ns);
  const double late = model_frames_of(late_start_ns_);
  const PlannedTone* first = nullptr;
  for (const PlannedTone& tone : plan.tones)
    if (tone.serial >= mapping_.tones().next_serial() && tone.start >= m - late) {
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
  take_lead(look.now_ns);
  mapping_.begin(m, *first, look.now_ns);
  start_stream(look.now_ns);
  return true;
}

void StreamCore::start_stream(std::int64_t now_ns) {
  watch_.start(now_ns);
  quiet_since_ns_ = now_ns;
}

// A stream started again after sound was lost: it goes on from where M is.
void StreamCore::restart_at(std::int64_t now_ns, double m, const TonePlan& plan) {
  take_lead(now_ns);
  mapping_.restart_at(m, plan, now_ns);
  start_stream(now_ns);
}

// What a cut left the stream behind M is taken back once the stream rests in silence
// with nothing to play.
void StreamCore::take_back_cut_shift(const StreamLook& look, const TonePlan& plan, double m) {
  const bool resting = !look.tone_active && !mapping_.sound_known(plan);
  watch_.rate_lock().shifted(mapping_.take_back_cut_shift(resting, look.now_ns, plan, m));
}

// A lead that has moved for good is taken up while the stream rests in silence.
void StreamCore::take_up_offset(const TonePlan& plan, double m) {
  RateLock& lock = watch_.rate_lock();
  if (const std::optional<double> offset = lock.lasting_offset())
    lock.moved(mapping_.take_up_offset(*offset, plan, m));
}

// A new stream takes the lead-in wanted now.
void StreamCore::take_lead(std::int64_t now_ns) {
  mapping_.use_lead_in(frames_of(lead_.wanted_ns(now_ns)));
  most_lead_in_ns_ = std::max(most_lead_in_ns_, lead_in_ns());
}

// A running stream takes a new lead-in only while it rests in silence (ToneStream moves
// only a quiet stream): silence is added for a longer one, left out (as it comes due) for
// a shorter one; never inside a tone.
void StreamCore::take_up_lead(const StreamLook& look, const TonePlan& plan, double m) {
  const std::int64_t change = frames_of(lead_.wanted_ns(look.now_ns)) - mapping_.lead_in_frames();
  if (change == 0) return;
  watch_.rate_lock().shifted(mapping_.change_lead_in(change, plan, m));
  most_lead_in_ns_ = std::max(most_lead_in_ns_, lead_in_ns());
}

// A near miss in a stream that plays: the device's queue ran low, or the player woke late.
// The queue is believed only once the device's delay reports are (DeviceWatch): PulseAudio's
// first report of a stream may say a few milliseconds, and the next ones climb to the
// true delay.
void StreamCore::watch_lead(const StreamLook& look) {
  if (phase() < StreamPhase::written || watch_.unpaced(look.now_ns)) return;
  std::optional<std::int64_t> queued;
  if (look.measured && look.levels.queued > 0 && watch_.delay_believed(look.now_ns))
    queued = ns_of(static_cast<std::int64_t>(look.levels.queued));
  lead_.look(look.now_ns, lead_in_ns(), queued, look.woke_late_ns);
}

// The stream's frame once every tone's sound has been heard.
std::int64_t StreamCore::heard_end_frame() const {
  return mapping_.frame_of(mapping_.tones().sound_end()) + frames_of(heard_margin_ns);
}

bool StreamCore::all_heard(const StreamLook& look, const TonePlan& plan) const {
  if (look.tone_active || mapping_.sound_known(plan)) return false;
  return !running() || watch_.heard_frames() >= heard_end_frame();
}

std::int64_t StreamCore::next_look(const StreamLook& look, const TonePlan& plan, std::size_t frames,
                                   std::size_t renderable, bool heard) const {
  const std::int64_t now = look.now_ns;
  const ModelClock& clock = look.clock;
  const ToneStream& tones = mapping_.tones();
  const auto period = static_cast<std::int64_t>(setup_.period_frames);
  std::int64_t deadline = now + times_.quiet_stop_ns;
  const auto sooner = [&deadline](std::int64_t at) {
    if (at >= 0) deadline = std::min(deadline, at);
  };
  const auto frames_ns = [this](std::int64_t count) {
    return static_cast<std::int64_t>(static_cast<double>(std::max<std::int64_t>(count, 0)) *
                                     ns_per_second / setup_.rate_hz);
  };
  const double written_end = tones.model_position() + to_model(static_cast<std::int64_t>(frames));
  if (const auto held = tones.held_at(plan)) {
    // Held at a tone's end that M has passed: a released caller may still join it.
    const std::int64_t at = clock.time_of(*held, now);
    sooner(at <= now && look.release_ends_ns ? *look.release_ends_ns : at);
  }
  if (renderable > look.levels.room) {
    // The device had no room for it all: a period of room frees as it plays.
    const auto left =
        static_cast<std::int64_t>(look.levels.room - std::min(look.levels.room, frames));
    sooner(now + std::max(frames_ns(period - left), frames_ns(period / 4)));
  } else if (mapping_.sound_known(plan)) {
    // Written as far as M allows (or but a sliver short of it, M having moved on since
    // the last write): a period more is allowed once M has moved on by it.
    sooner(clock.time_of(written_end + to_model(period - write_ahead_), now));
  } else {
    sooner(
        clock.time_of(written_end + to_model(static_cast<std::int64_t>(silence_piece(now))), now));
  }
  if (!heard && !look.tone_active && !tones.in_run())
    sooner(now + frames_ns(heard_end_frame() - watch_.heard_frames()));
  if (const auto stall = watch_.next_stall_look_ns(look.levels)) sooner(*stall);
  if (!watch_.unpaced(now)) sooner(quiet_since_ns_ + times_.quiet_stop_ns);
  return std::max(deadline, now + min_sleep_ns);
}

// Silence is written in pieces of a quarter period to a device that plays in real time,
// so that a player late by most of the lead-in still finds it playing (silence is never
// written ahead of M); a device that takes samples at once needs no more than half.
std::size_t StreamCore::silence_piece(std::int64_t now_ns) const {
  return setup_.period_frames / (watch_.unpaced(now_ns) ? 2 : 4);
}

std::size_t StreamCore::render(float* out, std::size_t frames, const TonePlan& plan,
                               ToneStream::Limits limits) {
  ToneStream& tones = mapping_.tones();
  const std::size_t done = tones.render(out, frames, plan, limits);
  // A join written where the device had already played (it ran dry at the tone's end).
  if (tones.last_join() != join_seen_) {
    join_seen_ = tones.last_join();
    watch_.joined_at(mapping_.frame_of_index(join_seen_));
  }
  return done;
}

}  // namespace zolt
