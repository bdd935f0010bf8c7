#include "support/tone_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <tuple>
#include <utility>

#include "sound/timeline/tone_rules.h"

namespace zolt::testing {

std::int64_t fast_period_sample(std::int64_t k, std::int64_t rate_hz) {
  const __int128 numerator = static_cast<__int128>(k) * fast_period_cycles * rate_hz;
  return static_cast<std::int64_t>((2 * numerator + timer_clock_hz) / (2 * timer_clock_hz));
}

namespace {

// Below this magnitude a sample counts as silence when estimating the level.
constexpr float silence_magnitude = 0.01f;
// Silence shorter than this is a direct -A/+A transition passing through the 0 band,
// which a band-limited edge crosses within a sample or two. A restarted stream can
// leave a real gap of under a millisecond.
constexpr double min_silence_seconds = 0.0002;
// A half-period belongs to the tone so far when it is within this many samples plus this
// share of the tone's mean half-period: band-limited edges jitter by far less than a
// tenth of a sample, but a naive square's edges fall on whole samples.
constexpr double same_pitch_samples = 1.5;
constexpr double same_pitch_share = 0.002;
// A half-period mixes two pitches when it is off its tone's mean by more than four times
// the tone's own jitter plus this.
constexpr double mixed_margin_samples = 0.01;
// Edges closer than this to a tone's ends are left out of its pitch (samples; the
// band-limited steps of this program ring for under 1.5 ms at 48 kHz).
constexpr double settle_samples = 96;
// The windows that refine a pitch span this many of its periods.
constexpr double refine_window_periods = 8;

struct Edge {
  double at = 0;  // fractional sample position
  int to = 0;     // the level after the edge: -1, 0 or +1
};

// The fractional position in [i - 1, i] where the signal crosses `middle`: the root of
// the cubic through samples i - 2 .. i + 1, found by Newton's method from the straight
// line's root. A straight line alone errs by a bias that changes with the edge's
// fractional position, which shows as a pitch error of tens of ppm on short tones.
double crossing(const std::vector<float>& x, std::size_t i, double middle) {
  const double a = x[i - 1] - middle, b = x[i] - middle;
  double u = a == b ? 1.0 : a / (a - b);
  if (i < 2 || i + 1 >= x.size()) return static_cast<double>(i - 1) + u;
  const double y0 = x[i - 2] - middle, y1 = a, y2 = b, y3 = x[i + 1] - middle;
  // Lagrange cubic through (-1, y0), (0, y1), (1, y2), (2, y3).
  const auto value = [&](double t) {
    return -y0 * t * (t - 1) * (t - 2) / 6 + y1 * (t + 1) * (t - 1) * (t - 2) / 2 -
           y2 * (t + 1) * t * (t - 2) / 2 + y3 * (t + 1) * t * (t - 1) / 6;
  };
  for (int step = 0; step < 8; ++step) {
    const double d = 1e-6;
    const double slope = (value(u + d) - value(u - d)) / (2 * d);
    if (slope == 0) break;
    const double next = std::clamp(u - value(u) / slope, 0.0, 1.0);
    if (std::abs(next - u) < 1e-12) break;
    u = next;
  }
  return static_cast<double>(i - 1) + u;
}

std::vector<Edge> find_edges(const std::vector<float>& x, double level, int rate_hz) {
  std::vector<Edge> edges;
  int state = 0;
  const auto min_silence = static_cast<std::size_t>(min_silence_seconds * rate_hz);
  std::size_t quiet_since = 0;
  bool quiet = false;
  for (std::size_t i = 1; i < x.size(); ++i) {
    const double v = x[i];
    int now = state;
    if (v > level / 2) now = 1;
    if (v < -level / 2) now = -1;
    if (std::abs(v) < level / 4) {
      if (!quiet) quiet_since = i;
      quiet = true;
    } else {
      quiet = false;
    }
    const bool last = i + 1 == x.size();
    if (state != 0 && quiet && (i - quiet_since + 1 >= min_silence || last)) {
      // The edge into silence lies where the signal crossed half the level.
      std::size_t j = quiet_since;
      while (j > 1 && std::abs(x[j - 1]) < level / 2) --j;
      edges.push_back({crossing(x, j, state * level / 2), 0});
      state = 0;
      continue;
    }
    if (now == state) continue;
    const std::size_t at = i;
    const double middle = state == 0 ? now * level / 2 : 0;
    std::size_t j = at;
    while (j > 1 && (x[j - 1] - middle) * (x[at] - middle) > 0) --j;
    edges.push_back({crossing(x, j, middle), now});
    state = now;
  }
  return edges;
}

bool same_pitch(double a, double b) {
  return std::abs(a - b) <= same_pitch_samples + same_pitch_share * std::max(a, b);
}

// The fundamental's phase (radians) over a Blackman-Harris window of `width` samples
// from `from`, against a reference of `pitch_hz`. The window's sidelobes (-92 dB) keep
// the harmonics out of it.
double fundamental_phase(const std::vector<float>& x, int rate_hz, double pitch_hz,
                         std::size_t from, std::size_t width) {
  std::complex<double> sum = 0;
  const double w = 2 * std::numbers::pi / static_cast<double>(width - 1);
  for (std::size_t n = 0; n < width; ++n) {
    const double k = static_cast<double>(n);
    const double window = 0.35875 - 0.48829 * std::cos(w * k) + 0.14128 * std::cos(2 * w * k) -
                          0.01168 * std::cos(3 * w * k);
    const double angle = -2 * std::numbers::pi * pitch_hz * static_cast<double>(from + n) / rate_hz;
    sum += x[from + n] * window * std::polar(1.0, angle);
  }
  return std::arg(sum);
}

// The pitch of the steady wave between samples from and to, refined from `estimate` by
// the drift of the fundamental's phase between a window at each end: accurate to well
// under a part per million where the crossings of a band-limited wave, interpolated
// between samples, err by several. Returns `estimate` when the stretch is too short.
double refined_pitch(const std::vector<float>& x, int rate_hz, double estimate, double from,
                     double to) {
  const auto width = static_cast<std::size_t>(refine_window_periods * rate_hz / estimate);
  if (from < 0 || to > static_cast<double>(x.size()) ||
      to - from < 2.0 * static_cast<double>(width))
    return estimate;
  const auto first = static_cast<std::size_t>(from);
  const auto second = static_cast<std::size_t>(to) - width;
  const double drift = std::remainder(fundamental_phase(x, rate_hz, estimate, second, width) -
                                          fundamental_phase(x, rate_hz, estimate, first, width),
                                      2 * std::numbers::pi);
  return estimate + drift / (2 * std::numbers::pi) * rate_hz / static_cast<double>(second - first);
}

// A run of half-periods h[first..last] of one pitch: the edges first..last+1 of the
// stretch, fitted by least squares to a line t = at + j * half (j the edge's index).
struct Body {
  std::size_t first = 0, last = 0;
  double at = 0, half = 0, spread = 0;
  double edge(std::size_t j) const { return at + static_cast<double>(j) * half; }
};

Body fit(const std::vector<double>& t, std::size_t first, std::size_t last) {
  Body b{first, last};
  // Near a tone's ends its edges' ringing differs from the steady wave and moves the
  // crossings slightly; the line is fitted to the steady part when there is one.
  std::size_t from = first, to = last + 1;
  while (from < to && t[from] - t[first] < settle_samples) ++from;
  while (to > from && t[last + 1] - t[to] < settle_samples) --to;
  if (to < from + 3) {
    from = first;
    to = last + 1;
  }
  const std::size_t n = to - from + 1;
  double mj = 0, mt = 0;
  for (std::size_t j = from; j <= to; ++j) {
    mj += static_cast<double>(j);
    mt += t[j];
  }
  mj /= static_cast<double>(n);
  mt /= static_cast<double>(n);
  double sjj = 0, sjt = 0;
  for (std::size_t j = from; j <= to; ++j) {
    sjj += (static_cast<double>(j) - mj) * (static_cast<double>(j) - mj);
    sjt += (static_cast<double>(j) - mj) * (t[j] - mt);
  }
  b.half = sjj > 0 ? sjt / sjj : t[last + 1] - t[first];
  b.at = mt - b.half * mj;
  double squares = 0;
  for (std::size_t j = first + 1; j <= last; ++j) {
    const double off = t[j + 1] - t[j] - b.half;
    squares += off * off;
  }
  b.spread = last > first ? std::sqrt(squares / static_cast<double>(last - first)) : 0;
  return b;
}

// A half-period that is off its body's pitch by more than its jitter mixes two pitches.
bool is_mixed(double half_period, const Body& b) {
  return b.last > b.first + 1 &&
         std::abs(half_period - b.half) > 4 * b.spread + mixed_margin_samples;
}

// Splits one sounding stretch (edges first..last, between silences) into tones.
void measure_stretch(const std::vector<float>& x, const std::vector<Edge>& e, std::size_t first,
                     std::size_t last, double start, double end, int rate_hz,
                     std::vector<MeasuredTone>& out) {
  std::vector<double> t;
  for (std::size_t j = first; j <= last; ++j) t.push_back(e[j].at);
  if (t.size() < 2) return;
  const auto h = [&t](std::size_t j) { return t[j + 1] - t[j]; };
  // Coarse bodies: half-periods near the mean of the ones before them.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t j = 0; j + 1 < t.size();) {
    std::size_t k = j;
    double sum = h(j);
    while (k + 2 < t.size() && same_pitch(h(k + 1), sum / static_cast<double>(k - j + 1)))
      sum += h(++k);
    runs.emplace_back(j, k);
    j = k + 1;
  }
  // Bodies without their mixed half-periods; mixed[i] is the half-period before body i
  // that mixes it with body i - 1 (or none).
  std::vector<Body> bodies;
  std::vector<bool> mixed;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    auto [j, k] = runs[i];
    bool lone = j == k && !bodies.empty() && i + 1 < runs.size();
    if (lone) {
      std::tie(j, k) = runs[++i];
    } else if (!bodies.empty()) {
      Body& before = bodies.back();
      const Body mine = fit(t, j, k);
      if (k > j && is_mixed(h(j), mine)) {
        ++j;
        lone = true;
      } else if (is_mixed(h(before.last), before)) {
        before = fit(t, before.first, before.last - 1);
        lone = true;
      }
    }
    bodies.push_back(fit(t, j, k));
    mixed.push_back(lone);
  }
  std::vector<double> joins(bodies.size(), start);
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    const Body& a = bodies[i - 1];
    const Body& b = bodies[i];
    const double a_end = a.edge(a.last + 1), b_start = b.edge(b.first);
    if (!mixed[i] || a.half == b.half) {
      joins[i] = (a_end + b_start) / 2;
      continue;
    }
    // The mixed half-period is a share u of A's and 1 - u of B's.
    const double u = std::clamp((b_start - a_end - b.half) / (a.half - b.half), 0.0, 1.0);
    joins[i] = a_end + u * a.half;
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Body& b = bodies[i];
    if (b.last - b.first + 1 < 3) continue;
    const double from = i == 0 ? b.edge(b.first) : joins[i];
    const double to = i + 1 < bodies.size() ? joins[i + 1] : end;
    const double pitch =
        refined_pitch(x, rate_hz, rate_hz / (2 * b.half), b.edge(b.first) + settle_samples,
                      b.edge(b.last + 1) - settle_samples);
    out.push_back({from / rate_hz, (to - from) / rate_hz, pitch});
  }
}

}  // namespace

