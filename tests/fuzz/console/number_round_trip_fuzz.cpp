// The written form of a number read back: a value of up to 7 significant digits comes back
// exactly, and every finite value's written form comes back as the same text. Also the
// written form's shape and its agreement with the free form.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/number_format.h"
#include "console/number_parse.h"
#include "fuzz_check.h"
#include "system/single_real.h"

namespace {

using zolt::fuzz::check;

std::string bits_of(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

float read_back(const std::string& written) {
  return zolt::to_single(zolt::number_from_text(written));
}

// [-]digits with at most one point, then optionally E, a sign and two digits.
bool has_written_shape(const std::string& text) {
  std::size_t i = text.front() == '-' ? 1 : 0;
  int digits = 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.' && !point) {
      point = true;
    } else if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 14) return false;
  if (i == text.size()) return true;
  const std::string exponent = text.substr(i);
  return exponent.size() == 4 && (exponent[1] == '+' || exponent[1] == '-') &&
         std::isdigit(static_cast<unsigned char>(exponent[2])) &&
         std::isdigit(static_cast<unsigned char>(exponent[3]));
}

void check_finite_value(float value) {
  const std::string written = zolt::format_written(value);
  check(!written.empty() && has_written_shape(written), "the written form's shape",
        bits_of(value) + " -> " + written);
  const std::string free = zolt::format_free(value);
  check(free == (written.front() == '-' ? written : " " + written),
        "the free form is the written form after a sign blank", bits_of(value));
  const std::string again = zolt::format_written(read_back(written));
  check(again == written, "write(read(write(v))) == write(v)",
        bits_of(value) + " -> " + written + " -> " + again);
}

// The single nearest to m times 10 to the power e, for m of up to 7 digits.
void check_seven_digit_value(long mantissa, int exponent) {
  char decimal[64];
  std::snprintf(decimal, sizeof decimal, "%ldE%d", mantissa, exponent);
  const float value = std::strtof(decimal, nullptr);
  if (!std::isfinite(value)) return;
  check_finite_value(value);
  const std::string written = zolt::format_written(value);
  const float back = read_back(written);
  check((back == value && std::signbit(back) == std::signbit(value)) || value == 0.0f,
        "read(write(v)) == v for up to 7 significant digits",
        std::string(decimal) + " -> " + bits_of(value) + " -> " + written + " -> " + bits_of(back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  while (input.size() >= 6) {
    if (input.byte() % 2 == 0) {
      const float value = input.float_bits();
      if (std::isfinite(value)) check_finite_value(value);
    } else {
      long mantissa = 0;
      for (int i = 0; i < 3; ++i) mantissa = mantissa << 8 | input.byte();
      mantissa %= 10000000;
      const int exponent = static_cast<int>(input.byte() % 92) - 52;  // 1E-52 to 9999999E39
      if (input.byte() % 2 == 1) mantissa = -mantissa;
      check_seven_digit_value(mantissa, exponent);
    }
  }
  return 0;
}
