/*
 * Closes a terminal session while its terminal takes no output, and checks that the close still
 * returns and puts the terminal modes back. Each case runs in a child process that makes a pseudo
 * terminal its standard input and output, opens a session, draws something, blocks the output and
 * closes. The parent reads the modes before and after, and last of all the output that got
 * through.
 */
#include "console/terminal_session.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "console/text_screen.h"
#include "support/child_process.h"
#include "support/pseudo_terminal.h"

namespace zolt {
namespace {

using testing::PseudoTerminal;
using testing::run_in_child_for;

// The modes are compared field by field, because padding bytes in the struct could differ. Line
// speeds are not compared.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

struct StoppedCase {
  const char* name;
  bool nobody_reads;  // the queue is full; otherwise the output is stopped by tcflow
};

void PrintTo(const StoppedCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosingOnATerminalThatTakesNothing : public ::testing::TestWithParam<StoppedCase> {};

// The program's end (the menu's quit, the error report's end, the hand-over) gives the
// terminal back also when the terminal takes no output, and ends.
TEST_P(ClosingOnATerminalThatTakesNothing, GivesTheModesBackAndEnds) {
  PseudoTerminal pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.terminal(), &before), 0);
  // Status 1 means the descriptors could not be set up, 2 that the session has no view, and 0 that
  // the close returned.
  const std::optional<int> status = run_in_child_for(
      [&] {
        if (dup2(pty.terminal(), STDIN_FILENO) < 0 || dup2(pty.terminal(), STDOUT_FILENO) < 0) {
          return 1;
        }
        setenv("TERM", "xterm-256color", 1);
        const std::unique_ptr<TerminalSession> session = TerminalSession::open();
        if (session->view() == nullptr) return 2;
        TextScreen screen;
        screen.attach(session->view());
        screen.print_text("SHOWN", Ending::end_line);
        screen.show_cursor(CursorShape::half_block);
        if (GetParam().nobody_reads) {
          pty.fill_output();
        } else {
          tcflow(STDOUT_FILENO, TCOOFF);
        }
        session->close();
        return 0;
      },
      std::chrono::seconds(10));
  ASSERT_TRUE(status) << "the end waited on the terminal";
  EXPECT_EQ(*status, 0);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.terminal(), &after), 0);
  EXPECT_TRUE(same_modes(after, before));
  // The cursor's style reset comes last but for the keypad's.
  const std::string output = pty.take_output();
  // rfind gives npos, the largest size, for a missing sequence, so without this check a missing
  // reset would pass the comparison below.
  EXPECT_NE(output.rfind("\x1b[2 q"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[2 q"), output.rfind("\x1b[1 q"));
}

INSTANTIATE_TEST_SUITE_P(TerminalSession, ClosingOnATerminalThatTakesNothing,
                         ::testing::Values(StoppedCase{"OutputStopped", false},
                                           StoppedCase{"NobodyReads", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolt
