#include "sound/tone_player.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>

#include "sound/blep_table.h"
#include "sound/paced_pcm_output.h"

namespace zolt {
namespace {

// A device's first stream is watched this long for taking samples faster than real time.
constexpr std::int64_t pace_check_ns = 200'000'000;
// The shortest sleep between two looks at the device: a device whose room lags its
// delay must not spin the player.
constexpr std::int64_t min_sleep_ns = 1'000'000;
// A stream that begins while M runs begins with a tone that began at most this long ago.
constexpr std::int64_t join_start_ns = 10'000'000;
// A stream started this long after the last one stopped starts from idle.
constexpr std::int64_t idle_after_ns = 250'000'000;
// A tone after silence_tones waits at most this long (in M, after its start) for the
// stream started again to settle.
constexpr std::int64_t settle_wait_ns = 10'000'000;
// What a first stream's delay may take to settle beyond the span it must hold steady
// for (the looks between, a first report that is off).
constexpr std::int64_t settle_slack_ns = 10'000'000;
// A model that jumps ahead by more than this moves the deadlines of waiting callers.
constexpr double waiter_jump_frames = 48;

}  // namespace

TonePlayer::TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device,
                       StreamTimes times)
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
  });
}

TonePlayer::~TonePlayer() {
  stop();
}

void TonePlayer::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  wake_.notify();
  thread_.join();
  output_.reset();
}

PlayerStats TonePlayer::stats() const {
  std::lock_guard lock(stats_mutex_);
  return stats_;
}

std::string TonePlayer::closing_notice() const {
  std::lock_guard lock(stats_mutex_);
  return notice_;
}

void TonePlayer::note(const std::function<void(PlayerStats&)>& change) {
  std::lock_guard lock(stats_mutex_);
  change(stats_);
}

void TonePlayer::tell(const std::string& text) {
  std::lock_guard lock(stats_mutex_);
  if (notice_.empty()) notice_ = text;
}

void TonePlayer::run() {
  prepare();
  while (wait_for_tones()) {
    if (!output_ && !tried_first_open_) {
      tried_first_open_ = true;
      last_try_ns_ = monotonic_ns();
      take_device(monotonic_ns() + times_.first_open_ns);
    }
    if (!output_) {
      time_by_clock();
      continue;
    }
    play_stream();
  }
  if (output_) {
    try {
      output_->drop();
    } catch (const PcmFailure&) {
      // Ending anyway: what the device still held is of no more use.
    }
  }
}

// What the first tone would otherwise wait for: the device opening (loading its plugins,
// reaching a sound server) and the band-limiting table of the rate devices are asked for
// (about 0.1 s of computing), both made while the program starts up.
void TonePlayer::prepare() {
  opener_.start();
  BlepTable::for_rate(model_rate_hz);
}

bool TonePlayer::wait_for_tones() {
  for (;;) {
    if (stopping_) return false;
    {
      std::lock_guard lock(control_.mutex());
      silence_seen_ = control_.silence_count();
      if (!control_.schedule().plan().empty()) return true;
      if (output_ && lead_ > 0 && monotonic_ns() < keep_alive_until_ns_) return true;
      // No stream, nothing planned: nothing is left to be heard.
      if (!control_.schedule().timeline().tone_active()) control_.set_heard(true);
    }
    wake_.wait_until(-1);
  }
}

bool TonePlayer::take_device(std::int64_t deadline_ns) {
  std::string failure;
  std::unique_ptr<PcmOutput> device = opener_.take(deadline_ns, &failure);
  if (!failure.empty())
    tell("No sound could be played: the sound device could not be opened (" + failure +
         "). The tones were timed in silence.");
  if (!device) return false;
  output_ = std::move(device);
  pace_known_ = false;
  polled_ready_ = descriptors_useless_ = false;
  stream_ = std::make_unique<ToneStream>(model_rate_hz, output_->rate_hz());
  block_.resize(output_->buffer_frames());
  {
    std::lock_guard lock(control_.mutex());
    control_.set_stream(ToneControl::Stream::stopped);
    stream_->cut(control_.schedule());
  }
  note([this](PlayerStats& s) {
    ++s.opens;
    s.rate_hz = output_->rate_hz();
    s.period_frames = output_->period_frames();
    s.buffer_frames = output_->buffer_frames();
  });
  return true;
}