std::vector<double> zero_crossings(const std::vector<float>& samples) {
  std::vector<double> at;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) at.push_back(crossing(samples, i, 0));
  return at;
}

double square_level(const std::vector<float>& samples) {
  std::vector<float> loud;
  for (float v : samples)
    if (std::abs(v) > silence_magnitude) loud.push_back(std::abs(v));
  if (loud.empty()) return 0;
  std::nth_element(loud.begin(), loud.begin() + loud.size() / 2, loud.end());
  return loud[loud.size() / 2];
}

std::vector<MeasuredTone> measure_tones(const std::vector<float>& samples, int rate_hz) {
  std::vector<MeasuredTone> tones;
  const double level = square_level(samples);
  if (level == 0) return tones;
  const std::vector<Edge> edges = find_edges(samples, level, rate_hz);
  std::size_t i = 0;
  while (i < edges.size()) {
    while (i < edges.size() && edges[i].to == 0) ++i;
    if (i >= edges.size()) break;
    std::size_t j = i;
    while (j + 1 < edges.size() && edges[j + 1].to != 0) ++j;
    const double end = j + 1 < edges.size() ? edges[j + 1].at : edges[j].at;
    measure_stretch(samples, edges, i, j, edges[i].at, end, rate_hz, tones);
    i = j + 1;
  }
  return tones;
}

}  // namespace zolt::testing
