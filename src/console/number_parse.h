#pragma once
// Reading numbers from typed text: the rules of a numeric answer and number_from_text.

#include <string_view>

namespace zolt {

// How a typed numeric answer was taken apart.
enum class AnswerStatus {
  ok,
  redo,           // not a number: "Redo from start"
  overflow,       // beyond the single-precision range: "Overflow", then "Redo from start"
  type_mismatch,  // a type mark that does not fit: "Type mismatch", then "Redo from start"
};

struct NumberAnswer {
  AnswerStatus status = AnswerStatus::ok;
  float value = 0.0f;
};

// A whole typed line as the answer to a numeric question: blanks around it, a decimal
// number (blanks inside ignored, 18 significant digits) or an &H / &O / & prefixed one, an
// optional type mark. The value is the nearest single (0 for a value too small for one,
// never negative zero) and is meaningful only when the status is ok. A number beyond the
// single range is an overflow even when a mark or other text follows it. A prefixed number
// of more than 32 bits keeps its last 32.
NumberAnswer parse_number_answer(std::string_view line);

// The number at the start of `text`, 0 when there is none; the rest is ignored. Raises
// error 6 beyond the double-precision range and error 13 for a type mark that does not
// fit. The caller stores the result with to_single (error 6 beyond single precision).
double number_from_text(std::string_view text);

}  // namespace zolt