// No device: the counts run on the clock, each tone timed by one sleep to its end.
void TonePlayer::time_by_clock() {
  {
    std::lock_guard lock(control_.mutex());
    control_.set_stream(ToneControl::Stream::none);
    if (control_.model_clock().frozen()) control_.model_clock().run_by_clock(monotonic_ns());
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
      for (const PlannedTone& tone : schedule.plan()) {
        if (tone.start > m || tone.serial <= started_seen) continue;
        tone_started = true;
        started_seen = tone.serial;
      }
      if (!schedule.plan().empty())
        deadline = control_.model_clock().time_of(schedule.plan().front().end, now);
      else if (!opener_.busy())
        return;
    }
    if (tone_started && !opener_.busy() && now - last_try_ns_ >= times_.retry_ns) {
      last_try_ns_ = now;
      opener_.start();
    }
    if (take_device(-1)) return;
    // Woken by a tone queued, by silence, or by the opener when a device is ready.
    wake_.wait_until(deadline);
  }
}

void TonePlayer::leave_device(const std::string& reason) {
  close_in_background(std::move(output_));
  stream_.reset();
  tell("The sound stopped: the sound device failed (" + reason +
       "). The tones went on being timed in silence.");
  last_try_ns_ = monotonic_ns();
}

void TonePlayer::play_stream() {
  if (!begin_stream()) return;
  try {
    while (stream_step()) {
    }
  } catch (const PcmFailure& failure) {
    leave_device(failure.what());
  }
}

// Starts the stream at the first tone that has not begun in M: at once for a run the
// model holds still for, at its start for a tone that joins one timed by the clock.
bool TonePlayer::begin_stream() {
  for (;;) {
    if (stopping_) return false;
    const std::int64_t now = monotonic_ns();
    std::int64_t deadline = -1;
    {
      std::lock_guard lock(control_.mutex());
      ToneSchedule& schedule = control_.schedule();
      const double m = control_.advance(now);
      // A tone that began in M a moment ago (while the last stream was being dropped)
      // still starts the stream: M holds still for that moment.
      // While M runs (a device back after a failure), only a tone that begins about now
      // starts it: the lead-in before it makes up for the moment since.
      const double late = static_cast<double>(ns_to_frames(
          control_.model_clock().frozen() ? lost_sound_ns : join_start_ns, model_rate_hz));
      const PlannedTone* first = nullptr;
      for (const PlannedTone& tone : schedule.plan())
        if (tone.start >= m - late) {
          first = &tone;
          break;
        }
      if (first != nullptr && first->start <= m + 1) {
        start_stream_at(*first, m, now);
        return true;
      }
      if (first != nullptr) {
        deadline = control_.model_clock().time_of(first->start, now);
      } else if (schedule.plan().empty() && now < keep_alive_until_ns_ && lead_ > 0) {
        start_silent_stream(m, now);
        return true;
      } else if (schedule.plan().empty()) {
        control_.set_stream(ToneControl::Stream::stopped);
        return false;
      } else {
        deadline = control_.model_clock().time_of(schedule.plan().front().end, now);
      }
      schedule.forget_before(m);
    }
    wake_.wait_until(deadline);
  }
}

// The device's start-up time (from a stream's first write to its first sample heard) for
// a stream of this kind, as the last such stream settled: a stream that starts from idle
// takes longer on some servers (PipeWire wakes its graph: about 60 ms, against a few for
// a stream started again at once).
std::int64_t TonePlayer::expected_start_up_ns(bool from_idle) const {
  const std::int64_t known = from_idle ? idle_start_up_ns_ : restart_start_up_ns_;
  const std::int64_t other = from_idle ? restart_start_up_ns_ : idle_start_up_ns_;
  return std::max<std::int64_t>(known >= 0 ? known : other, 0);
}

// Resets what is followed of the stream that begins now (lock held).
void TonePlayer::begin_following(std::int64_t now) {
  control_.set_stream(ToneControl::Stream::running);
  written_ = heard_ = 0;
  heard_moved_ns_ = quiet_since_ns_ = now;
  offset_ = static_cast<double>(stream_->position());
  stream_lead_ = lead_;
  settling_.reset();
  anchored_ = false;
  loss_watch_.reset();
}

