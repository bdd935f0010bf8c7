// Any picture of "#" and "." (and now and then another character) with any finite value:
// only a picture without a field of 1 to 24 positions is refused, with error 5; a value
// that fits fills the field exactly; a value that does not is marked with "%"; and the
// text read back is the value rounded to what the field shows.

#include <cmath>
#include <cstdio>
#include <string>

#include "console/number_format.h"
#include "console/number_parse.h"
#include "fuzz_check.h"
#include "system/runtime_error.h"

namespace {

using zolt::fuzz::check;

// The harness's own reading of a picture, made without the formatter so that the two can be
// compared. The counts are those of a proper field only while valid is true.
struct Field {
  bool valid = true;
  int integer_positions = 0;
  int decimal_positions = 0;
  bool has_point = false;
};

Field field_of(const std::string& picture) {
  Field field;
  for (char c : picture) {
    if (c == '#') {
      // Positions after the first point count as decimals, so "##.#" gives 2 and 1.
      ++(field.has_point ? field.decimal_positions : field.integer_positions);
    } else if (c == '.' && !field.has_point) {
      field.has_point = true;
    } else {
      field.valid = false;
    }
  }
  // The point takes no position: "." alone has none and is invalid, while 24 "#" with a point
  // among them are valid at 25 characters.
  const int positions = field.integer_positions + field.decimal_positions;
  if (positions == 0 || positions > 24) field.valid = false;
  return field;
}

std::string describe(const std::string& picture, float value, const std::string& text) {
  char number[64];
  // Nine significant digits tell any two different floats apart, so a report names the exact
  // value.
  std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
  return "\"" + picture + "\" " + number + " -> [" + text + "]";
}

void check_value(const std::string& picture, float value, const std::string& text,
                 const Field& field) {
  // Negative zero has its sign bit set but must print without a minus sign.
  const bool negative = std::signbit(value) && value != 0.0f;
  check((text.find('-') != std::string::npos) == negative, "a minus sign for a negative value",
        describe(picture, value, text));
  const bool marked = text.front() == '%';
  if (!marked) {
    check(text.size() == picture.size(), "a value that fits fills the field exactly",
          describe(picture, value, text));
  }
  const bool exponent = text.find('E') != std::string::npos;
  std::string digits = marked ? text.substr(1) : text;
  if (exponent) {
    check(marked, "an exponent only on a marked value", describe(picture, value, text));
    check(digits.front() == ' ' || digits.front() == '-', "a sign place after the mark",
          describe(picture, value, text));
  } else {
    check(!marked || digits.find(' ') == std::string::npos, "no blanks in a marked value",
          describe(picture, value, text));
  }
  // This runs outside the caller's try block, so an error raised while reading back can't pass for
  // a refused picture.
  const double shown = zolt::number_from_text(digits);
  const double exact = static_cast<double>(value);
  double allowed = 0.0;
  if (exponent) {
    // One integer position goes to the sign: "###.##" leaves 2 + 2 = 4 digits, hence a bound of
    // 0.0005 times the value. A lone "#" would leave 0 and is raised to 1.
    const int significant =
        std::max(1, std::max(0, field.integer_positions - 1) + field.decimal_positions);
    allowed = 0.5 * std::pow(10.0, 1 - significant) * std::fabs(exact);
  } else {
    // Half a unit of the last decimal shown: 0.005 for "##.##", 0.5 for "##".
    allowed = 0.5 * std::pow(10.0, -field.decimal_positions);
  }
  // Slack for double arithmetic: 0.125 shown as 0.13 is off by exactly half a unit, which can
  // compute as slightly more than 0.005.
  allowed = allowed * (1 + 1e-12) + std::fabs(exact) * 1e-15;
  check(std::fabs(shown - exact) <= allowed, "the text is the value rounded to the field",
        describe(picture, value, text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  const float value = input.float_bits();
  if (!std::isfinite(value)) return 0;
  std::string picture;
  // Bytes 250 to 255 become + , - . / 0 in turn, so 253 is one more point.
  for (std::uint8_t byte : input.rest()) {
    // Mostly digit positions, a point now and then, rarely another character.
    picture += byte < 200 ? '#' : byte < 250 ? '.' : static_cast<char>(byte - 250 + '+');
  }
  const Field field = field_of(picture);
  std::string text;
  try {
    text = zolt::format_picture(picture, value);
  } catch (const zolt::RuntimeError& e) {
    check(e.number() == zolt::error::illegal_function_call, "only error 5",
          describe(picture, value, ""));
    check(!field.valid, "only a picture without a proper field is refused",
          describe(picture, value, ""));
    return 0;
  }
  // Together with the check in the handler, this makes refusal happen exactly when the field is
  // invalid. It comes before check_value, whose bounds rely on the counts of a valid field.
  check(field.valid, "a picture without a proper field is refused", describe(picture, value, text));
  check_value(picture, value, text, field);
  return 0;
}
