/*
 * Narrows and checks numbers so that no infinity or NaN leaves these functions: each computes
 * first, then tests the result and raises an error instead of returning it.
 */
#include "system/single_real.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "system/runtime_error.h"

namespace zolt {
namespace {

// std::nearbyint rounds in the current rounding mode, which the program never changes
// from round-to-nearest-even.
double round_half_even(double value) {
  return std::nearbyint(value);
}

}  // namespace

std::int16_t round_to_int16(float value) {
  const double rounded = round_half_even(value);
  // Written as a negated range test because a NaN fails both comparisons and so is refused too.
  // The test follows the rounding: -32768.5 becomes -32768 and passes.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) raise_error(error::overflow);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t round_to_int32(float value) {
  const double rounded = round_half_even(value);
  // The bound must be a double: as a float, 2147483647 would become 2147483648 and admit a value
  // that the cast cannot hold.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise_error(error::overflow);
  return static_cast<std::int32_t>(rounded);
}

float to_single(double value) {
  if (std::isnan(value)) raise_error(error::overflow);
  const float single = static_cast<float>(value);
  if (std::isinf(single)) raise_error(error::overflow);
  return single;
}

float checked(float result) {
  if (!std::isfinite(result)) raise_error(error::overflow);
  return result;
}

float divide(float numerator, float denominator) {
  // Negative zero compares equal as well, and 0/0 raises error 11 here before it could become a
  // NaN.
  if (denominator == 0.0f) raise_error(error::division_by_zero);
  return checked(numerator / denominator);
}

}  // namespace zolt
