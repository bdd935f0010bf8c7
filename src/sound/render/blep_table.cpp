#include "sound/render/blep_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace zolt {
namespace {

// The low-pass: passband to 20 kHz, where hearing ends, and stopband from half the
// rate, so that nothing above the Nyquist frequency folds back.
constexpr double passband_hz = 20000.0;
constexpr double largest_passband_share = 0.4535;  // 20 kHz of 44.1 kHz
constexpr double stopband_db = 100.0;
// Integration substeps per tabulated phase (Simpson's rule on a smooth kernel).
constexpr int substeps = 4;

// Kaiser's formulas for the window's shape and the length that meets an attenuation
// over a transition band (J. F. Kaiser, "Nonrecursive digital filter design using the
// I0-sinh window function", 1974).
double kaiser_beta(double attenuation_db) {
  return 0.1102 * (attenuation_db - 8.7);
}

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

struct Kernel {
  double cutoff;  // cycles per sample
  double half_width;
  double beta;
  double i0_beta = bessel_i0(beta);  // the window's scale, the same for every x
  double operator()(double x) const {
    if (std::abs(x) >= half_width) return 0;
    const double r = x / half_width;
    const double window = bessel_i0(beta * std::sqrt(1 - r * r)) / i0_beta;
    const double arg = 2 * cutoff * x;
    const double sinc = arg == 0 ? 1 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    return 2 * cutoff * sinc * window;
  }
};

}  // namespace

namespace {

struct MadeTables {
  std::mutex mutex;
  std::map<int, std::shared_ptr<const BlepTable>> tables;
};

// Never destroyed: a player thread still at work while the process ends (held in a call
// by a stopped sound server) may make a renderer after the static destructors ran.
MadeTables& made_tables() {
  static auto& made = *new MadeTables;
  return made;
}

}  // namespace

bool BlepTable::made_for(int rate_hz) {
  MadeTables& made = made_tables();
  std::lock_guard lock(made.mutex);
  return made.tables.contains(rate_hz);
}

std::shared_ptr<const BlepTable> BlepTable::for_rate(int rate_hz) {
  MadeTables& made = made_tables();
  std::lock_guard lock(made.mutex);
  auto& table = made.tables[rate_hz];
  if (!table) table = std::make_shared<const BlepTable>(rate_hz);
  return table;
}

BlepTable::BlepTable(int rate_hz) {
  const double pass = std::min(passband_hz / rate_hz, largest_passband_share);
  const double stop = 0.5;
  const double taps = (stopband_db - 8) / (2.285 * 2 * std::numbers::pi * (stop - pass));
  half_width_ = static_cast<std::size_t>(std::ceil(taps / 2)) + 1;
  const Kernel kernel{(pass + stop) / 2, static_cast<double>(half_width_),
                      kaiser_beta(stopband_db)};

  // The step on a grid of 1/phases sample from -half_width to +half_width.
  const std::size_t points = width() * phases + 1;
  std::vector<double> step(points, 0.0);
  const double h = 1.0 / phases / substeps;
  for (std::size_t i = 1; i < points; ++i) {
    const double x0 = -static_cast<double>(half_width_) + static_cast<double>(i - 1) / phases;
    double area = 0;
    for (int s = 0; s < substeps; ++s) {
      const double a = x0 + s * h;
      area += h / 6 * (kernel(a) + 4 * kernel(a + h / 2) + kernel(a + h));
    }
    step[i] = step[i - 1] + area;
  }
  const double total = step.back();

  table_.resize((phases + 1) * width());
  for (std::size_t p = 0; p <= phases; ++p)
    for (std::size_t j = 0; j < width(); ++j)
      table_[p * width() + j] = static_cast<float>(step[j * phases + p] / total);
}

// The renderer's hot path (a 15 kHz tone has 30,000 edges a second): the loop is
// vectorized, in floats, which are far finer than the sound's 16 or 24 bits.
void BlepTable::step_part_at(double offset, double scale, float* __restrict out, std::size_t from,
                             std::size_t to) const {
  const double where = offset * phases;
  const auto p = std::min(static_cast<std::size_t>(where), phases - 1);
  const double t = where - static_cast<double>(p);
  const float* __restrict a = &table_[p * width() + from];
  const float* __restrict b = a + width();
  const auto wa = static_cast<float>(scale * (1 - t));
  const auto wb = static_cast<float>(scale * t);
  for (std::size_t j = 0; j < to - from; ++j) out[j] += wa * a[j] + wb * b[j];
}

}  // namespace zolt