// The stream starts with `tone` (lock held), preceded by the silence that puts its sound
// the lead L after its start in M, as a running stream would have played it. The first
// stream on a device holds M still until it is heard (and so takes in the device's
// start-up time); a later one keeps the lead, M runs on, and the start-up time expected
// is taken off the silence. What that start-up really was is seen when the stream's
// delay settles: the stream keeps the lead it got (anchor()).
void TonePlayer::start_stream_at(const PlannedTone& tone, double m, std::int64_t now) {
  ModelClock& clock = control_.model_clock();
  const int rate = output_->rate_hz();
  const bool keeps_lead = lead_ > 0;
  from_idle_ = now - stopped_ns_ >= idle_after_ns;
  // Before a lead is known: the one a device without latency of its own has, and the
  // time its delay takes to settle, so that M, standing still until then, goes on no
  // further than the tone's start (the second play_tone must wait for all of a short
  // first tone).
  const std::int64_t lead_ns =
      lead_ > 0 ? frames_to_ns(lead_, rate)
                : frames_to_ns(static_cast<std::int64_t>(output_->period_frames()), rate) +
                      lead_margin_ns + SettlingDelay::span_ns + settle_slack_ns;
  const std::int64_t start_up_ns = keeps_lead ? expected_start_up_ns(from_idle_) : 0;
  const std::int64_t already_ns =
      frames_to_ns(static_cast<std::int64_t>(std::max(m - tone.start, 0.0)), model_rate_hz);
  const std::int64_t lead_in =
      std::max<std::int64_t>(ns_to_frames(lead_ns - start_up_ns - already_ns, rate), 0);
  if (keeps_lead && clock.frozen()) {
    clock.run_by_clock(now);
    control_.notify_waiters();
  }
  stream_->begin_at(tone, control_.schedule(), lead_in);
  begun_silent_ = false;
  begin_following(now);
}

// After silence_tones the stream starts again at once with silence (lock held), so that
// it is heard the lead L behind M again before the next tone comes. Until its delay
// settles it holds little (what the lead allows beyond the server's own latency) and
// the next tone waits a moment for it: then the stream is put where the lead says, and
// the silence heard before the tone is the model's, whatever the start-up took.
void TonePlayer::start_silent_stream(double m, std::int64_t now) {
  from_idle_ = false;
  const std::int64_t lead_in = std::max<std::int64_t>(
      ns_to_frames(frames_to_ns(lead_, output_->rate_hz()) - expected_start_up_ns(false),
                   model_rate_hz),
      0);
  stream_->begin_silent_at(m - static_cast<double>(lead_in), control_.schedule());
  begun_silent_ = true;
  begin_following(now);
  keep_alive_until_ns_ = 0;
}

// The stream's delay can be believed (or has been waited for long enough): from here on
// M follows what is heard (lock held), L after it on the first stream of a device, the
// stream's own lead on a later one. A later stream that has played only silence is put
// where the lead L says (as near as the silence written allows); one whose first tone is
// written keeps the lead its start-up left it, so that M neither jumps nor stands still.
void TonePlayer::anchor(const PcmOutput::Levels& levels, std::int64_t now) {
  anchored_ = true;
  const bool settled = settling_.settled();
  if (settled) (from_idle_ ? idle_start_up_ns_ : restart_start_up_ns_) = settling_.start_up_ns();
  if (lead_ == 0) {
    on_first_heard(levels);
    stream_lead_ = lead_;
    return;
  }
  if (!settled) return;
  const double ratio = device_ratio();
  const double m = control_.model_clock().peek(now) * ratio;
  const double written = static_cast<double>(written_), heard = static_cast<double>(heard_);
  if (stream_->can_move_silence()) {
    // Silence already written past M, or past the next tone's start, stays.
    double offset = std::min(m - static_cast<double>(lead_) - heard, m - written);
    if (const PlannedTone* next = control_.schedule().planned(stream_->next_serial()))
      offset = std::min(offset, next->start * ratio - written);
    stream_->move_silence_to((offset + written) / ratio);
    offset_ = offset;
  }
  const double own = m - offset_ - heard;
  // No less than the server's latency and a period: the writer's margin is what a short
  // start-up took.
  const double low = static_cast<double>(lead_ - ns_to_frames(lead_margin_ns, output_->rate_hz()));
  const double high = static_cast<double>(lead_ + ns_to_frames(lost_sound_ns, output_->rate_hz()));
  stream_lead_ = static_cast<std::int64_t>(std::clamp(own, low, high));
}

