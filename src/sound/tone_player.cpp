#include "sound/tone_player.h"

#include <pthread.h>

#include <algorithm>

#include "sound/paced_pcm_output.h"

namespace zolt {
namespace {

constexpr std::int64_t ns_per_second = 1000000000;
// While nothing sounds the stream is kept this far ahead, so that a new tone is heard
// within 30 ms, not after a whole buffer; the player tops it up a period at a time when
// a period less than this is left.
constexpr std::int64_t silence_fill_ns = 30'000'000;
// The silent timer's sizes, as a device's: 10 ms periods, 60 ms buffer at 48 kHz.
constexpr int silent_rate_hz = 48000;
constexpr std::size_t silent_period_frames = 480;
constexpr std::size_t silent_buffer_frames = 2880;
// A tone's end is held open for a caller only while the device has more than a period
// and this much more queued: the hold never starves the device.
constexpr std::int64_t hold_margin_ns = 5'000'000;

// A running device whose room and delay have not moved for its buffer's length and this
// much more has stopped taking sound (a stream held by its server, a stuck card): the
// tones go on being timed without it, rather than every caller waiting for ever.
constexpr std::int64_t stall_limit_ns = 1'000'000'000;

// The shortest sleep of the player between two looks at the device: a device whose
// room lags its delay must not spin it.
constexpr std::int64_t min_sleep_ns = 1'000'000;

std::int64_t frames_to_ns(std::int64_t frames, int rate_hz) {
  return frames * ns_per_second / rate_hz;
}

}  // namespace

TonePlayer::TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device)
    : control_(control), wake_(wake), open_device_(std::move(open_device)) {
  thread_ = std::thread([this] {
    // Named so that a look at the process's threads tells the player apart.
    pthread_setname_np(pthread_self(), "zolt-sound");
    run();
  });
}

TonePlayer::~TonePlayer() {
  stopping_ = true;
  wake_.notify();
  thread_.join();
}

PlayerStats TonePlayer::stats() const {
  std::lock_guard lock(stats_mutex_);
  return stats_;
}

std::string TonePlayer::closing_notice() const {
  std::lock_guard lock(stats_mutex_);
  return notice_;
}

void TonePlayer::run() {
  while (wait_for_tone()) {
    prepare_output();
    std::int64_t idle_since_ns = -1;
    for (bool ended = false; !ended;) {
      if (stopping_) {
        try {
          output_->drop();
        } catch (const PcmFailure&) {
          // Ending anyway: what the device still held is of no more use.
        }
        return;
      }
      try {
        ended = step_stream(idle_since_ns);
      } catch (const PcmFailure& failure) {
        device_failed(failure.what());
      }
    }
  }
}

bool TonePlayer::wait_for_tone() {
  for (;;) {
    if (stopping_) return false;
    {
      std::lock_guard lock(control_.mutex());
      if (control_.timeline().tone_active()) return true;
    }
    wake_.wait_until(-1);
  }
}

void TonePlayer::prepare_output() {
  const bool retry = silent_timer_ && monotonic_ns() - quiet_since_ns_ >= retry_pause_ns;
  if (!output_ || retry) {
    try {
      output_ = open_device_();
      silent_timer_ = false;
    } catch (const PcmFailure& failure) {
      std::lock_guard lock(stats_mutex_);
      if (notice_.empty())
        notice_ = std::string("No sound could be played: the sound device could not be opened (") +
                  failure.what() + "). The tones were timed in silence.";
    }
    if (!output_) use_silent_timer(silent_rate_hz);
  }
  if (!engine_ || engine_->rate_hz() != output_->rate_hz())
    engine_ = std::make_unique<ToneEngine>(control_, output_->rate_hz());
  block_.resize(output_->period_frames());
  std::lock_guard lock(stats_mutex_);
  stats_.sound_card = !silent_timer_;
  stats_.rate_hz = output_->rate_hz();
  stats_.period_frames = output_->period_frames();
  stats_.buffer_frames = output_->buffer_frames();
}

