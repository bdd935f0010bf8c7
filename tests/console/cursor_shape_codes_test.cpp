#include "console/cursor_shape_codes.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <string>
#include <vector>

namespace zolt {
namespace {

// The entries ncurses ships with this system (ncurses-base) are the ones looked up.
TEST(CursorShapeCodes, EachTerminalGetsTheWayItHasToShowInsertMode) {
  struct Case {
    std::string term;
    std::string underline;
    std::string half_block;
  };
  const std::vector<Case> cases = {
      // The entry's cursor styles: a blinking underline and a blinking block.
      {"xterm", "\x1b[3 q", "\x1b[1 q"},
      {"xterm-256color", "\x1b[3 q", "\x1b[1 q"},
      {"tmux-256color", "\x1b[3 q", "\x1b[1 q"},
      // The Linux console's own sizes: an underline and the lower half.
      {"linux", "\x1b[?2c", "\x1b[?4c"},
      // The normal cursor and the very visible one.
      {"screen", "\x1b[34h\x1b[?25h", "\x1b[34l"},
      {"screen-256color", "\x1b[34h\x1b[?25h", "\x1b[34l"},
      {"rxvt-unicode", "\x1b[?12l\x1b[?25h", "\x1b[?12;25h"},
      // Nothing to show it with.
      {"vt100", "", ""},
      {"ansi", "", ""},
  };
  for (const Case& c : cases) {
    TERMINAL* const previous = cur_term;
    int status = 0;
    ASSERT_EQ(setupterm(c.term.c_str(), -1, &status), OK) << c.term;
    const CursorShapeCodes codes = cursor_shape_codes(c.term);
    EXPECT_EQ(codes.underline, c.underline) << c.term;
    EXPECT_EQ(codes.half_block, c.half_block) << c.term;
    EXPECT_EQ(codes.shows_insert_mode(), !c.half_block.empty()) << c.term;
    TERMINAL* const looked_up = cur_term;
    set_curterm(previous);
    del_curterm(looked_up);
  }
}

}  // namespace
}  // namespace zolt
