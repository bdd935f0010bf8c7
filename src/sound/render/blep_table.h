#pragma once
// The band-limited unit step that the square renderer puts at each edge: the running
// integral of a Kaiser-windowed sinc low-pass whose stopband begins at the Nyquist
// frequency, tabulated at `phases` fractional offsets for linear interpolation between
// them.
//
// The step is 2 * half_width() samples wide and centred on the edge: it is 0 at
// half_width() samples before the edge and 1 at half_width() samples after it.

#include <cstddef>
#include <memory>
#include <vector>

namespace zolt {

class BlepTable {
 public:
  // The table for `rate_hz`, made once per rate and shared (making one takes a moment).
  static std::shared_ptr<const BlepTable> for_rate(int rate_hz);
  // Whether the table for `rate_hz` has been made (for_rate will not compute).
  static bool made_for(int rate_hz);

  // The step for a stream of `rate_hz`: flat to 20 kHz (or 0.4535 of the rate, when
  // that is lower) and at least 100 dB down from half the rate on.
  explicit BlepTable(int rate_hz);

  std::size_t half_width() const { return half_width_; }
  std::size_t width() const { return 2 * half_width_; }

  // Adds `scale` times the step at samples j - half_width() + offset, j = from .. to-1,
  // to out[j - from], where `offset` is the distance in (0, 1] from the edge to the next
  // whole sample; values are interpolated between tabulated phases. A part of the step
  // only, for a ring buffer, which takes a step in two pieces where it wraps.
  void step_part_at(double offset, double scale, float* out, std::size_t from,
                    std::size_t to) const;

  // Tabulated phases per sample: linear interpolation between them errs by less than
  // 1e-7 of the step, far below the alias goal of -90 dB.
  static constexpr std::size_t phases = 1024;

 private:
  std::size_t half_width_ = 0;
  std::vector<float> table_;  // (phases + 1) rows of width() values
};

}  // namespace zolt