void TonePlayer::use_silent_timer(int rate_hz) {
  const std::size_t scale = static_cast<std::size_t>(rate_hz) / silent_rate_hz;
  output_ = std::make_unique<PacedPcmOutput>(
      rate_hz, silent_period_frames * std::max<std::size_t>(scale, 1),
      silent_buffer_frames * std::max<std::size_t>(scale, 1));
  silent_timer_ = true;
}

void TonePlayer::device_failed(const std::string& reason) {
  {
    std::lock_guard lock(stats_mutex_);
    if (notice_.empty())
      notice_ = "The sound stopped: the sound device failed (" + reason +
                "). The tones went on being timed in silence.";
    stats_.sound_card = false;
  }
  use_silent_timer(engine_->rate_hz());
}

void TonePlayer::cut_off() {
  const std::int64_t seen = monotonic_ns();
  // A stream that has stopped holds nothing; dropping it would only cost the first tone
  // after a restart a reconnection through the sound server.
  if (output_->running()) output_->drop();
  engine_->cut();
  quiet_since_ns_ = seen;
  std::lock_guard lock(stats_mutex_);
  stats_.last_silenced_ns = seen;
  stats_.last_drop_ns = monotonic_ns();
}

void TonePlayer::note_start(std::size_t queued_before, std::size_t written) {
  const std::int64_t now = monotonic_ns();
  const std::size_t after = output_->queued_frames();
  std::lock_guard lock(stats_mutex_);
  stats_.last_start_ns = now;
  stats_.last_start_queued_frames = queued_before;
  stats_.last_start_device_delay_frames =
      after > queued_before + written ? after - queued_before - written : 0;
  stats_.starts = engine_->starts();
}

std::size_t TonePlayer::hold_guard_frames() const {
  return output_->period_frames() +
         static_cast<std::size_t>(hold_margin_ns * output_->rate_hz() / ns_per_second);
}

bool TonePlayer::heard_check(std::size_t queued) {
  std::lock_guard lock(control_.mutex());
  if (control_.heard()) return true;
  if (control_.timeline().tone_active() || engine_->running()) return false;
  const std::int64_t played = engine_->position() - static_cast<std::int64_t>(queued);
  if (played < engine_->sound_end()) return false;
  control_.set_heard(true);
  quiet_since_ns_ = monotonic_ns();  // the pause before reopening counts from here
  return true;
}

void TonePlayer::check_progress(const PcmOutput::Levels& levels) {
  const std::int64_t now = monotonic_ns();
  if (!output_->running() || levels.room != last_levels_.room ||
      levels.queued != last_levels_.queued) {
    last_levels_ = levels;
    last_progress_ns_ = now;
    return;
  }
  const std::int64_t stalled_for =
      now - last_progress_ns_ -
      frames_to_ns(static_cast<std::int64_t>(output_->buffer_frames()), output_->rate_hz());
  if (stalled_for > stall_limit_ns) throw PcmFailure("the device stopped taking sound");
}

// One round of the stream: writes what the device has room for, or sleeps until it
// has. Returns true when the stream has stopped (silenced, or idle past the grace time).
bool TonePlayer::step_stream(std::int64_t& idle_since_ns) {
  // Before anything else: asking the device how it stands can take a sound server's
  // round trip.
  if (engine_->silence_pending()) {
    cut_off();
    return true;
  }
  const std::size_t period = output_->period_frames();
  const std::size_t buffer = output_->buffer_frames();
  // The fill is judged by the device's ring (its room), the delay only serves for when
  // sound is heard: through a sound server the delay also counts the server's latency.
  const PcmOutput::Levels levels = output_->levels();
  check_progress(levels);
  const std::size_t room = std::min(levels.room, buffer);
  const std::size_t filled = output_->running() ? buffer - room : 0;
  const std::size_t queued = levels.queued;
  bool sounding = engine_->running();
  if (!sounding) {
    std::lock_guard lock(control_.mutex());
    sounding = control_.timeline().tone_active();
  }
  const std::size_t idle_fill =
      output_->silent_when_starved()
          ? 0
          : static_cast<std::size_t>(silence_fill_ns * output_->rate_hz() / ns_per_second);
  std::size_t target = sounding ? buffer : idle_fill;
  // The last tone's closing step must be written out to be heard, whatever the fill.
  const std::int64_t tail = engine_->tail_end() - engine_->position();
  if (!sounding && tail > 0)
    target = std::min(buffer, std::max(target, filled + static_cast<std::size_t>(tail)));
  const int rate = output_->rate_hz();
  // Written a period at a time (less only to reach a smaller target), so that the
  // player wakes about once a period.
  const std::size_t wanted = filled < target ? std::min(period, target - filled) : 0;
  if (wanted > 0 && room >= wanted) {
    const std::size_t frames = std::min({room, target - filled, period});
    const HoldRule hold = filled > hold_guard_frames() ? HoldRule::always : HoldRule::never;
    const std::uint64_t starts = engine_->starts();
    const RenderResult result = engine_->render(block_.data(), frames, hold);
    if (result.silenced) {
      cut_off();
      return true;
    }
    if (result.frames > 0) {
      output_->write(block_.data(), result.frames);
      if (engine_->starts() != starts) note_start(queued, result.frames);
    }
    {
      std::lock_guard lock(stats_mutex_);
      stats_.late_joins = engine_->late_joins();
      stats_.underruns = output_->underruns();
    }
    if (result.held) {
      // Until the next tone is queued (which wakes the player) or the slack above the
      // guard has played; at least the shortest sleep, as a device's room can lag.
      const auto slack = static_cast<std::int64_t>(filled + result.frames) -
                         static_cast<std::int64_t>(hold_guard_frames());
      const std::int64_t now = monotonic_ns();
      wake_.wait_until(
          now + std::max(frames_to_ns(std::max<std::int64_t>(slack, 0), rate), min_sleep_ns));
      return false;
    }
    // The stream goes on as a stream with nothing sounding: looked at afresh at once.
    if (result.ended) return false;
    if (result.frames == frames) {
      // With less than another period free, the device says when there is: no second
      // look now.
      const std::size_t room_left = room - frames;
      if (room_left < period && sounding)
        wait_for_room(monotonic_ns() + frames_to_ns(period - room_left, rate));
      return false;
    }
  }
  const bool heard = heard_check(queued);
  const std::int64_t now = monotonic_ns();
  if (sounding) {
    idle_since_ns = -1;
  } else {
    if (idle_since_ns < 0) idle_since_ns = now;
    if (heard && now - idle_since_ns >= grace_ns) {
      output_->drain();
      return true;
    }
  }
  // Sleep until a period's room has freed below the target, until the last tone's
  // sound has been heard, until the grace time is over, or a notice.
  std::int64_t wait_frames =
      static_cast<std::int64_t>(filled + period) - static_cast<std::int64_t>(target);
  if (target == 0) wait_frames = grace_ns * rate / ns_per_second;
  if (!heard && !sounding) {
    const std::int64_t played = engine_->position() - static_cast<std::int64_t>(queued);
    wait_frames = std::min(wait_frames, engine_->sound_end() - played);
  }
  std::int64_t deadline = now + frames_to_ns(wait_frames, rate);
  if (!sounding && heard) deadline = std::min(deadline, idle_since_ns + grace_ns);
  deadline = std::max(deadline, now + min_sleep_ns);
  if (wanted > 0) {
    wait_for_room(deadline);
  } else {
    wake_.wait_until(deadline);
  }
  return false;
}

// Waits for a period of room: the device's descriptors say when, `expected_ns` (when
// the room should be there by the clock) plus a period is the backstop.
void TonePlayer::wait_for_room(std::int64_t expected_ns) {
  poll_fds_ = output_->room_descriptors();
  std::int64_t deadline = std::max(expected_ns, monotonic_ns() + min_sleep_ns);
  // A device without descriptors is waited for by the clock alone, which is then no
  // backstop but the time itself.
  if (!poll_fds_.empty())
    deadline +=
        frames_to_ns(static_cast<std::int64_t>(output_->period_frames()), output_->rate_hz());
  wake_.wait_until(deadline, poll_fds_);
  output_->room_events(poll_fds_);
}

}  // namespace zolt
