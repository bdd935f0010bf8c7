#pragma once
// Finds the square-wave tones in a recording and measures each one's frequency and
// length, for tests and benchmarks that check what was really heard.
//
// Pitches whose half-periods differ by less than about one and a half samples are not
// told apart. The signal is read as levels -A, 0 and +A (A estimated from the recording). Edges are
// located to a fraction of a sample where the signal crosses the middle between two
// levels. A tone ends at silence (the level 0 held for at least 0.2 ms) or where
// the half-period changes; a join between two tones is placed inside the half-period
// that mixes both pitches, in proportion to its length.

#include <cstdint>
#include <vector>

namespace zolt::testing {

// The sample (at `rate_hz`) nearest to where fast period k of a run begins: k * 2048
// cycles of the 1,193,182 Hz timer clock from the run's first sample, exactly rounded.
std::int64_t fast_period_sample(std::int64_t k, std::int64_t rate_hz);

struct MeasuredTone {
  double start_seconds = 0;  // from the first sample of the recording
  double length_seconds = 0;
  double frequency_hz = 0;  // from the tone's whole half-periods
};

// The tones of `samples`, in order. A stretch with fewer than three steady half-periods
// is not reported as a tone.
std::vector<MeasuredTone> measure_tones(const std::vector<float>& samples, int rate_hz);

// The positions (fractional samples) where the signal changes sign, each found on the
// cubic through the four samples around it.
std::vector<double> zero_crossings(const std::vector<float>& samples);

// The level A: the median magnitude of the samples that are not silent.
double square_level(const std::vector<float>& samples);

}  // namespace zolt::testing
