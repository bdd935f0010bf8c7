// Menu answer 88 in a real terminal: the program hands its process over to C.EXE in its
// current folder, with the terminal given back first, or reports why it cannot.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The program started with two arguments and a marker in its environment, a file c.exe
// of `bytes` and `mode` put beside it (no file when `bytes` is empty), and 88 answered.
struct HandOverSession {
  HandOverSession(const std::string& bytes, mode_t mode,
                  const std::string& arguments = "one 'two words'")
      : tmux("ZOLT_TEST_MARKER=kept " + testing::shell_quoted(ZOLT_BINARY) + " " + arguments,
             files_of(bytes)) {
    if (!bytes.empty()) {
      EXPECT_EQ(chmod((tmux.folder() + "/c.exe").c_str(), mode), 0);
    }
    EXPECT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    tmux.type("88");
    tmux.press("Enter");
  }
  static testing::TmuxOptions files_of(const std::string& bytes) {
    testing::TmuxOptions options;
    if (!bytes.empty()) options.files["c.exe"] = bytes;
    return options;
  }
  TmuxSession tmux;
};

TEST(HandOverOnTheTerminal, CExeRunsInThisProcessWithItsArgumentsAndTheTerminalRestored) {
  HandOverSession s(
      "#!/bin/sh\n"
      "# What the tone generator hands over to: it shows what it was given.\n"
      "stty -a > stty.txt\n"
      "echo \"C.EXE: $0 | $1 | $2 | $ZOLT_TEST_MARKER\"\n"
      "exit 7\n",
      0755);
  ASSERT_TRUE(s.tmux.wait_for_text("C.EXE: ./c.exe | one | two words | kept")) << s.tmux.text();
  // Its exit status is the process's own: nothing of the tone generator runs after it.
  EXPECT_EQ(s.tmux.wait_for_exit(), 7);
  // The terminal's modes were back as before when it started, and the menu's screen
  // stays: the answer's line end left the cursor on row 22, and the terminal is given
  // back, as at every end, with the cursor on the row below it.
  std::ifstream stty(s.tmux.folder() + "/stty.txt");
  const std::string seen((std::istreambuf_iterator<char>(stty)), std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, s.tmux.stty_before());
  EXPECT_EQ(trimmed(s.tmux.row(8)), "1 = Enter frequencies manually");
  EXPECT_EQ(trimmed(s.tmux.row(21)), std::string(menu_prompt) + "88");
  EXPECT_EQ(trimmed(s.tmux.row(22)), "");
  EXPECT_EQ(trimmed(s.tmux.row(23)), "C.EXE: ./c.exe | one | two words | kept") << s.tmux.text();
  EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after());
}

// Without a headless run, zolt's options and those it does not know go on as they were
// given, -v (which means something only to a headless run) among them.
TEST(HandOverOnTheTerminal, WithNoRunGivenEveryArgumentGoesOnUnchanged) {
  HandOverSession s("#!/bin/sh\necho \"C.EXE: $# | $1 | $2 | $3 | $4 | $5\"\nexit 0\n", 0755,
                    "-v --frobnicate=3 -D none one");
  ASSERT_TRUE(s.tmux.wait_for_text("C.EXE: 5 | -v | --frobnicate=3 | -D | none | one"))
      << s.tmux.text();
  EXPECT_EQ(s.tmux.wait_for_exit(), 0);
}

// Nothing is given up before the file is known to be usable: the error is reported on
// the program's own screen, as any untrapped error at the menu.
TEST(HandOverOnTheTerminal, AProgramFileThatCannotBeUsedIsReportedAtTheMenusPoint) {
  const std::string script = "#!/bin/sh\n# handed over to\necho C.EXE ran\n";
  const struct {
    const char* what;
    std::string bytes;
    mode_t mode;
    std::string report;
  } cases[] = {
      {"missing", "", 0, "File not found in line 200 of module ZOLT     at address "},
      {"27 bytes", script.substr(0, 27), 0755,
       "File not found in line 200 of module ZOLT     at address "},
      {"not executable", script, 0644,
       "Path/File access error in line 200 of module ZOLT     at address "},
  };
  for (const auto& c : cases) {
    HandOverSession s(c.bytes, c.mode);
    ASSERT_TRUE(s.tmux.wait_for_text("Hit any key to return to system")) << c.what;
    const std::string screen = s.tmux.text();
    EXPECT_NE(screen.find(c.report), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(screen.find("C.EXE ran"), std::string::npos) << c.what << "\n" << screen;
    ASSERT_TRUE(s.tmux.wait_for_key_read());
    s.tmux.press("Enter");
    EXPECT_EQ(s.tmux.wait_for_exit(), 1) << c.what;
    EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after()) << c.what;
  }
}

// A file that passes the checks but that the system cannot start: past the point of no
// return, the loader's message and status 255, with the terminal already given back.
TEST(HandOverOnTheTerminal, AFileOfNoProgramFormatEndsWithTheBadFormatMessage) {
  HandOverSession s("plain text, no program of any known format\n", 0755);
  ASSERT_TRUE(s.tmux.wait_for_text("run-time error R6006")) << s.tmux.text();
  EXPECT_EQ(s.tmux.wait_for_exit(), 255);
  // From row 23, where the terminal was given back: a line end, then the two lines,
  // the last line end scrolling the screen up by one row.
  EXPECT_EQ(trimmed(s.tmux.row(20)), std::string(menu_prompt) + "88") << s.tmux.text();
  EXPECT_EQ(trimmed(s.tmux.row(22)), "");
  EXPECT_EQ(trimmed(s.tmux.row(23)), "run-time error R6006");
  EXPECT_EQ(trimmed(s.tmux.row(24)), "- bad format on exec");
  EXPECT_EQ(s.tmux.cursor(), std::make_pair(25, 1));
  EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after());
}

}  // namespace
}  // namespace zolt