void TonePlayer::on_first_heard(const PcmOutput::Levels& levels) {
  // A device paced by the clock holds all it has been given itself, however much a device
  // that took it at once made that.
  const std::size_t buffered =
      output_->silent_when_starved()
          ? levels.queued
          : output_->buffer_frames() - std::min(levels.room, output_->buffer_frames());
  lead_ = stream_lead_frames(static_cast<std::int64_t>(levels.queued),
                             static_cast<std::int64_t>(buffered), output_->period_frames(),
                             output_->rate_hz());
  note([this](PlayerStats& s) { s.lead_frames = lead_; });
}

// Until the stream is heard, M stands still at its start, as it does while a device
// opens, so that the first tone's count starts with its sound; a device silent for
// longer than the hold is followed by the clock until it plays.
void TonePlayer::hold_until_heard(std::int64_t now) {
  ModelClock& clock = control_.model_clock();
  if (now - stream_started_ns_ < stream_start_hold_ns) {
    if (!clock.frozen()) clock.freeze(now);
  } else if (clock.frozen()) {
    clock.run_by_clock(now);
    control_.notify_waiters();
  }
}

// A device that has taken far more than it could have played since the stream began
// plays nothing in real time (null, file, or plugins around them): it is paced by the
// clock from here on. Told apart within the first moments of its first stream, or, where
// that stream's sound was too short to tell, of a later one: a device is known to play
// in real time only once it has been seen holding samples after those moments.
bool TonePlayer::check_pace(std::int64_t heard, std::int64_t now) {
  const int rate = output_->rate_hz();
  const std::size_t period = output_->period_frames(), buffer = output_->buffer_frames();
  const std::int64_t elapsed = now - stream_started_ns_;
  if (heard > ns_to_frames(elapsed, rate) + static_cast<std::int64_t>(3 * buffer)) {
    auto paced = std::make_unique<PacedPcmOutput>(rate, period, buffer, std::move(output_));
    paced->adopt_started(stream_started_ns_, written_);
    output_ = std::move(paced);
    pace_known_ = true;
    note([](PlayerStats& s) { s.paced = true; });
    // What was taken for heard so far was what the device took: from here on it is what
    // the clock has played.
    heard_ = std::min(heard_, ns_to_frames(elapsed, rate));
    settling_.reset();
    return true;
  }
  if ((elapsed >= pace_check_ns && heard < written_) || output_->silent_when_starved())
    pace_known_ = true;
  return false;
}

// `still_ns`: how long the heard position had stood still before it moved at this look.
void TonePlayer::follow_device(double heard_model, bool moved, std::int64_t still_ns,
                               std::int64_t now) {
  ModelClock& clock = control_.model_clock();
  const double ratio = device_ratio();
  const double device_m = heard_model + static_cast<double>(stream_lead_) / ratio;
  const bool was_frozen = clock.frozen();
  const double before = clock.peek(now);
  FollowStep step = follow_step(moved, was_frozen, before, device_m, model_rate_hz);
  // What a device lost is told once it plays steadily again; M runs by the clock
  // meanwhile.
  if (loss_watch_.watching() || step.action == Follow::moved_on) {
    if (!loss_watch_.told(now, heard_, heard_moved_ns_, still_ns, output_->rate_hz())) return;
    step = follow_step(true, was_frozen, before, device_m, model_rate_hz);
  }
  if (step.action == Follow::by_clock) return;
  if (step.action == Follow::moved_on) {
    offset_ += step.lost * ratio;
    stream_->skip_to(stream_->model_position() + step.lost, control_.schedule());
    note([](PlayerStats& s) { ++s.lost_sound; });
  }
  clock.follow(device_m + step.lost, now);
  if (was_frozen || clock.peek(now) > before + waiter_jump_frames) control_.notify_waiters();
}

bool TonePlayer::stream_step() {
  if (stopping_) return false;
  bool silenced = false;
  {
    std::lock_guard lock(control_.mutex());
    if (control_.silence_count() != silence_seen_) {
      silence_seen_ = control_.silence_count();
      silenced = true;
    }
  }
  if (silenced && !silence_stream()) return false;
  const PcmOutput::Levels levels = output_->levels();
  const std::int64_t now = monotonic_ns();
  std::int64_t heard = written_ - static_cast<std::int64_t>(levels.queued);
  // A device found to take samples faster than real time is looked at again, paced.
  if (written_ > 0 && !pace_known_ && check_pace(heard, now)) return true;
  if (written_ > 0 && !anchored_)
    settling_.look(now - stream_started_ns_, heard, output_->rate_hz());
  // A sound server that has just taken a stream reports little or no delay until it
  // has timed it: nothing can have been heard faster than the clock ran.
  // A stream with no delay at all before anything of it was heard has not been timed yet
  // (a device that takes everything at once shows it for good, and is heard after the hold).
  if (written_ > 0 && heard_ == 0 && levels.queued == 0 && !output_->silent_when_starved() &&
      now - stream_started_ns_ < stream_start_hold_ns)
    heard = 0;
  else if (written_ > 0)
    heard = std::min(heard, ns_to_frames(now - stream_started_ns_, output_->rate_hz()) +
                                static_cast<std::int64_t>(output_->period_frames()));
  const bool moved = heard > heard_;
  const std::int64_t still_ns = moved ? now - heard_moved_ns_ : 0;
  if (moved) {
    heard_ = heard;
    heard_moved_ns_ = now;
  }
  if (stalled(levels.queued, heard_moved_ns_, now, times_)) {
    leave_device("the device stopped taking sound");
    return false;
  }
  const double ratio = device_ratio();
  std::size_t frames = 0;
  std::int64_t deadline = 0;
  bool for_room = false;
  bool quiet_over = false;
  {
    std::lock_guard lock(control_.mutex());
    ToneSchedule& schedule = control_.schedule();
    if (!anchored_ && heard_ > 0 &&
        (settling_.settled() || now - stream_started_ns_ >= stream_start_hold_ns))
      anchor(levels, now);
    if (anchored_)
      follow_device((offset_ + static_cast<double>(heard_)) / ratio, moved, still_ns, now);
    else if (written_ > 0 && lead_ == 0)
      hold_until_heard(now);
    const double m = control_.advance(now);
    const bool active = schedule.timeline().tone_active();
    if (!active && !control_.heard() && !stream_->in_run() &&
        (offset_ + static_cast<double>(heard_)) / ratio >= stream_->sound_end())
      control_.set_heard(true);
    const PlannedTone* next = schedule.planned(stream_->next_serial());
    const bool sound_known = stream_->in_run() || next != nullptr;
    // A stream started again with silence is kept short and its next tone waits a moment,
    // until its delay settles: then it can be put where the lead says.
    const bool settling =
        begun_silent_ && !anchored_ && !stream_->in_run() &&
        (next == nullptr ||
         m < next->start + static_cast<double>(ns_to_frames(settle_wait_ns, model_rate_hz)));
    stream_->hold_tones(settling);
    std::size_t renderable = stream_->renderable(schedule, m, output_->buffer_frames());
    if (settling) renderable = std::min(renderable, settling_room(levels));
    frames = frames_to_write(renderable, levels.room, sound_known, output_->period_frames());
    if (frames > 0) frames = stream_->render(block_.data(), frames, schedule, m);
    if (sound_known || active || !control_.heard()) quiet_since_ns_ = now;
    quiet_over = frames == 0 && now - quiet_since_ns_ >= times_.quiet_stop_ns;
    if (quiet_over) control_.set_stream(ToneControl::Stream::stopped);
    for_room = sound_known && renderable > levels.room;
    deadline = next_look(m, levels, for_room, now);
  }
  if (quiet_over) {
    output_->drain();
    stopped_ns_ = monotonic_ns();
    return false;
  }
  if (frames > 0) {
    if (written_ == 0) {
      stream_started_ns_ = now;
      note([now](PlayerStats& s) {
        s.last_start_ns = now;
        ++s.starts;
        s.sound_card = true;
      });
    }
    output_->write(block_.data(), frames);
    polled_ready_ = false;
    written_ += static_cast<std::int64_t>(frames);
    note([this](PlayerStats& s) { s.underruns = output_->underruns(); });
    return true;
  }
  sleep_until(deadline, for_room);
  return true;
}

// silence_tones: the wave stops at once. A stream that still holds sound not yet heard
// drops it and stops (to be started again at once with silence); one that holds only
// silence runs on, keeping the lead it has: true then.
bool TonePlayer::silence_stream() {
  const std::int64_t seen = monotonic_ns();
  const std::int64_t heard = written_ - static_cast<std::int64_t>(output_->levels().queued);
  const double ratio = device_ratio();
  bool only_silence = false;
  {
    std::lock_guard lock(control_.mutex());
    only_silence = written_ > 0 && !stream_->in_run() &&
                   (offset_ + static_cast<double>(heard)) / ratio >= stream_->sound_end();
  }
  if (!only_silence) output_->drop();
  const std::int64_t dropped = monotonic_ns();
  {
    std::lock_guard lock(control_.mutex());
    stream_->cut(control_.schedule());
    // A tone queued from now on joins a stream that runs on: M need not wait for one to
    // start.
    control_.set_stream(only_silence ? ToneControl::Stream::running : ToneControl::Stream::stopped);
  }
  if (!only_silence) {
    stopped_ns_ = dropped;
    keep_alive_until_ns_ = dropped + times_.quiet_stop_ns;
  }
  note([&](PlayerStats& s) {
    s.last_silenced_ns = seen;
    s.last_drop_ns = dropped;
  });
  return only_silence;
}

