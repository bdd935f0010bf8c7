#include "support/tone_measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zolt::testing {
namespace {

// Below this magnitude a sample counts as silence when estimating the level.
constexpr float silence_magnitude = 0.01f;
// Silence shorter than this is a direct -A/+A transition passing through the 0 band.
constexpr double min_silence_seconds = 0.001;
// A half-period belongs to the tone so far when it is within this many samples plus this
// share of the tone's mean half-period: band-limited edges jitter by far less than a
// tenth of a sample, but a naive square's edges fall on whole samples.
constexpr double same_pitch_samples = 1.5;
constexpr double same_pitch_share = 0.002;

struct Edge {
  double at = 0;  // fractional sample position
  int to = 0;     // the level after the edge: -1, 0 or +1
};

// The fractional position in [i - 1, i] where the signal crosses `middle`.
double crossing(const std::vector<float>& x, std::size_t i, double middle) {
  const double a = x[i - 1] - middle, b = x[i] - middle;
  if (a == b) return static_cast<double>(i);
  return static_cast<double>(i - 1) + a / (a - b);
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
    if (state != 0 && quiet && i - quiet_since + 1 >= min_silence) {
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

// Splits one sounding stretch (edges first..last, between silences) into tones.
void measure_stretch(const std::vector<Edge>& e, std::size_t first, std::size_t last, double start,
                     double end, int rate_hz, std::vector<MeasuredTone>& out) {
  std::vector<double> h;
  for (std::size_t j = first; j < last; ++j) h.push_back(e[j + 1].at - e[j].at);
  std::size_t j = 0;
  double tone_start = start;
  while (j < h.size()) {
    std::size_t k = j;
    double sum = h[j];
    while (k + 1 < h.size() && same_pitch(h[k + 1], sum / (k - j + 1))) sum += h[++k];
    // h[j..k] are one pitch; h[k+1] may mix this pitch with the next one.
    const std::size_t body = k - j + 1;
    double tone_end = k + 1 < h.size() ? e[first + k + 1].at : end;
    std::size_t next = k + 1;
    if (k + 2 < h.size() && !same_pitch(h[k + 1], h[k + 2])) {
      const double mine = h[k], theirs = h[k + 2], mixed = h[k + 1];
      const double share = std::clamp((mixed - theirs) / (mine - theirs), 0.0, 1.0);
      tone_end = e[first + k + 1].at + share * mine;
      next = k + 2;
    }
    if (body >= 3) {
      const double span = e[first + k + 1].at - e[first + j].at;
      out.push_back(
          {tone_start / rate_hz, (tone_end - tone_start) / rate_hz, body * rate_hz / (2 * span)});
    }
    tone_start = tone_end;
    j = next;
  }
}

}  // namespace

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
    measure_stretch(edges, i, j, edges[i].at, end, rate_hz, tones);
    i = j + 1;
  }
  return tones;
}

}  // namespace zolt::testing
