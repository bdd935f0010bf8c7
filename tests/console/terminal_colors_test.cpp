/*
 * Checks how CGA colour numbers and cell attributes are turned into what a terminal is told to
 * show, depending on how many colours it has.
 */
#include "console/terminal_colors.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

// The two numberings swap the bits for blue and red, 1 and 4: cyan 3 becomes 6, and bright blue 9
// becomes 12.
TEST(TerminalColors, CgaPaletteInTerminalNumbers) {
  // black, blue, green, cyan, red, magenta, brown, light grey, and their bright forms
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(ansi_color_of(cga), expected[cga]) << cga;
}

TEST(TerminalColors, LookOfCells) {
  struct Case {
    Attribute attribute;
    int terminal_colors;
    CellLook expected;
  };
  // With 8 colours a bright foreground becomes its dark form with the first flag set: 14 maps to
  // 11, then 11 - 8 = 3.
  for (const Case& c : {
           Case{{14, 1, false}, 256, {11, 4, false, false}},
           Case{{14, 1, false}, 16, {11, 4, false, false}},
           Case{{14, 1, false}, 8, {3, 4, true, false}},
           Case{{15, 1, true}, 8, {7, 4, true, true}},
           Case{{10, 1, true}, 256, {10, 4, false, true}},
           Case{{7, 0, false}, 8, {7, 0, false, false}},
           Case{{8, 4, false}, 8, {0, 1, true, false}},
           Case{{1, 6, false}, 256, {4, 3, false, false}},
       }) {
    EXPECT_EQ(look_of(c.attribute, c.terminal_colors), c.expected)
        << int{c.attribute.foreground} << " on " << int{c.attribute.background} << " with "
        << c.terminal_colors << " colours";
  }
}

}  // namespace
}  // namespace zolt
