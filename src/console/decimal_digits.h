#pragma once
// The decimal digits of a single-precision value, as the number forms see them: the exact
// value the single holds, carried to 16 significant digits, then rounded again to what a
// form shows. Rounding is half up on the magnitude (a dropped 5 or more raises the last
// kept digit).

#include <string>

namespace zolt {

// magnitude = 0.d1d2...dn times 10 to the power `point`. `digits` has no leading and no
// trailing zeros; zero is the empty digit string with point 0.
struct DecimalDigits {
  std::string digits;
  int point = 0;

  bool is_zero() const { return digits.empty(); }
  // The digit standing at 10 to the power `place` ('0' where none is stored).
  char digit_at(int place) const;
};

// The magnitude of `value` to 16 significant digits, the 16th rounded half up.
DecimalDigits exact_digits(float value);

// `number` kept to `length` significant digits, rounded half up; a length of 0 or less
// keeps nothing, so the result is zero or, when the first dropped digit is 5 or more,
// the 1 of the next decade up.
DecimalDigits round_to_length(DecimalDigits number, int length);

// `number` rounded half up at the `decimals`-th place after the point (0: a whole number).
DecimalDigits round_to_place(const DecimalDigits& number, int decimals);

}  // namespace zolt
