#pragma once
// The tone device run on a virtual clock into memory, for exact tests of what it plays.
//
// Time passes only while the caller waits inside play_tone or beep (as long as the wait
// lasts, and no longer) or calls pause(). Memory has no latency: the model's time M is
// the virtual time, and the sound is rendered up to it, so every sample, boundary and
// count can be checked exactly. The real queue, timeline and renderer run (ToneControl,
// ToneSchedule, ToneStream); only the player thread and the sound card are replaced.

#include <cstdint>
#include <vector>

#include "sound/render/tone_stream.h"
#include "sound/timeline/tone_control.h"
#include "sound/tone_device.h"

namespace zolt::testing {

class RenderHarness : public ToneDevice, private ToneControl::Clock {
 public:
  explicit RenderHarness(int rate_hz = 48000);

  void play_tone(std::int16_t frequency, float duration_ticks) override;
  void beep() override;
  void silence_tones() override;

  // Lets `seconds` of virtual time pass (the caller busy elsewhere), rounded to samples.
  void pause(double seconds);
  void pause_frames(std::int64_t frames);
  // Plays on until the device has switched itself off and the last edge has settled.
  void finish();

  int rate_hz() const { return rate_hz_; }
  // Everything rendered so far; sample i is the wave at stream position i - latency().
  const std::vector<float>& samples() const { return samples_; }
  std::int64_t latency() const { return stream_.latency(); }
  // The virtual time now, in samples of the stream.
  std::int64_t position() const;
  // Sample counts at which the bell rang.
  const std::vector<std::int64_t>& bells() const { return bells_; }
  ToneControl& control() { return control_; }
  // The timeline's counts now.
  ToneTimeline timeline();

 private:
  std::int64_t now_ns() override { return now_ns_; }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  std::int64_t deadline_ns) override;
  // Moves virtual time to `ns` and renders up to it (lock held).
  void advance_to(std::int64_t ns);
  void render_to_now();

  int rate_hz_;
  std::int64_t now_ns_ = 0;
  ToneControl control_;
  ToneStream stream_;
  std::vector<float> samples_;
  std::vector<std::int64_t> bells_;
  ToneSnapshot look_;       // the last snapshot, kept for its plan's memory
  bool finishing_ = false;  // finish() waits as beep does, without the bell
};

}  // namespace zolt::testing
