/*
 * Checks the rounding, storing and dividing helpers for single-precision values against one table
 * of calls. Each row stores its call as a function, so nothing runs until the loop at the end
 * hands it to outcome_of, which turns a RuntimeError into its number. That lets one loop judge
 * results and errors alike: the error number first, then, where none is expected, the value and
 * its sign. The rows share no state, so one can be added or moved without touching the others.
 */
#include "system/single_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "system/runtime_error.h"

namespace zolt {
namespace {

// Dividing this by 0.5 doubles it past the range of a single, which is how the last division row
// reaches overflow from finite operands.
constexpr float largest_single = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();
// NaN compares unequal even to itself, so it can be an input here but not an expected value; the
// rows that use it expect an error.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One use of a helper: its result, or the number of the error it raised (0: none).
struct Outcome {
  double value = 0;
  int error = 0;
};

// Results of 16-bit, 32-bit and single type are widened to double, which holds each of them
// exactly, so the comparison later needs no tolerance. An exception other than RuntimeError passes
// through and fails the test.
Outcome outcome_of(const std::function<double()>& use) {
  try {
    return {use(), 0};
  } catch (const RuntimeError& e) {
    return {0, e.number()};
  }
}

struct Case {
  const char* name;
  std::function<double()> use;
  double value;  // the result, sign of zero included, when no error is expected
  int error;
};

Case ok(const char* name, std::function<double()> use, double value) {
  return {name, std::move(use), value, 0};
}
Case fails(const char* name, std::function<double()> use, int error) {
  // The 0 is a filler: the loop skips the value when an error is expected.
  return {name, std::move(use), 0, error};
}

TEST(SingleReal, RoundsConvertsAndRaisesAsThePcDid) {
  using error::division_by_zero;
  using error::overflow;
  // The integer limits are tried just inside and just outside. For 16 bits, -32768.5 lies halfway
  // and goes to the even -32768, while -32768.52 goes to -32769 and overflows. Expected values
  // must be the widened single: the store row gives 0.04f, since the double 0.04 is a different
  // number and would fail the exact comparison.
  const std::vector<Case> cases{
      // Rounding to 16 bits: halves to even, the edges of -32768 to 32767.
      ok(
          "16: 36.5 to even", [] { return round_to_int16(36.5f); }, 36),
      ok(
          "16: 37.5 to even", [] { return round_to_int16(37.5f); }, 38),
      ok(
          "16: -2.5 to even", [] { return round_to_int16(-2.5f); }, -2),
      ok(
          "16: 0.5 to even", [] { return round_to_int16(0.5f); }, 0),
      ok(
          "16: -0.4 is 0", [] { return round_to_int16(-0.4f); }, 0),
      ok(
          "16: negative zero is 0", [] { return round_to_int16(-0.0f); }, 0),
      ok(
          "16: just below 32767.5", [] { return round_to_int16(32767.49f); }, 32767),
      fails(
          "16: 32767.5 rounds past the top", [] { return round_to_int16(32767.5f); }, overflow),
      ok(
          "16: -32768.5 rounds to even, inside", [] { return round_to_int16(-32768.5f); }, -32768),
      fails(
          "16: below -32768.5", [] { return round_to_int16(-32768.52f); }, overflow),
      fails(
          "16: 40000", [] { return round_to_int16(40000.0f); }, overflow),
      fails(
          "16: NaN", [] { return round_to_int16(nan); }, overflow),
      fails(
          "16: infinity", [] { return round_to_int16(infinity); }, overflow),
      fails(
          "16: minus infinity", [] { return round_to_int16(-infinity); }, overflow),
      // Rounding to 32 bits: the largest singles inside and the first ones outside.
      ok(
          "32: 2.5 to even", [] { return round_to_int32(2.5f); }, 2),
      ok(
          "32: 65535.5 to even", [] { return round_to_int32(65535.5f); }, 65536),
      ok(
          "32: largest single below 2^31", [] { return round_to_int32(2147483520.0f); },
          2147483520.0),
      fails(
          "32: 2^31", [] { return round_to_int32(2147483648.0f); }, overflow),
      ok(
          "32: -2^31", [] { return round_to_int32(-2147483648.0f); }, -2147483648.0),
      fails(
          "32: below -2^31", [] { return round_to_int32(-2147483904.0f); }, overflow),
      fails(
          "32: NaN", [] { return round_to_int32(nan); }, overflow),
      fails(
          "32: infinity", [] { return round_to_int32(infinity); }, overflow),
      // Storing a double into a single.
      ok(
          "store: nearest single", [] { return to_single(0.04); }, 0.04f),
      ok(
          "store: the largest single", [] { return to_single(largest_single); }, largest_single),
      fails(
          "store: beyond the largest", [] { return to_single(3.5e38); }, overflow),
      fails(
          "store: beyond the most negative", [] { return to_single(-3.5e38); }, overflow),
      ok(
          "store: too small becomes zero", [] { return to_single(1e-50); }, 0.0),
      ok(
          "store: negative zero stays", [] { return to_single(-0.0); }, -0.0),
      fails(
          "store: NaN", [] { return to_single(std::nan("")); }, overflow),
      fails(
          "store: infinity", [] { return to_single(HUGE_VAL); }, overflow),
      // A single-precision result.
      ok(
          "result: finite passes", [] { return checked(largest_single); }, largest_single),
      ok(
          "result: negative zero passes", [] { return checked(-0.0f); }, -0.0),
      fails(
          "result: infinity", [] { return checked(infinity); }, overflow),
      fails(
          "result: minus infinity", [] { return checked(-infinity); }, overflow),
      fails(
          "result: NaN", [] { return checked(nan); }, overflow),
      // Division.
      ok(
          "divide: in single precision", [] { return divide(1.0f, 3.0f); }, 1.0f / 3.0f),
      ok(
          "divide: negative zero", [] { return divide(-0.0f, 5.0f); }, -0.0),
      fails(
          "divide: by zero", [] { return divide(1.0f, 0.0f); }, division_by_zero),
      fails(
          "divide: by negative zero", [] { return divide(1.0f, -0.0f); }, division_by_zero),
      fails(
          "divide: zero by zero", [] { return divide(0.0f, 0.0f); }, division_by_zero),
      fails(
          "divide: overflowing quotient", [] { return divide(largest_single, 0.5f); }, overflow),
  };
  for (const Case& c : cases) {
    const Outcome got = outcome_of(c.use);
    EXPECT_EQ(got.error, c.error) << c.name;
    if (c.error != 0) continue;
    EXPECT_EQ(got.value, c.value) << c.name;
    // -0.0 == 0.0 is true, so the sign needs its own check. Integer results have no negative zero,
    // which is why -0.4 rounded to 16 bits expects a plain 0.
    EXPECT_EQ(std::signbit(got.value), std::signbit(c.value)) << c.name;
  }
}

}  // namespace
}  // namespace zolt
