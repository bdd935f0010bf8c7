#pragma once
// A device that takes samples faster than real time (ALSA's null or file plugin, or a
// chain of plugins around them), paced by the monotonic clock: it receives each sample
// when the clock says it has been played, so a file it writes holds the sound as it was
// heard.
//
// Like a sound card it plays silence while it has nothing, and its clock never stops
// once started: samples written after a pause, or after drain() or drop(), come after
// that pause's silence, which reaches the device behind as silence when they do.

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

  // Takes over a stream whose first `frames` samples went straight to the device at
  // `start_ns`.
  void adopt_started(std::int64_t start_ns, std::int64_t frames);

  int rate_hz() const override { return rate_hz_; }
  std::size_t period_frames() const override { return period_frames_; }
  std::size_t buffer_frames() const override { return buffer_frames_; }
  std::size_t room_frames() override;
  std::size_t queued_frames() override;
  void write(const float* samples, std::size_t frames) override;
  // Throws away what has not been played; the clock goes on.
  void drop() override;
  // Hands the device what is left at once (it takes it faster than real time); the
  // clock goes on.
  void drain() override;
  bool running() const override { return running_; }
  bool silent_when_starved() const override { return true; }
  std::uint64_t underruns() const override { return device_ ? device_->underruns() : 0; }

  // Frames played since the clock started (silence of pauses included).
  std::int64_t played_frames() const;

 private:
  std::int64_t clock_frames() const;
  void pass_played_on();

  int rate_hz_;
  std::size_t period_frames_;
  std::size_t buffer_frames_;
  std::unique_ptr<PcmOutput> device_;
  std::function<std::int64_t()> now_ns_;
  bool started_ = false;  // the clock runs
  bool running_ = false;  // samples were written since the last drain or drop
  std::int64_t start_ns_ = 0;
  std::int64_t written_ = 0;     // frames, silence of pauses included
  std::int64_t passed_on_ = 0;   // frames handed to device_
  std::vector<float> unplayed_;  // written_ - passed_on_ frames, oldest first
};

}  // namespace zolt
