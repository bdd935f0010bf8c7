// The terminal types a user may have: TERM values this system knows, ones it has no
// description of, none at all, one that cannot place the cursor, and a temporary folder
// that cannot be used. The screen probe (tests/e2e/probe) under tmux, read back with
// capture-pane; tmux sends the same keys whatever TERM the program was given, as a
// terminal does that TERM does not quite describe.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::shell_quoted;
using testing::TmuxSession;

const std::string probe_program = ZOLT_SCREEN_PROBE;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct KeyCase {
  const char* tmux_key;
  const char* decoded;
};

// Keys whose sequences some entries do not name: the modified cursor keys, the VT
// editing and function keys, and the keypad, which is in its application mode.
const std::vector<KeyCase> keys_every_terminal_gives = {
    {"C-Left", "ext 115"}, {"C-Right", "ext 116"}, {"C-Up", "ext 141"}, {"S-F1", "ext 84"},
    {"F5", "ext 63"},      {"IC", "ext 82"},       {"DC", "ext 83"},    {"PPage", "ext 73"},
    {"Up", "ext 72"},      {"KPEnter", "char 13"}, {"KP4", "char 52"},  {"KP7", "char 55"},
    {"KP0", "char 48"},    {"KP.", "char 46"},     {"KP*", "char 42"},  {"KP+", "char 43"},
};

struct TypeCase {
  const char* name;
  const char* settings;  // before the program on its command line
  const char* notice;    // what standard error says at the end; "" for nothing
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalType, ShowsTheScreenAndDecodesEveryKey) {
  const TypeCase& c = GetParam();
  TmuxSession tmux(std::string(c.settings) + " " + shell_quoted(probe_program) + " 2> errors");
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes")) << tmux.text();
  EXPECT_EQ(tmux.row(1).substr(0, 11), "PROBE READY");
  EXPECT_EQ(tmux.row(25).substr(0, 6), "ROW 25");
  EXPECT_FALSE(tmux.alternate_screen_on());
  int count = 0;
  for (const KeyCase& key : keys_every_terminal_gives) {
    tmux.press(key.tmux_key);
    ++count;
    const std::string label = "KEY " + std::to_string(count) + ":";
    if (!tmux.wait_for_text(label)) {
      ADD_FAILURE() << key.tmux_key << ": no key read\n" << tmux.text();
      break;
    }
    EXPECT_NE(tmux.text().find(label + " " + key.decoded + " "), std::string::npos)
        << key.tmux_key << " should be " << key.decoded << "\n"
        << tmux.text();
  }
  // Nothing of any sequence was left over as keys of its own.
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_NE(tmux.text().find("KEY " + std::to_string(count + 1) + ": char 113"), std::string::npos)
      << tmux.text();
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
  EXPECT_FALSE(tmux.alternate_screen_on());
  EXPECT_EQ(tmux.tmux({"display-message", "-p", "#{keypad_flag}"}), "0\n")
      << "the keypad is back in its numeric mode";
  EXPECT_EQ(tmux.row(1).substr(0, 11), "PROBE READY") << "the last screen stays";
  // The restore's strings go out without terminfo's padding marks (vt100's sgr0 has one).
  EXPECT_EQ(tmux.text().find("$<"), std::string::npos) << tmux.text();
  const std::string errors = file_text(tmux.folder() + "/errors");
  if (*c.notice == '\0') {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_EQ(errors, std::string(c.notice) + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TerminalType,
    ::testing::Values(
        TypeCase{"Tmux", "TERM=tmux-256color", ""}, TypeCase{"Screen", "TERM=screen", ""},
        TypeCase{"Vt100", "TERM=vt100", ""}, TypeCase{"LinuxConsole", "TERM=linux", ""},
        TypeCase{"Xterm", "TERM=xterm-256color", ""},
        TypeCase{"Ghostty", "TERM=xterm-ghostty",
                 "zolt: this system has no description of the terminal \"xterm-ghostty\"; the "
                 "screen was drawn as for xterm-256color."},
        TypeCase{"Kitty", "TERM=xterm-kitty",
                 "zolt: this system has no description of the terminal \"xterm-kitty\"; the "
                 "screen was drawn as for xterm-256color."},
        TypeCase{"Alacritty", "TERM=alacritty",
                 "zolt: this system has no description of the terminal \"alacritty\"; the "
                 "screen was drawn as for xterm-256color."},
        TypeCase{"UnknownName", "TERM=no-such-terminal",
                 "zolt: this system has no description of the terminal \"no-such-terminal\"; "
                 "the screen was drawn as for ansi."},
        TypeCase{"Unset", "-u TERM", "zolt: TERM is not set; the screen was drawn as for ansi."},
        TypeCase{"Empty", "TERM=", "zolt: TERM is empty; the screen was drawn as for ansi."},
        // No temporary folder is needed to keep the normal screen and the keypad's keys.
        TypeCase{"TemporaryFolderMissing", "TMPDIR=/nonexistent/folder", ""},
        TypeCase{"TemporaryFolderAFile", "TMPDIR=/etc/hostname", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Terminal, TemporaryFolderIsLeftAlone) {
  const std::string folder = ::testing::TempDir() + "/zolt-private-tmp";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  TmuxSession tmux("TMPDIR=" + shell_quoted(folder) + " " + shell_quoted(probe_program));
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  EXPECT_FALSE(tmux.alternate_screen_on());
  tmux.press(std::vector<std::string>{"KP4", "KP4", "KP0"});
  ASSERT_TRUE(tmux.wait_for_text("KEY 3:"));
  for (const char* key : {"KEY 1: char 52", "KEY 2: char 52", "KEY 3: char 48"}) {
    EXPECT_NE(tmux.text().find(key), std::string::npos) << tmux.text();
  }
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(folder);
}

TEST(Terminal, TerminalThatCannotPlaceTheCursorEndsAtOnceWithAMessage) {
  TmuxSession tmux("TERM=dumb " + shell_quoted(probe_program) + " 2> errors");
  EXPECT_EQ(tmux.wait_for_exit(), 1);
  EXPECT_EQ(file_text(tmux.folder() + "/errors"),
            "zolt: this terminal (TERM=dumb) cannot place the cursor, which zolt needs to show "
            "its screen.\n");
  EXPECT_EQ(tmux.text().find("PROBE"), std::string::npos) << tmux.text();
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

TEST(Terminal, TerminalThatCannotPlaceTheCursorStillRunsWithOutputRedirected) {
  TmuxSession tmux("TERM=dumb " + shell_quoted(probe_program) + " < input > output",
                   {.columns = 80, .rows = 25, .files = {{"input", "ab"}}});
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  // The screen goes to the terminal as a dumb terminal can show it: line after line.
  EXPECT_NE(tmux.text().find("KEY 2: char 98"), std::string::npos) << tmux.text();
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

}  // namespace
}  // namespace zolt
