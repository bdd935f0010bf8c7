#pragma once
// Makes the sound of the tone queue: walks the fast periods along the stream of samples
// (FastPeriodClock), advances the queue at each one exactly as the device's fast-period
// handler does (ToneTimeline, under ToneControl's lock), and renders the square wave
// whose pitch changes at those exact positions (SquareRenderer).
//
// The queue's counts therefore follow the render position. A tone that ends with
// nothing queued can be held open while a caller is inside play_tone, so that the tone
// the caller is about to queue follows without a gap (see README.md).

#include <cstdint>

#include "sound/fast_period_clock.h"
#include "sound/square_renderer.h"
#include "sound/tone_control.h"

namespace zolt {

enum class HoldRule {
  never,                // a tone that ends with nothing queued ends
  while_caller_inside,  // ...unless a caller is inside play_tone: stop rendering there
  // ...held open in any case: a caller that is away now may still queue the next tone
  // before this one has been heard (what a player rendering ahead of the sound needs).
  always,
};

struct RenderResult {
  std::size_t frames = 0;  // samples written
  bool held = false;       // stopped at a tone's end, held open for the next tone
  bool silenced = false;   // silence_tones ran: drop the sound and call cut()
  // The last tone ended with nothing queued: rendering stopped after its closing step.
  bool ended = false;
};

class ToneEngine {
 public:
  ToneEngine(ToneControl& control, int rate_hz);

  // Renders up to `frames` samples into `out` and stops early when held or silenced.
  RenderResult render(float* out, std::size_t frames, HoldRule hold);
  // After silence_tones: the wave stops at once and the device is off.
  void cut();
  // True when silence_tones has run since the last cut() (what render() reports).
  bool silence_pending() const;

  int rate_hz() const { return rate_hz_; }
  // The stream index of the next sample that render() writes.
  std::int64_t position() const { return renderer_.position(); }
  // True while fast periods are being counted (from a tone's start to the device off).
  bool running() const { return running_; }
  // The stream sample where the last ended tone ends (the middle of its closing step).
  std::int64_t sound_end() const { return sound_end_; }
  // The first stream sample after which the last ended tone's closing step has settled.
  std::int64_t tail_end() const { return sound_end_ + renderer_.latency(); }
  // Samples before the next fast period's boundary is reached (0 when it is due now).
  std::int64_t frames_to_boundary() const;
  // How often the device started from off (the first tone after silence).
  std::uint64_t starts() const { return starts_; }
  // Tones that ended with nothing queued while a caller was inside play_tone (the hold
  // ran out before the caller queued).
  std::uint64_t late_joins() const { return late_joins_; }
  const SquareRenderer& renderer() const { return renderer_; }

 private:
  enum class Boundary { passed, held, silenced };
  Boundary pass_boundary(HoldRule hold);
  std::int64_t boundary_limit() const;

  ToneControl& control_;
  int rate_hz_;
  FastPeriodClock clock_;
  SquareRenderer renderer_;
  bool running_ = false;
  std::uint64_t silence_seen_ = 0;
  std::int64_t sound_end_ = 0;
  std::uint64_t late_joins_ = 0;
  std::uint64_t starts_ = 0;
};

}  // namespace zolt
