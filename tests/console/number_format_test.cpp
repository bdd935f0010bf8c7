/*
 * Runs tables of single-precision values through format_free, format_written and format_picture
 * and compares the resulting texts exactly. The same value meets both free-standing forms or
 * several pictures, so the rules for rounding, exponents and overflow can be read by comparing
 * rows. Expected texts already contain the brackets that bracketed adds to the result.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "system/runtime_error.h"

namespace zolt {
namespace {

// Texts are compared between brackets so that leading blanks show in a failure.
std::string bracketed(const std::string& text) {
  return "[" + text + "]";
}

// The two forms differ just in front: the free form gives a non-negative number a leading blank
// where a minus would stand, while the written form starts at once, so 528 is "[ 528]" and
// "[528]".
struct FreeCase {
  const char* name;
  float value;
  const char* free_form;
  const char* written_form;
};

const FreeCase free_cases[] = {
    {"528", 528.0f, "[ 528]", "[528]"},
    {"-3.5", -3.5f, "[-3.5]", "[-3.5]"},
    {"0.5", 0.5f, "[ .5]", "[.5]"},
    {"-0.25", -0.25f, "[-.25]", "[-.25]"},
    {"0", 0.0f, "[ 0]", "[0]"},
    {"100", 100.0f, "[ 100]", "[100]"},
    {"7.83", 7.83f, "[ 7.83]", "[7.83]"},
    {"1/3", 1.0f / 3.0f, "[ .3333333]", "[.3333333]"},
    {"2/3", 2.0f / 3.0f, "[ .6666667]", "[.6666667]"},
    {"9999999", 9999999.0f, "[ 9999999]", "[9999999]"},
    {"10000000", 10000000.0f, "[ 1E+07]", "[1E+07]"},
    {"12345678", 12345678.0f, "[ 1.234568E+07]", "[1.234568E+07]"},
    {"12345665 rounds a dropped 5 up", 12345665.0f, "[ 1.234567E+07]", "[1.234567E+07]"},
    {"0.0000001", 0.0000001f, "[ .0000001]", "[.0000001]"},
    {"0.00000015", 0.00000015f, "[ 1.5E-07]", "[1.5E-07]"},
    {"0.0001234", 0.0001234f, "[ .0001234]", "[.0001234]"},
    {"0.00012345", 0.00012345f, "[ 1.2345E-04]", "[1.2345E-04]"},
    {"1/90", 1.0f / 90.0f, "[ 1.111111E-02]", "[1.111111E-02]"},
    // Beyond the table: the sign of zero, the ends of the range, a carry into a new decade.
    {"negative zero is not negative", -0.0f, "[ 0]", "[0]"},
    {"-12345678", -12345678.0f, "[-1.234568E+07]", "[-1.234568E+07]"},
    {"0.01, stored as 0.0099999998, carries into a new decade", 0.01f, "[ .01]", "[.01]"},
    {"largest single", std::numeric_limits<float>::max(), "[ 3.402823E+38]", "[3.402823E+38]"},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), "[ 1.401298E-45]",
     "[1.401298E-45]"},
    {"1234567 stays positional", 1234567.0f, "[ 1234567]", "[1234567]"},
    {"55.555", 55.555f, "[ 55.555]", "[55.555]"},
    {"0.04", 0.04f, "[ .04]", "[.04]"},
};

TEST(NumberFormat, FreeAndWrittenForms) {
  for (const FreeCase& c : free_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bracketed(format_free(c.value)), c.free_form);
    EXPECT_EQ(bracketed(format_written(c.value)), c.written_form);
  }
}

// A row sends one value through four pictures, which shows where the leading % for a number too
// wide for its field sets in: 1234.5 fits ##### as 1235 but becomes %1235 in ###.
struct PictureCase {
  const char* name;
  float value;
  const char* through_3_1;  // "###.#"
  const char* through_5;    // "#####"
  const char* through_4;    // "####"
  const char* through_3;    // "###"
};

// Rounding comes before the width is judged, with halves going away from zero: 2.5 gives 3, and
// 999.95 becomes 1000.0, one character too many for ###.#, hence %1000.0. A minus takes a position
// too, so -99.9 in ### rounds to -100 and overflows. In the exponent layout one position is kept
// for the sign and the others hold digits: -12345678 in #### gives %-123E+05.
const PictureCase picture_cases[] = {
    {"0", 0.0f, "[  0.0]", "[    0]", "[   0]", "[  0]"},
    {"0.04", 0.04f, "[  0.0]", "[    0]", "[   0]", "[  0]"},
    {"0.05", 0.05f, "[  0.1]", "[    0]", "[   0]", "[  0]"},
    {"0.5", 0.5f, "[  0.5]", "[    1]", "[   1]", "[  1]"},
    {"2.5", 2.5f, "[  2.5]", "[    3]", "[   3]", "[  3]"},
    {"0.25", 0.25f, "[  0.3]", "[    0]", "[   0]", "[  0]"},
    {"9.96", 9.96f, "[ 10.0]", "[   10]", "[  10]", "[ 10]"},
    {"528", 528.0f, "[528.0]", "[  528]", "[ 528]", "[528]"},
    {"999.95 (stored above .95)", 999.95f, "[%1000.0]", "[ 1000]", "[1000]", "[%1000]"},
    {"1234.5", 1234.5f, "[%1234.5]", "[ 1235]", "[1235]", "[%1235]"},
    {"32767", 32767.0f, "[%32767.0]", "[32767]", "[%32767]", "[%32767]"},
    {"123456", 123456.0f, "[%123456.0]", "[%123456]", "[%123456]", "[%123456]"},
    {"12345678", 12345678.0f, "[% 12.3E+06]", "[%12345678]", "[%12345678]", "[% 12E+06]"},
    {"-0.04 keeps its sign", -0.04f, "[ -0.0]", "[   -0]", "[  -0]", "[ -0]"},
    {"-0.5", -0.5f, "[ -0.5]", "[   -1]", "[  -1]", "[ -1]"},
    {"-99.9", -99.9f, "[-99.9]", "[ -100]", "[-100]", "[%-100]"},
    {"-12345678", -12345678.0f, "[%-12.3E+06]", "[%-12345678]", "[%-123E+05]", "[%-12E+06]"},
    // Beyond the table: the exact stored value decides, and rounding may carry a decade.
    {"0.15 (stored above .15)", 0.15f, "[  0.2]", "[    0]", "[   0]", "[  0]"},
    {"4.95 (stored below 4.95)", 4.95f, "[  4.9]", "[    5]", "[   5]", "[  5]"},
    {"negative zero", -0.0f, "[  0.0]", "[    0]", "[   0]", "[  0]"},
    {"99950000 carries in the exponent layout", 99950000.0f, "[% 10.0E+07]", "[%99950000]",
     "[%99950000]", "[% 10E+07]"},
    {"largest single", std::numeric_limits<float>::max(), "[% 34.0E+37]", "[% 3403E+35]",
     "[% 340E+36]", "[% 34E+37]"},
};

TEST(NumberFormat, PictureForm) {
  for (const PictureCase& c : picture_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bracketed(format_picture("###.#", c.value)), c.through_3_1) << "###.#";
    EXPECT_EQ(bracketed(format_picture("#####", c.value)), c.through_5) << "#####";
    EXPECT_EQ(bracketed(format_picture("####", c.value)), c.through_4) << "####";
    EXPECT_EQ(bracketed(format_picture("###", c.value)), c.through_3) << "###";
  }
}

// A row brings its own picture, for shapes the four shared fields do not cover. With .## there is
// no position for a minus, so -0.5 comes out as %-.50 although its digits fit.
struct OtherPictureCase {
  const char* picture;
  float value;
  const char* expected;
};

// Fields of other shapes: decimals only, a point without decimals, the widest field.
const OtherPictureCase other_picture_cases[] = {
    {"##.##", 3.14159f, "[ 3.14]"},
    {"##.##", -3.14159f, "[-3.14]"},
    {".##", 0.5f, "[.50]"},
    {".##", -0.5f, "[%-.50]"},
    {"###.", 12.0f, "[ 12.]"},
    {"#", 7.0f, "[7]"},
    {"#", 12.0f, "[%12]"},
    {"########################", 16777216.0f, "[                16777216]"},
    {"############.###########", 0.1f, "[           0.10000000149]"},
};

TEST(NumberFormat, PictureFormOfOtherFields) {
  for (const OtherPictureCase& c : other_picture_cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
    EXPECT_EQ(bracketed(format_picture(c.picture, c.value)), c.expected);
  }
}

// A picture has to be one field from end to end, with at least one # and at most one point: "..."
// has no digit position, "#.#.#" has a second point and "##x" has a character left over.
TEST(NumberFormat, PictureWithoutAUsableFieldIsAnIllegalFunctionCall) {
  const char* const pictures[] = {
      "",
      ".",
      "...",
      "abc",
      "#.#.#",
      "##x",
      "#########################" /* 25 */,
      "############.#############" /* 25 */,
  };
  for (const char* picture : pictures) {
    SCOPED_TRACE(std::string("[") + picture + "]");
    try {
      format_picture(picture, 1.0f);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without leaving the
      // loop, so the remaining pictures are still tried.
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), error::illegal_function_call);
    }
  }
}

}  // namespace
}  // namespace zolt
