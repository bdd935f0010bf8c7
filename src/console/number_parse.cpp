#include "console/number_parse.h"

#include <cmath>
#include <cstdint>

#include "system/runtime_error.h"

namespace zolt {
namespace {

// Digits past this many significant ones count as zeros.
constexpr int significant_digits = 18;

// Exponent digits stop counting here: any larger exponent already overflows or vanishes
// in extended precision, and the count must not overflow an int.
constexpr int exponent_cap = 100000;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Inside a decimal number a carriage return is skipped as well.
bool is_inner_blank(char c) {
  return is_blank(c) || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The value of `c` as a digit of `base` (8 or 16), or -1.
int digit_value(char c, int base) {
  int value = -1;
  if (is_digit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// Powers of ten up to this one are exact in extended precision (5^27 < 2^64).
constexpr long long exact_power_of_ten = 27;

long double power_of_ten(long long exponent) {
  if (exponent > exact_power_of_ten) return std::pow(10.0L, static_cast<long double>(exponent));
  long double power = 1.0L;
  for (long long i = 0; i < exponent; ++i) power *= 10.0L;
  return power;
}

// A number read from the start of a text, with the mark that followed it.
struct ScannedNumber {
  double value = 0.0;
  bool beyond_double = false;  // the value does not fit a double
  bool mark_mismatch = false;  // a "%" or "&" mark that does not fit the value
  std::size_t end = 0;         // just after the number and its mark
};

// A decimal number as written: value = mantissa times 10 to the power scale.
struct DecimalParts {
  bool negative = false;
  std::uint64_t mantissa = 0;  // the first significant digits, as a whole number
  long long scale = 0;
  bool has_point = false;
  bool has_exponent = false;
};

// Computed in extended precision, where the mantissa's 18 digits are exact, then rounded
// to a double (an infinity beyond its range); never negative zero.
double value_of(const DecimalParts& parts) {
  if (parts.mantissa == 0) return 0.0;
  const long double power = power_of_ten(std::llabs(parts.scale));
  const long double magnitude = static_cast<long double>(parts.mantissa);
  const long double value = parts.scale >= 0 ? magnitude * power : magnitude / power;
  const double rounded = static_cast<double>(parts.negative ? -value : value);
  return rounded == 0.0 ? 0.0 : rounded;
}

class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  ScannedNumber scan();

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // The next character of a decimal number, skipping the blanks inside it.
  char peek_decimal() {
    while (pos_ < text_.size() && is_inner_blank(text_[pos_])) ++pos_;
    return peek();
  }

  ScannedNumber scan_prefixed();
  ScannedNumber scan_decimal();
  void read_mantissa(DecimalParts& parts);
  void read_exponent(DecimalParts& parts);
  void read_mark(ScannedNumber& number, bool written_as_integer);

  std::string_view text_;
  std::size_t pos_ = 0;
};

ScannedNumber NumberScanner::scan() {
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  return peek() == '&' ? scan_prefixed() : scan_decimal();
}

// &H hexadecimal, &O or a bare & octal: up to 16 bits a signed 16-bit number unless an
// "&" follows, otherwise a signed 32-bit one. Longer numbers keep their last 32 bits.
ScannedNumber NumberScanner::scan_prefixed() {
  ++pos_;
  int base = 8;
  if (peek() == 'H' || peek() == 'h') {
    base = 16;
    ++pos_;
  } else if (peek() == 'O' || peek() == 'o') {
    ++pos_;
  }
  std::uint64_t bits = 0;
  bool wide = false;  // more than 32 bits were written
  for (int digit; (digit = digit_value(peek(), base)) >= 0; ++pos_) {
    bits = bits * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (bits > 0xFFFFFFFFu) wide = true;
    bits &= 0xFFFFFFFFu;
  }
  ScannedNumber number;
  if (bits <= 0xFFFFu && !wide && peek() != '&') {
    number.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  } else {
    number.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  read_mark(number, true);
  return number;
}

ScannedNumber NumberScanner::scan_decimal() {
  DecimalParts parts;
  if (peek_decimal() == '+' || peek() == '-') parts.negative = text_[pos_++] == '-';
  read_mantissa(parts);
  const char marker = peek_decimal();
  parts.has_exponent = marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd';
  if (parts.has_exponent) {
    ++pos_;
    read_exponent(parts);
  }
  ScannedNumber number;
  number.value = value_of(parts);
  number.beyond_double = std::isinf(number.value);
  read_mark(number, !parts.has_point && !parts.has_exponent);
  return number;
}

void NumberScanner::read_mantissa(DecimalParts& parts) {
  int significant = 0;
  for (char c = peek_decimal(); is_digit(c) || (c == '.' && !parts.has_point); c = peek_decimal()) {
    ++pos_;
    if (c == '.') {
      parts.has_point = true;
    } else if (significant < significant_digits) {
      parts.mantissa = parts.mantissa * 10 + static_cast<unsigned>(c - '0');
      if (parts.mantissa != 0) ++significant;  // leading zeros are not significant
      if (parts.has_point) --parts.scale;
    } else if (!parts.has_point) {
      ++parts.scale;  // a dropped digit before the point still counts as a zero
    }
  }
}

void NumberScanner::read_exponent(DecimalParts& parts) {
  bool negative = false;
  if (peek_decimal() == '+' || peek() == '-') negative = text_[pos_++] == '-';
  long long exponent = 0;
  for (char c = peek_decimal(); is_digit(c); c = peek_decimal()) {
    ++pos_;
    if (exponent < exponent_cap) exponent = exponent * 10 + (c - '0');
  }
  parts.scale += negative ? -exponent : exponent;
}

// "#" and "!" fit any number; "%" a whole number of 16 bits and "&" one of 32 bits,
// written without a point or an exponent.
void NumberScanner::read_mark(ScannedNumber& number, bool written_as_integer) {
  const char mark = peek();
  if (mark == '%' || mark == '&') {
    const double low = mark == '%' ? -32768.0 : -2147483648.0;
    const double high = mark == '%' ? 32767.0 : 2147483647.0;
    const bool fits = written_as_integer && number.value >= low && number.value <= high;
    number.mark_mismatch = !fits;
    ++pos_;
  } else if (mark == '#' || mark == '!') {
    ++pos_;
  }
  number.end = pos_;
}

}  // namespace

NumberAnswer parse_number_answer(std::string_view line) {
  const ScannedNumber number = NumberScanner(line).scan();
  // The number is converted before its mark and the rest of the line are looked at.
  float value = static_cast<float>(number.value);
  if (number.beyond_double || std::isinf(value)) return {AnswerStatus::overflow, 0.0f};
  if (number.mark_mismatch) return {AnswerStatus::type_mismatch, 0.0f};
  std::size_t rest = number.end;
  while (rest < line.size() && is_blank(line[rest])) ++rest;
  if (rest != line.size()) return {AnswerStatus::redo, 0.0f};
  if (value == 0.0f) value = 0.0f;  // a tiny negative value gives 0, not negative zero
  return {AnswerStatus::ok, value};
}

double number_from_text(std::string_view text) {
  const ScannedNumber number = NumberScanner(text).scan();
  if (number.beyond_double) raise_error(error::overflow);
  if (number.mark_mismatch) raise_error(error::type_mismatch);
  return number.value;
}

}  // namespace zolt
