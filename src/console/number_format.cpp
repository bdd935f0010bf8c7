#include "console/number_format.h"

#include <cmath>
#include <cstdlib>

#include "console/decimal_digits.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

// The free form shows up to 7 significant digits, and positionally only while the last
// of them lies within 7 places of the point on either side.
constexpr int free_digits = 7;
constexpr int free_places = 7;

// A picture's field holds at most this many digit positions.
constexpr int max_picture_positions = 24;

// Beyond this many missing positions a value is shown with an exponent, not in full.
constexpr int max_overflow_positions = 4;

bool is_negative(float value) {
  return std::signbit(value) && value != 0.0f;
}

// "E+07", "E-02": the exponent's sign and at least two digits.
std::string exponent_text(int exponent) {
  std::string text = exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

std::string free_layout(const DecimalDigits& number) {
  if (number.is_zero()) return "0";
  const std::string& d = number.digits;
  const int n = static_cast<int>(d.size());
  const int p = number.point;
  const int last_place = p - n;  // the exponent of the last digit
  if (last_place > free_places || last_place < -free_places || p > free_digits) {
    std::string text(1, d[0]);
    if (n > 1) text += "." + d.substr(1);
    return text + exponent_text(p - 1);
  }
  if (p >= n) return d + std::string(static_cast<std::size_t>(p - n), '0');
  if (p >= 1) return d.substr(0, static_cast<std::size_t>(p)) + "." + d.substr(p);
  return "." + std::string(static_cast<std::size_t>(-p), '0') + d;
}

struct Picture {
  int integer_positions = 0;  // "#" before the point, or all of them without a point
  int decimal_positions = 0;  // "#" after the point
  bool has_point = false;
};

Picture read_picture(std::string_view picture) {
  Picture field;
  for (char c : picture) {
    if (c == '#') {
      ++(field.has_point ? field.decimal_positions : field.integer_positions);
    } else if (c == '.' && !field.has_point) {
      field.has_point = true;
    } else {
      raise_error(error::illegal_function_call);
    }
  }
  const int positions = field.integer_positions + field.decimal_positions;
  if (positions == 0 || positions > max_picture_positions) {
    raise_error(error::illegal_function_call);
  }
  return field;
}

// The digits of `number` from 10^(first - 1) down to 10^last, zeros where none is stored.
std::string digits_between(const DecimalDigits& number, int first, int last) {
  std::string text;
  for (int place = first - 1; place >= last; --place) text += number.digit_at(place);
  return text;
}

std::string decimals_text(const Picture& field, const DecimalDigits& number) {
  if (!field.has_point) return "";
  return "." + digits_between(number, 0, -field.decimal_positions);
}

// A value far too wide for the field: "%", the sign, I - 1 digits before the point, the
// decimals, and the exponent that puts the point there.
std::string picture_exponent_layout(const Picture& field, const DecimalDigits& magnitude,
                                    bool negative) {
  int integer_digits = field.integer_positions > 0 ? field.integer_positions - 1 : 0;
  // A one-position field without decimals still shows one digit.
  if (integer_digits + field.decimal_positions == 0) integer_digits = 1;
  const DecimalDigits rounded =
      round_to_length(magnitude, integer_digits + field.decimal_positions);
  const int exponent = rounded.point - integer_digits;
  std::string text = negative ? "%-" : "% ";
  text += digits_between(rounded, rounded.point, exponent);
  if (field.has_point) {
    text += "." + digits_between(rounded, exponent, exponent - field.decimal_positions);
  }
  return text + exponent_text(exponent);
}

}  // namespace

std::string format_free(float value) {
  const DecimalDigits magnitude = round_to_length(exact_digits(value), free_digits);
  return (is_negative(value) ? "-" : " ") + free_layout(magnitude);
}

std::string format_written(float value) {
  std::string text = format_free(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string format_picture(std::string_view picture, float value) {
  const Picture field = read_picture(picture);
  const bool negative = is_negative(value);
  const DecimalDigits exact = exact_digits(value);
  const DecimalDigits rounded = round_to_place(exact, field.decimal_positions);
  const int integer_length = rounded.point > 0 ? rounded.point : 0;
  const int needed = integer_length + (negative ? 1 : 0);
  const int missing = needed - field.integer_positions;
  if (missing > max_overflow_positions) {
    return picture_exponent_layout(field, exact, negative);
  }
  std::string integer_part = digits_between(rounded, integer_length, 0);
  const std::string sign = negative ? "-" : "";
  const std::string decimals = decimals_text(field, rounded);
  if (missing > 0) return "%" + sign + integer_part + decimals;
  // A value below 1 shows a 0 before the point when the field has room for it.
  if (integer_length == 0 && needed < field.integer_positions) integer_part = "0";
  const auto blanks =
      static_cast<std::size_t>(field.integer_positions - (negative ? 1 : 0)) - integer_part.size();
  return std::string(blanks, ' ') + sign + integer_part + decimals;
}

}  // namespace zolt
