/*
 * Converts float samples to 16 bits with seeded dither and checks that the noise is repeatable,
 * bounded and absent in silence.
 */
#include "sound/device/pcm16_dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zolt {
namespace {

// Starts a new ditherer on each call, so the noise depends on the seed alone and not on earlier
// conversions.
std::vector<std::int16_t> converted(const std::vector<float>& in, std::uint32_t seed) {
  Pcm16Dither dither(seed);
  std::vector<std::int16_t> out(in.size());
  dither.convert(in.data(), in.size(), out.data());
  return out;
}

TEST(Pcm16Dither, TheSameSeedGivesTheSameBytesAndTheNoiseStaysWithinItsSteps) {
  std::vector<float> in;
  for (int i = 0; i < 20000; ++i) in.push_back(0.25f * static_cast<float>(std::sin(i * 0.01)));
  const std::vector<std::int16_t> first = converted(in, Pcm16Dither::default_seed);
  EXPECT_EQ(converted(in, Pcm16Dither::default_seed), first);
  EXPECT_NE(converted(in, 12345), first);
  // TPDF: the error lies within 1.5 steps and averages out.
  double sum = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double error = first[i] - in[i] * 32767.0;
    ASSERT_LT(std::abs(error), 1.5) << i;
    sum += error;
  }
  EXPECT_LT(std::abs(sum / static_cast<double>(in.size())), 0.05);
}

TEST(Pcm16Dither, SilenceStaysSilentAndFullScaleIsClamped) {
  // Full scale may lose one step to the noise, hence 32766 is accepted for 1.0, while 2.0 and -2.0
  // must stop at the ends of the range. The last zero shows that no noise lingers after loud
  // samples.
  const std::vector<std::int16_t> out = converted({0.0f, 0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.0f}, 7);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_GE(out[2], 32766);
  EXPECT_LE(out[3], -32766);
  EXPECT_EQ(out[4], 32767);
  EXPECT_EQ(out[5], -32768);
  EXPECT_EQ(out[6], 0);
}

}  // namespace
}  // namespace zolt
