/*
 * Scales each nonzero sample, adds two draws from the running xorshift state, then rounds and
 * clamps.
 */
#include "sound/device/pcm16_dither.h"

#include <algorithm>
#include <cmath>

namespace zolt {

double Pcm16Dither::uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 4294967296.0 - 0.5;
}

void Pcm16Dither::convert(const float* in, std::size_t count, std::int16_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (in[i] == 0.0f) {
      out[i] = 0;
      continue;
    }
    const double value = std::nearbyint(in[i] * 32767.0 + uniform() + uniform());
    // A sample of 1.0 plus dither can round to 32768, which the cast could not hold.
    out[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
  }
}

}  // namespace zolt
