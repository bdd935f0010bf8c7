#pragma once
// Measures how clean a square wave's spectrum is: the strongest component that is
// neither the fundamental nor one of its harmonics, in dB relative to the fundamental.

#include <vector>

namespace zolt::testing {

// Looks at `samples` (a steady tone of `pitch_hz`) through a 65536-point transform with
// a Kaiser window whose sidelobes lie below -180 dB; every bin further than the window's
// main lobe from k * pitch_hz (k = 1, 2, ...) counts as alias or noise. Needs at least
// 65536 samples and uses the first 65536.
double worst_alias_db(const std::vector<float>& samples, int rate_hz, double pitch_hz);

inline constexpr int alias_measure_frames = 1 << 16;

}  // namespace zolt::testing
