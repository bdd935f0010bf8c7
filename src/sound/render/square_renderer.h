#pragma once
// Renders a square wave whose pitch changes at exact, fractional sample positions, band
// limited so that no harmonic above the Nyquist frequency folds back into the sound.
//
// The wave is the sum of its edges, each a band-limited step (BlepTable) at the edge's
// exact position. A step spreads half_width() samples to either side of its edge, so
// the output runs latency() samples behind the positions given: sample i of the output
// is the wave at i - latency(). A pitch change keeps the phase: the half-period under
// way is finished at the new pitch for the share of it that was left, so no
// half-period at a join is longer than the longer of its neighbours.

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/render/blep_table.h"

namespace zolt {

// A quarter of full scale: a square wave at full scale is harsh in headphones.
inline constexpr float square_level = 0.25f;

class SquareRenderer {
 public:
  explicit SquareRenderer(int rate_hz);

  // The half-period in samples of a tone of this divisor, or 0 when its fundamental is
  // at or above the Nyquist frequency (such a tone is played as silence).
  double half_period_samples(std::uint16_t divisor) const;

  // From exact position `at` on, sound half-periods of `half_period` samples (0: silence).
  // `at` must not lie before a sample already rendered: at >= position() - 1.
  void change_pitch(double at, double half_period);
  // Writes the next `frames` samples, in -square_level to +square_level.
  void render(float* out, std::size_t frames);
  // Silence at once, dropping the edges not yet rendered (what a dropped device needs).
  void cut();
  // Moves on by `frames` samples of silence without rendering them; only while silent
  // and with every step settled (as after cut(), or long enough after the last edge).
  void skip_silence(std::int64_t frames) { position_ += frames; }
  // Stands at `position` (earlier or later), after cut(): nothing is left to settle.
  void restart_at(std::int64_t position) { position_ = position; }

  // The index of the next sample that render() writes.
  std::int64_t position() const { return position_; }
  std::int64_t latency() const { return static_cast<std::int64_t>(blep_->half_width()); }
  bool sounding() const { return half_period_ > 0; }

 private:
  void add_edge(double at, int new_level);

  int rate_hz_;
  std::shared_ptr<const BlepTable> blep_;
  std::int64_t position_ = 0;
  int level_ = 0;           // -1, 0 or +1: the wave after its last edge
  double half_period_ = 0;  // samples; 0 while silent
  double edge_base_ = 0;    // edge number k of this pitch lies at edge_base_ + k * half
  std::int64_t edge_index_ = 0;
  // Rings indexed by sample: the unfinished parts of recent steps, and the whole steps
  // that become part of the settled level at that sample.
  std::vector<float> shape_;
  std::vector<double> settle_;
  std::size_t mask_ = 0;
  double settled_ = 0;
};

}  // namespace zolt
