// The program in a real terminal: the menu, refused answers, the ways out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";

// `first` ending a row of the 80-column screen and `second` starting the next one.
std::string rows_of(std::string_view first, std::string_view second) {
  return std::string(first) + std::string(80 - first.size(), ' ') + "\n" + std::string(second);
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct MenuSession {
  MenuSession() : tmux(ZOLT_BINARY) { EXPECT_TRUE(tmux.wait_for_text(menu_prompt)); }
  void answer(std::string_view text) {
    tmux.type(text);
    tmux.press("Enter");
  }
  TmuxSession tmux;
};

TEST(MenuOnTheTerminal, ShowsItsRowsInYellowOnBlue) {
  MenuSession s;
  EXPECT_EQ(trimmed(s.tmux.row(8)), "1 = Enter frequencies manually");
  EXPECT_EQ(trimmed(s.tmux.row(11)), "4 = Run a stored file");
  EXPECT_EQ(trimmed(s.tmux.row(17)), "9 = Help");
  EXPECT_EQ(trimmed(s.tmux.row(18)), "10 = Quit");
  EXPECT_EQ(s.tmux.row(21).substr(0, menu_prompt.size()), menu_prompt);
  EXPECT_EQ(s.tmux.cursor(), std::make_pair(21, 34));
  EXPECT_FALSE(s.tmux.alternate_screen_on());
  // Bright yellow (SGR 93) on blue (SGR 44) from the first cell on, and no change of
  // attributes anywhere after it.
  const std::string screen = s.tmux.text_with_attributes();
  const std::string colours = "\x1b[93m\x1b[44m";
  EXPECT_EQ(screen.rfind(colours + "Zolt tone generator", 0), 0u) << screen;
  EXPECT_EQ(screen.find("\x1b[", colours.size()), std::string::npos) << screen;
}

TEST(MenuOnTheTerminal, RefusedAnswersAreAskedAgain) {
  MenuSession s;
  s.answer("abc");
  ASSERT_TRUE(s.tmux.wait_for_text(rows_of("Redo from start", "Make selection")));
  EXPECT_EQ(trimmed(s.tmux.row(21)), std::string(menu_prompt) + "abc");
  EXPECT_EQ(trimmed(s.tmux.row(22)), "");
  EXPECT_EQ(trimmed(s.tmux.row(23)), "Redo from start");
  EXPECT_EQ(trimmed(s.tmux.row(24)), trimmed(std::string(menu_prompt)));

  s.answer("1E39");
  EXPECT_TRUE(s.tmux.wait_for_text(rows_of("Overflow", "Redo from start"))) << s.tmux.text();
}

TEST(MenuOnTheTerminal, UnknownAnswerRedrawsTheMenuOnAClearedScreen) {
  MenuSession s;
  s.answer("5");
  ASSERT_TRUE(s.tmux.wait_for_text_gone("ENTER ? 5"));
  ASSERT_TRUE(s.tmux.wait_for_text(menu_prompt));
  EXPECT_EQ(trimmed(s.tmux.row(21)), trimmed(std::string(menu_prompt)));
  EXPECT_EQ(trimmed(s.tmux.row(22)), "");
}

TEST(MenuOnTheTerminal, QuitLeavesTheMenuAndTheTerminalAsItWas) {
  MenuSession s;
  s.answer("10");
  EXPECT_EQ(s.tmux.wait_for_exit(), 0);
  EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after());
  EXPECT_FALSE(s.tmux.alternate_screen_on());
  EXPECT_EQ(trimmed(s.tmux.row(8)), "1 = Enter frequencies manually");
  EXPECT_EQ(trimmed(s.tmux.row(21)), std::string(menu_prompt) + "10");
}

TEST(MenuOnTheTerminal, CtrlCAtThePromptBreaksAndWaitsForAKey) {
  MenuSession s;
  s.tmux.type("12");
  s.tmux.press("C-c");
  ASSERT_TRUE(s.tmux.wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(trimmed(s.tmux.row(21)), std::string(menu_prompt) + "12*Break*");
  EXPECT_EQ(trimmed(s.tmux.row(22)), "Hit any key to return to system");
  EXPECT_FALSE(s.tmux.has_exited());
  // Keys typed in the moment after the prompt appears are discarded on purpose: the key
  // is pressed once the program waits for it.
  ASSERT_TRUE(s.tmux.wait_for_key_read());
  s.tmux.press("x");
  EXPECT_EQ(s.tmux.wait_for_exit(), 130);
  EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after());
}

TEST(MenuOnTheTerminal, UntrappedErrorIsReportedWithItsLineAndModule) {
  MenuSession s;
  for (std::string_view answer : {"1", "40000", "1", "9", "0", ""}) s.answer(answer);
  ASSERT_TRUE(s.tmux.wait_for_text("Hit any key to return to system"));
  const std::string screen = s.tmux.text();
  EXPECT_NE(screen.find("Overflow in line 400 of module ZOLT     at address "), std::string::npos)
      << screen;
  // Keys typed in the moment after the prompt appears are discarded on purpose: the key
  // is pressed once the program waits for it.
  ASSERT_TRUE(s.tmux.wait_for_key_read());
  s.tmux.press("Enter");
  EXPECT_EQ(s.tmux.wait_for_exit(), 1);
  EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after());
}

// Standard output into a pipe whose reader has gone: the report cannot be written, and
// the program still ends as after a report, with the terminal as it was.
TEST(MenuOnTheTerminal, ClosedOutputPipeStillEndsNormally) {
  TmuxSession tmux("sh -c \"" + std::string(ZOLT_BINARY) + "; echo \\$? > status\" | true");
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  for (std::string_view answer : {"1", "40000", "1", "9", "0", ""}) {
    tmux.type(answer);
    tmux.press("Enter");
  }
  EXPECT_TRUE(tmux.wait_for_exit());
  EXPECT_EQ(tmux.stty_before(), tmux.stty_after());
  std::ifstream status(tmux.folder() + "/status");
  int code = -1;
  status >> code;
  EXPECT_EQ(code, 1);
}

TEST(MenuOnTheTerminal, RedirectedInputAnswersWithLineFeeds) {
  TmuxSession tmux("sh -c \"printf '5\\\\n10\\\\n' | " + std::string(ZOLT_BINARY) + "\"");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.stty_before(), tmux.stty_after());
  EXPECT_NE(tmux.text().find(std::string(menu_prompt) + "10"), std::string::npos) << tmux.text();
}

TEST(MenuOnTheTerminal, KillLeavesTheTerminalAsItWas) {
  for (const char* signal : {"TERM", "HUP", "INT"}) {
    MenuSession s;
    const auto pid = s.tmux.program_pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(std::system(("kill -" + std::string(signal) + " " + std::to_string(*pid)).c_str()),
              0);
    EXPECT_TRUE(s.tmux.wait_for_exit()) << signal;
    EXPECT_EQ(s.tmux.stty_before(), s.tmux.stty_after()) << signal;
    EXPECT_FALSE(s.tmux.alternate_screen_on()) << signal;
  }
}

}  // namespace
}  // namespace zolt
