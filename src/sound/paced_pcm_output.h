#pragma once
// A stand-in device that plays at exactly its rate against the monotonic clock: used
// when no sound device can be opened, so that tones are timed exactly as if played, and
// in front of a device that takes samples faster than real time (ALSA's null or file
// plugin), which then receives each sample when the clock says it has been played.
//
// Like a device, it plays silence while it has nothing: samples written after a pause
// start when they are written, and the pause reaches the device behind as silence.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sound/pcm_output.h"

namespace zolt {

class PacedPcmOutput : public PcmOutput {
 public:
  // `device`: where played samples go (null: nowhere). `now_ns`: the monotonic clock in
  // nanoseconds (replaceable for tests).
  PacedPcmOutput(int rate_hz, std::size_t period_frames, std::size_t buffer_frames,
                 std::unique_ptr<PcmOutput> device = nullptr,
                 std::function<std::int64_t()> now_ns = nullptr);
  PacedPcmOutput(const PacedPcmOutput&) = delete;
  PacedPcmOutput& operator=(const PacedPcmOutput&) = delete;

  int rate_hz() const override { return rate_hz_; }
  std::size_t period_frames() const override { return period_frames_; }
  std::size_t buffer_frames() const override { return buffer_frames_; }
  std::size_t room_frames() override;
  std::size_t queued_frames() override;
  void write(const float* samples, std::size_t frames) override;
  void drop() override;
  void drain() override;
  bool running() const override { return running_; }
  bool silent_when_starved() const override { return true; }
  std::uint64_t underruns() const override { return device_ ? device_->underruns() : 0; }

  // Frames played since the stream started (silence of pauses included).
  std::int64_t played_frames() const;

 private:
  void pass_played_on();

  int rate_hz_;
  std::size_t period_frames_;
  std::size_t buffer_frames_;
  std::unique_ptr<PcmOutput> device_;
  std::function<std::int64_t()> now_ns_;
  bool real_clock_;  // drain() sleeps only on the real clock
  bool running_ = false;
  std::int64_t start_ns_ = 0;
  std::int64_t written_ = 0;     // frames, silence of pauses included
  std::int64_t passed_on_ = 0;   // frames handed to device_
  std::vector<float> unplayed_;  // written_ - passed_on_ frames, oldest first
};

}  // namespace zolt
