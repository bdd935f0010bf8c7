#include "console/decimal_digits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zolt {
namespace {

// A single's exact decimal expansion has at most 112 significant digits (the largest
// subnormal mantissa times 5 to the 149th), so this many digits after the first print it
// in full; glibc's printf writes exact digits for any precision.
constexpr int exact_decimals = 120;

constexpr int carried_digits = 16;

void strip_trailing_zeros(DecimalDigits& number) {
  const auto last = number.digits.find_last_not_of('0');
  number.digits.erase(last == std::string::npos ? 0 : last + 1);
  if (number.digits.empty()) number.point = 0;
}

}  // namespace

char DecimalDigits::digit_at(int place) const {
  const int index = point - 1 - place;
  if (index < 0 || index >= static_cast<int>(digits.size())) return '0';
  return digits[static_cast<std::size_t>(index)];
}

DecimalDigits exact_digits(float value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return {};
  char text[exact_decimals + 16];
  std::snprintf(text, sizeof text, "%.*e", exact_decimals, magnitude);
  // text is "d.ddd...e+XX".
  DecimalDigits number;
  number.digits.push_back(text[0]);
  char* cursor = text + 2;
  while (*cursor != 'e') number.digits.push_back(*cursor++);
  number.point = std::atoi(cursor + 1) + 1;
  strip_trailing_zeros(number);
  return round_to_length(number, carried_digits);
}

DecimalDigits round_to_length(DecimalDigits number, int length) {
  if (number.is_zero() || length >= static_cast<int>(number.digits.size())) return number;
  if (length < 0) return {};
  const bool round_up = number.digits[static_cast<std::size_t>(length)] >= '5';
  number.digits.resize(static_cast<std::size_t>(length));
  if (round_up) {
    int index = length - 1;
    while (index >= 0 && number.digits[static_cast<std::size_t>(index)] == '9') {
      number.digits[static_cast<std::size_t>(index)] = '0';
      --index;
    }
    if (index >= 0) {
      ++number.digits[static_cast<std::size_t>(index)];
    } else {
      // All nines (or nothing kept): one decade higher.
      number.digits.insert(number.digits.begin(), '1');
      ++number.point;
    }
  }
  strip_trailing_zeros(number);
  return number;
}

DecimalDigits round_to_place(const DecimalDigits& number, int decimals) {
  if (number.is_zero()) return number;
  return round_to_length(number, number.point + decimals);
}

}  // namespace zolt
