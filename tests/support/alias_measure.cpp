/*
 * Windows the first 65536 samples, transforms them in place and sorts the bins below half the rate
 * into those near a multiple of the pitch and the rest. The strongest of the rest over the
 * strongest around the pitch gives the dB value. The window comes from bessel_i0.
 */
#include "support/alias_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace zolt::testing {
namespace {

// Kaiser's beta for about 190 dB sidelobes; its main lobe reaches about 6.5 bins to
// either side, so bins within 8 of a harmonic belong to it.
constexpr double window_beta = 20.0;
constexpr double main_lobe_bins = 8.0;

// Sums the power series: each term is the last one times (x / 2k) squared, until a term is too
// small to change the sum.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 200 && term > 1e-18 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Works in place and needs a power-of-two size, since each pass doubles the block length.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Here j counts in bit-reversed order (4, 2, 6, 1 for n = 8); the i < j test keeps a pair from
  // being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    for (std::size_t i = 0; i < n; i += len)
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
}

}  // namespace

double worst_alias_db(const std::vector<float>& samples, int rate_hz, double pitch_hz) {
  const std::size_t n = alias_measure_frames;
  if (samples.size() < n) throw std::invalid_argument("worst_alias_db needs 65536 samples");
  std::vector<std::complex<double>> spectrum(n);
  const double norm = bessel_i0(window_beta);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1;
    spectrum[i] = samples[i] * bessel_i0(window_beta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
  }
  fft(spectrum);
  const double bin_hz = static_cast<double>(rate_hz) / static_cast<double>(n);
  const double pitch_bins = pitch_hz / bin_hz;
  double fundamental = 0, worst = 0;
  for (std::size_t b = 1; b < n / 2; ++b) {
    const double magnitude = std::abs(spectrum[b]);
    // At 48000 Hz a 440 Hz pitch lies at bin 600.7: bin 1200 is 1.5 from harmonic 2 and belongs to
    // it, bin 1500 is 298.5 away and counts as alias.
    const double harmonic = std::round(static_cast<double>(b) / pitch_bins);
    const bool near_harmonic =
        harmonic >= 1 && std::abs(static_cast<double>(b) - harmonic * pitch_bins) <= main_lobe_bins;
    if (near_harmonic && harmonic == 1) fundamental = std::max(fundamental, magnitude);
    if (!near_harmonic && static_cast<double>(b) > main_lobe_bins)
      worst = std::max(worst, magnitude);
  }
  return 20 * std::log10(std::max(worst, 1e-300) / fundamental);
}

}  // namespace zolt::testing
