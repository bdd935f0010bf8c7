#include "sound/tone_player.h"

#include <algorithm>

#include "sound/paced_pcm_output.h"

namespace zolt {
namespace {

constexpr std::int64_t ns_per_second = 1000000000;
// While nothing sounds the stream is kept this many periods ahead, so that a new tone
// is heard after about 20 ms, not after a whole buffer.
constexpr std::size_t silence_fill_periods = 2;
// The silent timer's sizes, as a device's: 10 ms periods, 60 ms buffer at 48 kHz.
constexpr int silent_rate_hz = 48000;
constexpr std::size_t silent_period_frames = 480;
constexpr std::size_t silent_buffer_frames = 2880;
// A tone's end is held open for a caller only while the device has more than a period
// and this much more queued: the hold never starves the device.
constexpr std::int64_t hold_margin_ns = 5'000'000;

// The shortest sleep of the player between two looks at the device.
constexpr std::int64_t min_sleep_ns = 1'000'000;

std::int64_t frames_to_ns(std::int64_t frames, int rate_hz) {
  return frames * ns_per_second / rate_hz;
}

}  // namespace

TonePlayer::TonePlayer(ToneControl& control, WakeSignal& wake, OpenDevice open_device)
    : control_(control), wake_(wake), open_device_(std::move(open_device)) {
  thread_ = std::thread([this] { run(); });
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
    stream_fresh_ = true;
    for (bool ended = false; !ended;) {
      if (stopping_) {
        output_->drop();
        return;
      }
      try {
        ended = step_stream(idle_since_ns);
      } catch (const PcmFailure& failure) {
        device_failed(failure.what());
      }
    }
    quiet_since_ns_ = monotonic_ns();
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
  return true;
}

// One round of the stream: writes what the device has room for, or sleeps until it
// has. Returns true when the stream has stopped (silenced, or idle past the grace time).
bool TonePlayer::step_stream(std::int64_t& idle_since_ns) {
  const std::size_t period = output_->period_frames();
  const std::size_t queued = output_->running() ? output_->queued_frames() : 0;
  const std::size_t room = output_->room_frames();
  bool sounding = engine_->running();
  if (!sounding) {
    std::lock_guard lock(control_.mutex());
    sounding = control_.timeline().tone_active();
  }
  const std::size_t idle_fill = output_->silent_when_starved() ? 0 : silence_fill_periods * period;
  std::size_t target = sounding ? output_->buffer_frames() : idle_fill;
  // The last tone's closing step must be written out to be heard, whatever the fill.
  const std::int64_t tail = engine_->tail_end() - engine_->position();
  if (!sounding && tail > 0) target = std::max(target, queued + static_cast<std::size_t>(tail));
  const int rate = output_->rate_hz();
  if (queued < target && room > 0) {
    const std::size_t frames = std::min({room, target - queued, period});
    const HoldRule hold =
        queued > hold_guard_frames() ? HoldRule::while_caller_inside : HoldRule::never;
    const RenderResult result = engine_->render(block_.data(), frames, hold);
    if (result.silenced) {
      output_->drop();
      engine_->cut();
      std::lock_guard lock(stats_mutex_);
      stats_.last_drop_ns = monotonic_ns();
      return true;
    }
    if (result.frames > 0) {
      output_->write(block_.data(), result.frames);
      if (stream_fresh_ && sounding) {
        std::lock_guard lock(stats_mutex_);
        stats_.last_start_ns = monotonic_ns();
        stats_.last_start_queued_frames = queued;
        stream_fresh_ = false;
      }
    }
    {
      std::lock_guard lock(stats_mutex_);
      stats_.late_joins = engine_->late_joins();
      stats_.underruns = output_->underruns();
    }
    if (result.held) {
      const auto slack =
          static_cast<std::int64_t>(queued) - static_cast<std::int64_t>(hold_guard_frames());
      wake_.wait_until(monotonic_ns() + frames_to_ns(std::max<std::int64_t>(slack, 0), rate));
      return false;
    }
    if (result.frames == frames) return false;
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
  // Sleep until a period's room has freed below the target, or until the last tone's
  // sound has been heard, or a notice.
  std::int64_t wait_frames =
      static_cast<std::int64_t>(queued + period) - static_cast<std::int64_t>(target);
  if (!heard) {
    const std::int64_t played = engine_->position() - static_cast<std::int64_t>(queued);
    wait_frames = std::min(wait_frames, engine_->sound_end() - played);
  }
  // At least a millisecond: a device whose room lags its delay must not spin the player.
  wait_frames = std::max<std::int64_t>(wait_frames, rate / 1000);
  std::int64_t deadline = now + frames_to_ns(wait_frames, rate);
  if (!sounding && idle_since_ns >= 0) deadline = std::min(deadline, idle_since_ns + grace_ns);
  wake_.wait_until(deadline);
  return false;
}

}  // namespace zolt
