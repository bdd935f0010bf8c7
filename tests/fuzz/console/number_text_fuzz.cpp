// Any text as a typed numeric answer and as the text that number_from_text reads: neither
// fails in any way but its own errors, and the two read the same number where the whole
// text is one.

#include <cmath>
#include <optional>

#include "console/number_parse.h"
#include "fuzz_check.h"
#include "system/runtime_error.h"
#include "system/single_real.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

// number_from_text's value, or the number of the error it raised (6 or 13, nothing else).
struct FromText {
  std::optional<double> value;
  int error = 0;
};

FromText from_text(std::string_view text) {
  FromText result;
  try {
    result.value = zolt::number_from_text(text);
  } catch (const zolt::RuntimeError& e) {
    result.error = e.number();
  }
  check(result.error == 0 || result.error == zolt::error::overflow ||
            result.error == zolt::error::type_mismatch,
        "number_from_text raises only 6 or 13", shown(text));
  check(!result.value || !std::isnan(*result.value), "number_from_text never gives a NaN",
        shown(text));
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const FromText read = from_text(text);

  // A byte that cannot continue any number changes nothing when it follows the text.
  const FromText extended = from_text(std::string(text) + "x");
  check(extended.error == read.error, "a byte after the number changes no error", shown(text));
  check(extended.value == read.value || (extended.value && read.value && std::isinf(*read.value)),
        "a byte after the number changes no value", shown(text));

  const zolt::NumberAnswer answer = zolt::parse_number_answer(text);
  switch (answer.status) {
    case zolt::AnswerStatus::ok:
      check(std::isfinite(answer.value), "a taken answer is finite", shown(text));
      check(!std::signbit(answer.value) || answer.value != 0.0f, "no negative zero", shown(text));
      check(read.value.has_value(), "a taken answer is a number to number_from_text", shown(text));
      check(zolt::to_single(*read.value) == answer.value,
            "a taken answer has number_from_text's value", shown(text));
      break;
    case zolt::AnswerStatus::type_mismatch:
      check(read.error == zolt::error::type_mismatch, "a refused mark is refused by both",
            shown(text));
      break;
    case zolt::AnswerStatus::overflow:
      // Beyond a single, maybe within a double: number_from_text may give it, or find
      // the mark after it unfit.
      break;
    case zolt::AnswerStatus::redo:
      check(read.error == 0, "text after a number is no conversion error", shown(text));
      break;
  }
  return 0;
}
