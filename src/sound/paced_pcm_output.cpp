/*
 * Places all samples on one line of frames counted from start_ns_. write() appends to unplayed_,
 * and pass_played_on() hands the device the part the clock has reached. No thread does this in
 * between: it happens inside write(), room_frames(), queued_frames() and drop(), while drain()
 * hands over the rest early.
 */
#include "sound/paced_pcm_output.h"

#include <algorithm>

#include "sound/wake_signal.h"

namespace zolt {

constexpr std::int64_t ns_per_second = 1000000000;

PacedPcmOutput::PacedPcmOutput(int rate_hz, std::size_t period_frames, std::size_t buffer_frames,
                               std::unique_ptr<PcmOutput> device,
                               std::function<std::int64_t()> now_ns)
    : rate_hz_(rate_hz),
      period_frames_(period_frames),
      buffer_frames_(buffer_frames),
      device_(std::move(device)),
      now_ns_(now_ns ? std::move(now_ns) : monotonic_ns) {}

void PacedPcmOutput::adopt_started(std::int64_t start_ns, std::int64_t frames) {
  started_ = running_ = true;
  start_ns_ = start_ns;
  written_ = passed_on_ = frames;
  unplayed_.clear();
}

std::int64_t PacedPcmOutput::clock_frames() const {
  // 128 bits because at 48000 Hz a 64-bit product would overflow after about 53 hours.
  const __int128 elapsed = now_ns_() - start_ns_;
  return static_cast<std::int64_t>(elapsed * rate_hz_ / ns_per_second);
}

std::int64_t PacedPcmOutput::played_frames() const {
  if (!started_) return 0;
  return std::min(written_, clock_frames());
}

std::size_t PacedPcmOutput::room_frames() {
  if (!running_) return buffer_frames_;
  pass_played_on();
  const std::int64_t room =
      static_cast<std::int64_t>(buffer_frames_) - (written_ - played_frames());
  return static_cast<std::size_t>(std::max<std::int64_t>(room, 0));
}

std::size_t PacedPcmOutput::queued_frames() {
  if (!running_) return 0;
  pass_played_on();
  return static_cast<std::size_t>(std::max<std::int64_t>(written_ - played_frames(), 0));
}

void PacedPcmOutput::write(const float* samples, std::size_t frames) {
  if (!started_) {
    started_ = true;
    start_ns_ = now_ns_();
    written_ = passed_on_ = 0;
  }
  running_ = true;
  // Time that passed with nothing to play was silence.
  const std::int64_t now_frames = clock_frames();
  // With 4800 frames written and the clock at 9600, 4800 zeros go in first, so the new samples
  // start at the clock's present frame.
  if (now_frames > written_) {
    if (device_)
      unplayed_.insert(unplayed_.end(), static_cast<std::size_t>(now_frames - written_), 0.0f);
    written_ = now_frames;
  }
  if (device_) unplayed_.insert(unplayed_.end(), samples, samples + frames);
  written_ += static_cast<std::int64_t>(frames);
  pass_played_on();
}

void PacedPcmOutput::pass_played_on() {
  if (!device_) return;
  // Negative after drain() or adopt_started() while passed_on_ is ahead of the clock: nothing is
  // due until the clock catches up.
  const std::int64_t due = std::min<std::int64_t>(played_frames() - passed_on_,
                                                  static_cast<std::int64_t>(unplayed_.size()));
  if (due <= 0) return;
  device_->write(unplayed_.data(), static_cast<std::size_t>(due));
  unplayed_.erase(unplayed_.begin(), unplayed_.begin() + due);
  passed_on_ += due;
}

void PacedPcmOutput::drop() {
  if (!started_) return;
  pass_played_on();
  unplayed_.clear();
  // After drain() passed_on_ can be ahead of the clock; the device already has those frames, so
  // the count must not go back.
  written_ = passed_on_ = std::max(passed_on_, played_frames());
  running_ = false;
}

void PacedPcmOutput::drain() {
  if (!started_) return;
  if (device_ && !unplayed_.empty()) device_->write(unplayed_.data(), unplayed_.size());
  // written_ may now be ahead of the clock, so a later write() queues behind what the device got
  // early.
  passed_on_ = written_;
  unplayed_.clear();
  running_ = false;
}

}  // namespace zolt