// What a stream started again may hold while its delay settles: a period and the margin,
// so that once it has settled its silence is heard no more than the lead behind M.
std::size_t TonePlayer::settling_room(const PcmOutput::Levels& levels) const {
  const std::size_t buffer = output_->buffer_frames();
  const std::size_t held = buffer - std::min(levels.room, buffer);
  const std::size_t allowed = output_->period_frames() + static_cast<std::size_t>(ns_to_frames(
                                                             lead_margin_ns, output_->rate_hz()));
  return held < allowed ? allowed - held : 0;
}

// When to look at the device again (lock held): when a period of room is free for sound
// that is known (polled where the device can be), when M reaches the end of a tone held open, when
// M has moved half a period past the silence written, when the last tone has been heard, when the
// quiet stops the stream, or when a device standing still counts as stalled.
std::int64_t TonePlayer::next_look(double m, const PcmOutput::Levels& levels, bool for_room,
                                   std::int64_t now) {
  const std::size_t queued = levels.queued;
  const ModelClock& clock = control_.model_clock();
  const ToneSchedule& schedule = control_.schedule();
  const int rate = output_->rate_hz();
  const double ratio = device_ratio();
  const auto period = static_cast<std::int64_t>(output_->period_frames());
  std::int64_t deadline = now + frames_to_ns(period, rate);
  const auto sooner = [&deadline](std::int64_t at) {
    if (at >= 0) deadline = std::min(deadline, at);
  };
  if (const auto held = stream_->held_at(schedule)) {
    deadline = now + times_.quiet_stop_ns;
    sooner(clock.time_of(*held, now));
  } else if (!stream_->in_run()) {
    deadline = now + times_.quiet_stop_ns;
    sooner(clock.time_of(
        std::max(m, stream_->model_position()) + static_cast<double>(period) / (2 * ratio), now));
    sooner(quiet_since_ns_ + times_.quiet_stop_ns);
  }
  if (!control_.heard() && !schedule.timeline().tone_active()) {
    const double left = stream_->sound_end() * ratio - (offset_ + static_cast<double>(heard_));
    sooner(now + frames_to_ns(std::max<std::int64_t>(static_cast<std::int64_t>(left), 0), rate));
  }
  if (queued > 0) sooner(heard_moved_ns_ + times_.stall_ns);
  if ((written_ > 0 && !anchored_ && now - stream_started_ns_ < stream_start_hold_ns) ||
      loss_watch_.looks_often(now, heard_moved_ns_))
    sooner(now + SettlingDelay::look_ns);
  // Sound waiting for room: a period of it is free once the device has played what
  // fills the rest (a device without descriptors to poll, or with useless ones, is
  // looked at again then).
  if (for_room)
    sooner(now +
           frames_to_ns(std::max<std::int64_t>(period - static_cast<std::int64_t>(levels.room), 0),
                        rate));
  return std::max(deadline, now + min_sleep_ns);
}

// Waits for the deadline, or for room on the device's descriptors. A device whose
// descriptors say ready while it has no period of room (PipeWire's plugin signals any
// room at all) would spin the player: once seen, it is waited for by the clock alone.
void TonePlayer::sleep_until(std::int64_t deadline_ns, bool for_room) {
  if (for_room && polled_ready_) descriptors_useless_ = true;
  polled_ready_ = false;
  if (for_room && !descriptors_useless_) {
    poll_fds_ = output_->room_descriptors();
    if (!poll_fds_.empty()) {
      wake_.wait_until(deadline_ns, poll_fds_);
      output_->room_events(poll_fds_);
      for (const pollfd& fd : poll_fds_)
        if (fd.revents != 0) polled_ready_ = true;
      return;
    }
  }
  wake_.wait_until(deadline_ns);
}

}  // namespace zolt
