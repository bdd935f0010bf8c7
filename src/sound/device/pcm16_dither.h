#pragma once
// Float samples to 16-bit ones with TPDF dither (the sum of two uniform values of one
// step each, so that the rounding leaves noise that does not follow the signal, and no
// spurs), from a fixed seed, so that the same samples always give the same bytes. A
// sample of exactly 0 stays 0 and takes no dither: silence stays digital silence.

#include <cstddef>
#include <cstdint>

namespace zolt {

class Pcm16Dither {
 public:
  static constexpr std::uint32_t default_seed = 0x2545F491u;
  explicit Pcm16Dither(std::uint32_t seed = default_seed)
      : state_(seed != 0 ? seed : default_seed) {}

  // Samples in -1 to 1 (full scale 32767), clamped to 16 bits.
  void convert(const float* in, std::size_t count, std::int16_t* out);

 private:
  double uniform();

  std::uint32_t state_;  // xorshift32: never 0
};

}  // namespace zolt
