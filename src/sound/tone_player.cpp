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
// A stream's start-up time is read this long after its first write, once the sound
// server reports a settled delay.
constexpr std::int64_t start_settle_ns = 150'000'000;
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

// L is taken when the stream is first heard: a server reports its latency beyond the
// buffer only once it plays.
// The stream starts with `tone` (lock held), preceded by the silence that puts its sound
// the lead L after its start in M, as a running stream would have played it, so that
// the silence heard between two streams is the model's. The first stream on a device
// holds M still until it is heard (and so takes in the device's start-up time); a later
// one keeps the lead the sound had, M runs on, and the device's start-up time measured
// on the stream before is taken off the silence.
void TonePlayer::start_stream_at(const PlannedTone& tone, double m, std::int64_t now) {
  ModelClock& clock = control_.model_clock();
  const int rate = output_->rate_hz();
  const bool keeps_lead = lead_ > 0 && (start_latency_ns_ >= 0 || !clock.frozen());
  // Before a lead is known, the one a device without latency of its own has.
  const std::int64_t lead_ns =
      lead_ > 0 ? frames_to_ns(lead_, rate)
                : frames_to_ns(static_cast<std::int64_t>(output_->period_frames()), rate) +
                      lead_margin_ns;
  const std::int64_t latency_ns = keeps_lead ? std::max<std::int64_t>(start_latency_ns_, 0) : 0;
  const std::int64_t already_ns =
      frames_to_ns(static_cast<std::int64_t>(std::max(m - tone.start, 0.0)), model_rate_hz);
  const std::int64_t lead_in =
      std::max<std::int64_t>(ns_to_frames(lead_ns - latency_ns - already_ns, rate), 0);
  if (keeps_lead && clock.frozen()) {
    clock.run_by_clock(now);
    control_.notify_waiters();
  }
  stream_->begin_at(tone, control_.schedule(), lead_in);
  control_.set_stream(ToneControl::Stream::running);
  written_ = heard_ = 0;
  heard_moved_ns_ = quiet_since_ns_ = now;
  offset_ = static_cast<double>(stream_->position());
  lead_known_ = keeps_lead;
  start_measured_ = false;
}

// After silence_tones the stream starts again at once with silence, up to M, so that the
// sound is heard the lead L behind M again before the next tone comes: a tone after a
// short quiet then joins a running stream, and the silence heard is the model's.
void TonePlayer::start_silent_stream(double m, std::int64_t now) {
  const std::int64_t lead_in =
      std::max<std::int64_t>(ns_to_frames(frames_to_ns(lead_, output_->rate_hz()) -
                                              std::max<std::int64_t>(start_latency_ns_, 0),
                                          model_rate_hz),
                             0);
  stream_->begin_silent_at(m - static_cast<double>(lead_in), control_.schedule());
  control_.set_stream(ToneControl::Stream::running);
  written_ = heard_ = 0;
  heard_moved_ns_ = quiet_since_ns_ = now;
  offset_ = static_cast<double>(stream_->position());
  lead_known_ = true;
  start_measured_ = false;
  keep_alive_until_ns_ = 0;
}

// The device's start-up time (from a stream's first write to its first sample heard),
// read once the stream has settled: the next stream's lead-in allows for it.
void TonePlayer::measure_start_latency(std::int64_t now) {
  const std::int64_t started_ns = stream_started_ns_;
  if (start_measured_ || written_ == 0 || heard_ == 0 || now - started_ns < start_settle_ns) return;
  start_measured_ = true;
  const std::int64_t first_heard_ns = now - frames_to_ns(heard_, output_->rate_hz());
  start_latency_ns_ = std::clamp<std::int64_t>(first_heard_ns - started_ns, 0, lost_sound_ns);
}

