/*
 * Checks two readers of typed numbers that share a notation but treat trouble differently.
 * parse_number_answer judges a whole line and returns a status with a single-precision value.
 * number_from_text reads as far as the number goes, ignores the rest, returns a double and throws
 * a RuntimeError for an overflow or a type mark that does not fit.
 */
#include "console/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "system/runtime_error.h"

namespace zolt {
namespace {

// Turns a status into a word so that a failed comparison is readable. Two statuses without a case
// here would both become "?" and compare equal, so a new one needs its own word.
const char* status_name(AnswerStatus status) {
  switch (status) {
    case AnswerStatus::ok:
      return "ok";
    case AnswerStatus::redo:
      return "redo";
    case AnswerStatus::overflow:
      return "overflow";
    case AnswerStatus::type_mismatch:
      return "type mismatch";
  }
  return "?";
}

struct AcceptedCase {
  const char* line;
  float value;
};

// A prefixed number is read as a bit pattern: &HFFFF fills 16 bits and gives -1, a trailing &
// widens it to 65535, and &H123456789 keeps 23456789 hex, which is 591751049. A plain & means
// octal, so &17 is 1 * 8 + 7 = 15. 16777217 lies halfway between two singles and goes to the even
// one, 16777216.
const AcceptedCase accepted_cases[] = {
    // The typed answers the questions must take.
    {"", 0.0f},
    {"    ", 0.0f},
    {"  42  ", 42.0f},
    {"-7.5", -7.5f},
    {"+3", 3.0f},
    {".5", 0.5f},
    {"1E3", 1000.0f},
    {"1e3", 1000.0f},
    {"1D3", 1000.0f},
    {"2.5E-2", 0.025f},
    {"1 000", 1000.0f},
    {"&H1F", 31.0f},
    {"&17", 15.0f},
    {"12%", 12.0f},
    // Blanks inside a decimal number, and before it.
    {"1 0", 10.0f},
    {"- 5", -5.0f},
    {"\t 7\n", 7.0f},
    {"1 E 2", 100.0f},
    {"1\r5", 15.0f},
    // Empty parts count as 0.
    {"-", 0.0f},
    {".", 0.0f},
    {"1E", 1.0f},
    {"1E-", 1.0f},
    // Prefixed numbers: 16-bit signed unless "&" follows, 32-bit signed beyond 16 bits.
    {"&HFFFF", -1.0f},
    {"&H8000", -32768.0f},
    {"&H7FFF", 32767.0f},
    {"&hff", 255.0f},
    {"&HFFFF&", 65535.0f},
    {"&H10000", 65536.0f},
    {"&HFFFFFFFF", -1.0f},
    {"&H80000000", -2147483648.0f},
    {"&O17", 15.0f},
    {"&o177777", -1.0f},
    {"&H", 0.0f},
    {"&O", 0.0f},
    {"&", 0.0f},
    {"  &H1F  ", 31.0f},
    {"&H1F%", 31.0f},
    {"&H123456789", 591751049.0f},  // more than 32 bits: the last 32
    // Type marks.
    {"12#", 12.0f},
    {"2.5!", 2.5f},
    {"12 %", 12.0f},
    {"32767%", 32767.0f},
    {"-32768%", -32768.0f},
    {"2147483647&", 2147483647.0f},
    {"-2147483648&", -2147483648.0f},
    // Precision: the nearest single to the typed decimal.
    {"0.04", 0.04f},
    {"7.83", 7.83f},
    {"16777217", 16777216.0f},
    {"3.4E38", 3.4E38f},
    {"0.00000000000000000000000000000000000000000000000000001234", 0.0f},
    {"1E-50", 0.0f},
    {"-1E-50", 0.0f},
    {"000000000000000000000000000000000012", 12.0f},
    {"123456789012345678901234567890123456789", 1.2345679E38f},
};

TEST(NumberAnswer, AcceptedAnswers) {
  for (const AcceptedCase& c : accepted_cases) {
    SCOPED_TRACE(std::string("[") + c.line + "]");
    const NumberAnswer answer = parse_number_answer(c.line);
    EXPECT_STREQ(status_name(answer.status), "ok");
    EXPECT_EQ(answer.value, c.value);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is tested separately; "-" and
    // "-1E-50" must give a plain zero.
    EXPECT_FALSE(std::signbit(answer.value) && answer.value == 0.0f) << "negative zero";
  }
}

struct RefusedCase {
  const char* line;
  AnswerStatus status;
};

// Overflow wins over the other refusals: "1E39 x" is an overflow despite the text left over, and
// so is "1E39%" despite its mark. In decimal, the % mark takes whole numbers from -32768 to 32767
// written without an exponent, so "1E2%" is a mismatch though 100 would be in range.
const RefusedCase refused_cases[] = {
    {"12abc", AnswerStatus::redo},
    {"abc", AnswerStatus::redo},
    {"5 cps", AnswerStatus::redo},
    {"1,5", AnswerStatus::redo},
    {"1.2.3", AnswerStatus::redo},
    {"12 abc", AnswerStatus::redo},
    {"5-", AnswerStatus::redo},
    {"--5", AnswerStatus::redo},
    {"1E5E5", AnswerStatus::redo},
    {"12##", AnswerStatus::redo},
    {"&H 1F", AnswerStatus::redo},  // a blank ends a prefixed number
    {"&H1F %", AnswerStatus::redo},
    {"&18", AnswerStatus::redo},
    {"&HG", AnswerStatus::redo},
    {"&HFFFF&&", AnswerStatus::redo},
    {"1E39", AnswerStatus::overflow},
    {"-1E39", AnswerStatus::overflow},
    {"3.5E38", AnswerStatus::overflow},
    {"1D400", AnswerStatus::overflow},
    {"1E99999999999999999999", AnswerStatus::overflow},
    {"1E39 x", AnswerStatus::overflow},
    {"1E39%", AnswerStatus::overflow},
    {"3.5%", AnswerStatus::type_mismatch},
    {"40000%", AnswerStatus::type_mismatch},
    {"-32769%", AnswerStatus::type_mismatch},
    {"1E2%", AnswerStatus::type_mismatch},
    {"3.5&", AnswerStatus::type_mismatch},
    {"2147483648&", AnswerStatus::type_mismatch},
    {"&H10000%", AnswerStatus::type_mismatch},
};

TEST(NumberAnswer, RefusedAnswers) {
  for (const RefusedCase& c : refused_cases) {
    SCOPED_TRACE(std::string("[") + c.line + "]");
    EXPECT_STREQ(status_name(parse_number_answer(c.line).status), status_name(c.status));
  }
}

struct TextCase {
  const char* text;
  double value;
};

// Reading stops at the first character that cannot continue the number, so "12,5" gives 12, and a
// text that starts with no number gives 0. Near 1E17 doubles are 16 apart; 1E17 + 9 is nearer to
// the upper one, hence 1E17 + 16.
const TextCase text_cases[] = {
    {"99", 99.0},
    {"D", 0.0},
    {" 12ABC", 12.0},
    {"&HFFFF", -1.0},
    {"&H", 0.0},
    {"12D", 12.0},
    {"1E5", 100000.0},
    {"ABC", 0.0},
    {"", 0.0},
    {"12,5", 12.0},
    {"1 0 cps", 10.0},
    {"&H1F, 2", 31.0},
    {"12%x", 12.0},
    // The double itself, not rounded to single precision.
    {"0.1", 0.1},
    {"1E39", 1E39},
    // Only the first 18 significant digits count: the 8 makes a tie between two doubles,
    // which goes to the even one, and the dropped .1 cannot break it.
    {"100000000000000008.1", 1E17},
    {"100000000000000009", 1E17 + 16},
};

TEST(NumberFromText, ReadsTheNumberAtTheStart) {
  for (const TextCase& c : text_cases) {
    SCOPED_TRACE(std::string("[") + c.text + "]");
    EXPECT_EQ(number_from_text(c.text), c.value);
  }
}

struct TextErrorCase {
  const char* text;
  int error_number;
};

// The limit is that of a double, about 1.8E308, so 1E39 is accepted in text_cases but 1D400 is
// not.
const TextErrorCase text_error_cases[] = {
    {"1D400", error::overflow},         {"-1E309", error::overflow},
    {"3.5%", error::type_mismatch},     {"40000%", error::type_mismatch},
    {"&H10000%", error::type_mismatch},
};

TEST(NumberFromText, RaisesForANumberBeyondDoubleOrAMarkThatDoesNotFit) {
  for (const TextErrorCase& c : text_error_cases) {
    SCOPED_TRACE(std::string("[") + c.text + "]");
    try {
      number_from_text(c.text);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error_number);
    }
  }
}

}  // namespace
}  // namespace zolt
