#include "sound/render/square_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/timeline/tone_rules.h"
#include "support/alias_measure.h"
#include "support/tone_measure.h"

namespace zolt {
namespace {

std::vector<float> steady_tone(int rate_hz, std::uint16_t divisor, std::size_t frames) {
  SquareRenderer r(rate_hz);
  r.change_pitch(0.37, r.half_period_samples(divisor));
  std::vector<float> out(frames + 4096);
  r.render(out.data(), out.size());
  out.erase(out.begin(), out.begin() + 4096);  // past the start's step
  return out;
}

TEST(SquareRenderer, NoAliasAboveMinus90DecibelsUpTo20Kilohertz) {
  // Low, middle and high pitches, and those whose odd harmonics land just above the
  // Nyquist frequency of either rate, where a poor low-pass lets them fold back.
  const std::int16_t pitches[] = {37,   100,  440,   1000,  3000,  4410,  4800,  7350,
                                  7990, 8000, 10000, 12345, 15000, 17000, 19000, 20000};
  for (const int rate : {44100, 48000}) {
    for (const std::int16_t f : pitches) {
      SCOPED_TRACE(::testing::Message() << f << " Hz at " << rate);
      const std::uint16_t divisor = pitch_divisor(f);
      const auto samples = steady_tone(rate, divisor, testing::alias_measure_frames);
      EXPECT_LE(testing::worst_alias_db(samples, rate, heard_pitch_hz(divisor)), -90.0);
    }
  }
}

TEST(SquareRenderer, TheAliasMeasureSeesANaiveSquaresFolding) {
  // The same measure on a square switched at whole samples: 15 kHz at 48 kHz folds its
  // third harmonic to 3 kHz at about -9.5 dB.
  const double pitch = heard_pitch_hz(pitch_divisor(15000));
  std::vector<float> naive(testing::alias_measure_frames);
  for (std::size_t i = 0; i < naive.size(); ++i)
    naive[i] = std::fmod(static_cast<double>(i) * pitch / 48000, 1.0) < 0.5 ? 0.25f : -0.25f;
  EXPECT_GT(testing::worst_alias_db(naive, 48000, pitch), -20.0);
}

TEST(SquareRenderer, APitchAtOrAboveNyquistIsSilence) {
  for (const int rate : {44100, 48000}) {
    SquareRenderer r(rate);
    for (const std::int16_t f : {32767, 24000, 22050}) {
      const std::uint16_t divisor = pitch_divisor(f);
      SCOPED_TRACE(::testing::Message() << f << " Hz at " << rate);
      EXPECT_EQ(r.half_period_samples(divisor) == 0, 2 * heard_pitch_hz(divisor) >= rate);
    }
    EXPECT_EQ(r.half_period_samples(silent_divisor), 0);
    EXPECT_GT(r.half_period_samples(pitch_divisor(20000)), 0);
  }
}

TEST(SquareRenderer, PitchChangesKeepThePhaseAtTheExactPosition) {
  // Each join: the half-period in which the pitch changes lies between the two pitches'
  // half-periods; it starts a share of the way through at the old pitch and ends at the
  // new one, so the crossing after it is where the phase says.
  struct Join {
    std::int16_t from, to;
    double at;  // where the pitch changes, in samples
  };
  const Join joins[] = {{440, 880, 4000.3},  {880, 440, 4000.75},  {37, 5000, 5000.5},
                        {5000, 37, 4000.1},  {1000, 1001, 4000.0}, {3000, 100, 4321.9},
                        {100, 3000, 4444.4}, {2000, 2500, 3999.99}};
  for (const Join& j : joins) {
    SCOPED_TRACE(::testing::Message() << j.from << " -> " << j.to << " Hz at " << j.at);
    SquareRenderer r(48000);
    const double h1 = r.half_period_samples(pitch_divisor(j.from));
    const double h2 = r.half_period_samples(pitch_divisor(j.to));
    std::vector<float> out(static_cast<std::size_t>(j.at) - 1);
    r.change_pitch(0.5, h1);
    r.render(out.data(), out.size());
    r.change_pitch(j.at, h2);
    out.resize(out.size() + 48000);
    r.render(out.data() + static_cast<std::size_t>(j.at) - 1, 48000);

    // The model: edges at 0.5 + k h1 before the change; the half-period under way at
    // the change is finished at the new pitch for the share that was left.
    const double lat = static_cast<double>(r.latency());
    const double k_next = std::ceil((j.at - 0.5) / h1);
    const double left = (0.5 + k_next * h1 - j.at) / h1;
    const double first_after = j.at + left * h2;
    const auto found = testing::zero_crossings(out);
    double worst = 0, longest = 0, previous = -1;
    for (const double c : found) {
      const double t = c - lat;
      if (t < 200 || t > 40000) continue;  // away from the start and end steps
      if (previous >= 0) longest = std::max(longest, t - previous);
      previous = t;
      const double model = t < j.at ? 0.5 + std::round((t - 0.5) / h1) * h1
                                    : first_after + std::round((t - first_after) / h2) * h2;
      worst = std::max(worst, std::abs(t - model));
    }
    EXPECT_LT(worst, 0.05) << "crossings off the phase-continuous model";
    EXPECT_LE(longest, std::max(h1, h2) + 1) << "a half-period at the join is too long";
  }
}

}  // namespace
}  // namespace zolt