void TonePlayer::on_first_heard(const PcmOutput::Levels& levels) {
  const std::size_t buffered =
      output_->buffer_frames() - std::min(levels.room, output_->buffer_frames());
  lead_ = stream_lead_frames(static_cast<std::int64_t>(levels.queued),
                             static_cast<std::int64_t>(buffered), output_->period_frames(),
                             output_->rate_hz());
  lead_known_ = true;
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
void TonePlayer::check_pace(std::int64_t heard, std::int64_t now) {
  const int rate = output_->rate_hz();
  const std::size_t period = output_->period_frames(), buffer = output_->buffer_frames();
  const std::int64_t elapsed = now - stream_started_ns_;
  if (heard > ns_to_frames(elapsed, rate) + static_cast<std::int64_t>(3 * buffer)) {
    auto paced = std::make_unique<PacedPcmOutput>(rate, period, buffer, std::move(output_));
    paced->adopt_started(stream_started_ns_, written_);
    output_ = std::move(paced);
    pace_known_ = true;
    note([](PlayerStats& s) { s.paced = true; });
  } else if ((elapsed >= pace_check_ns && heard < written_) || output_->silent_when_starved()) {
    pace_known_ = true;
  }
}

void TonePlayer::follow_device(double heard_model, bool moved, std::int64_t now) {
  ModelClock& clock = control_.model_clock();
  const double ratio = static_cast<double>(output_->rate_hz()) / model_rate_hz;
  const double device_m = heard_model + static_cast<double>(lead_) / ratio;
  const bool was_frozen = clock.frozen();
  const double before = clock.peek(now);
  const FollowStep step = follow_step(moved || was_frozen, before, device_m, model_rate_hz);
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
  if (silenced) {
    const std::int64_t seen = monotonic_ns();
    output_->drop();
    {
      std::lock_guard lock(control_.mutex());
      stream_->cut(control_.schedule());
      control_.set_stream(ToneControl::Stream::stopped);
    }
    const std::int64_t dropped = monotonic_ns();
    keep_alive_until_ns_ = dropped + times_.quiet_stop_ns;
    note([&](PlayerStats& s) {
      s.last_silenced_ns = seen;
      s.last_drop_ns = dropped;
    });
    return false;
  }
  const PcmOutput::Levels levels = output_->levels();
  const std::int64_t now = monotonic_ns();
  std::int64_t heard = written_ - static_cast<std::int64_t>(levels.queued);
  if (written_ > 0 && !pace_known_) check_pace(heard, now);
  // A sound server that has just taken a stream reports little or no delay until it
  // has timed it: nothing can have been heard faster than the clock ran.
  // A stream with no delay at all before anything of it was heard has not been timed yet
  // (a device that takes everything at once shows it for good, and is heard after the hold).
  const std::int64_t started_ns = stream_started_ns_;
  if (written_ > 0 && heard_ == 0 && levels.queued == 0 && !output_->silent_when_starved() &&
      now - started_ns < stream_start_hold_ns)
    heard = 0;
  else if (written_ > 0)
    heard = std::min(heard, ns_to_frames(now - started_ns, output_->rate_hz()) +
                                static_cast<std::int64_t>(output_->period_frames()));
  const bool moved = heard > heard_;
  if (moved) {
    heard_ = heard;
    heard_moved_ns_ = now;
  }
  if (stalled(levels.queued, heard_moved_ns_, now, times_)) {
    leave_device("the device stopped taking sound");
    return false;
  }
  if (moved && !lead_known_) on_first_heard(levels);
  if (moved) measure_start_latency(now);
  const double ratio = static_cast<double>(output_->rate_hz()) / model_rate_hz;
  std::size_t frames = 0;
  std::int64_t deadline = 0;
  bool for_room = false;
  bool quiet_over = false;
  {
    std::lock_guard lock(control_.mutex());
    ToneSchedule& schedule = control_.schedule();
    if (lead_known_)
      follow_device((offset_ + static_cast<double>(heard_)) / ratio, moved, now);
    else if (written_ > 0)
      hold_until_heard(now);
    const double m = control_.advance(now);
    const bool active = schedule.timeline().tone_active();
    if (!active && !control_.heard() && !stream_->in_run() &&
        (offset_ + static_cast<double>(heard_)) / ratio >= stream_->sound_end())
      control_.set_heard(true);
    const bool next_known = schedule.planned(stream_->next_serial()) != nullptr;
    const bool sound_known = stream_->in_run() || next_known;
    const std::size_t renderable = stream_->renderable(schedule, m, output_->buffer_frames());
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
  const double ratio = static_cast<double>(rate) / model_rate_hz;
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
