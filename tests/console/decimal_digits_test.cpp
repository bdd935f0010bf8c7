/*
 * Checks how a float becomes decimal digits and how those digits are then shortened. exact_digits
 * gives up to sixteen digits and the place of the decimal point; round_to_length cuts such a
 * number to a length, rounding half up. Each of the two has a table of named cases and one test
 * that walks it, with the case name in every failure.
 */
#include "console/decimal_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zolt {
namespace {

struct ExactCase {
  const char* name;
  float value;
  const char* digits;
  // Digits in front of the decimal point: 528 gives 3, 0.15 gives 0, and -44 means 44 zeros
  // between the point and the first digit.
  int point;
};

const ExactCase exact_cases[] = {
    {"0.15 is stored a little above", 0.15f, "1500000059604645", 0},
    {"4.95 is stored a little below", 4.95f, "4949999809265137", 1},
    {"999.95 is exactly 999.95001220703125", 999.95f, "9999500122070313", 3},
    // 1 + 2^-16 is exactly 1.0000152587890625: its 17th digit is a 5, which rounds up.
    {"a dropped 5 at the 17th digit rounds up", 1.0f + std::ldexp(1.0f, -16), "1000015258789063",
     1},
    {"a whole number keeps no trailing zeros", 528.0f, "528", 3},
    {"the sign is not part of the digits", -0.25f, "25", 0},
    {"zero", 0.0f, "", 0},
    {"negative zero", -0.0f, "", 0},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), "1401298464324817", -44},
};

TEST(DecimalDigits, ExactValueCarriedToSixteenDigits) {
  for (const ExactCase& c : exact_cases) {
    SCOPED_TRACE(c.name);
    const DecimalDigits number = exact_digits(c.value);
    EXPECT_EQ(number.digits, c.digits);
    EXPECT_EQ(number.point, c.point);
  }
}

struct RoundCase {
  const char* name;
  DecimalDigits number;
  int length;
  const char* digits;
  // Differs from the point passed in when a carry runs out at the front: 99.96 kept to 3 digits is
  // 100, so digits "1" and point 3.
  int point;
};

const RoundCase round_cases[] = {
    {"a dropped 5 rounds up", {"12345665", 8}, 7, "1234567", 8},
    {"a dropped 4 leaves the digit", {"12345649", 8}, 7, "1234565", 8},
    {"a carry drops the zeros it leaves", {"1995", 1}, 3, "2", 1},
    {"all nines become a decade higher", {"9996", 2}, 3, "1", 3},
    {"nothing kept, first dropped 5 or more", {"5", 0}, 0, "1", 1},
    {"nothing kept, first dropped below 5", {"4999", 0}, 0, "", 0},
    {"a negative length keeps nothing", {"9", -1}, -1, "", 0},
    {"a length beyond the digits changes nothing", {"25", 0}, 5, "25", 0},
};

TEST(DecimalDigits, RoundsHalfUpOnTheMagnitude) {
  for (const RoundCase& c : round_cases) {
    SCOPED_TRACE(c.name);
    const DecimalDigits rounded = round_to_length(c.number, c.length);
    EXPECT_EQ(rounded.digits, c.digits);
    EXPECT_EQ(rounded.point, c.point);
  }
}

}  // namespace
}  // namespace zolt
