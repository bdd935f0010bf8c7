#pragma once
// The tone device run on a virtual clock into memory, for exact tests of what it plays.
//
// Time is the render position: it moves only while the caller waits inside play_tone
// or beep (as long as the wait lasts, and no longer) or calls pause(). The caller is
// thus never late, and every sample, boundary and count can be checked exactly. The
// real queue and its rules (ToneControl) and the real sound engine (ToneEngine) run;
// only the player thread and the sound card are replaced.

#include <cstdint>
#include <vector>

#include "sound/tone_control.h"
#include "sound/tone_device.h"
#include "sound/tone_engine.h"

namespace zolt::testing {

class RenderHarness : public ToneDevice, private ToneControl::Waiter {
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
  std::int64_t latency() const { return engine_.renderer().latency(); }
  // The virtual time now, in samples.
  std::int64_t position() const { return engine_.position(); }
  // Sample counts at which the bell rang.
  const std::vector<std::int64_t>& bells() const { return bells_; }
  ToneControl& control() { return control_; }
  const ToneEngine& engine() const { return engine_; }

 private:
  void wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) override;
  void render(std::int64_t frames);

  int rate_hz_;
  ToneControl control_;
  ToneEngine engine_;
  std::vector<float> samples_;
  std::vector<std::int64_t> bells_;
};

}  // namespace zolt::testing
