// The terminal types a user may have: TERM values this system knows, ones it has no
// description of, none at all, one that cannot place the cursor, and a temporary folder
// that cannot be used; and how each shows insert mode. The screen probe (tests/e2e/probe) under
// tmux, read back with capture-pane; tmux sends the same keys whatever TERM the program was given,
// as a terminal does that TERM does not quite describe.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::shell_quoted;
using testing::TmuxOptions;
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

struct ShapeCodes {
  const char* name;
  const char* term;
  const char* overwrite;
  const char* insert;
  const char* normal;  // the terminal's own cursor, which the end brings back
};

// How the program leaves: the menu's quit, the break key and its key, a signal, the
// hand-over to C.EXE.
enum class Exit { quit, break_key, signal, hand_over };

struct InsertCase {
  ShapeCodes codes;
  Exit exit;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
  *os << c.codes.name << " " << static_cast<int>(c.exit);
}

const std::vector<ShapeCodes> shape_codes = {
    {"Screen", "screen", "\x1b[34h\x1b[?25h", "\x1b[34l", "\x1b[34h\x1b[?25h"},
    {"Screen256", "screen-256color", "\x1b[34h\x1b[?25h", "\x1b[34l", "\x1b[34h\x1b[?25h"},
    {"RxvtUnicode", "rxvt-unicode", "\x1b[?12l\x1b[?25h", "\x1b[?12;25h", "\x1b[?12l\x1b[?25h"},
    {"LinuxConsole", "linux", "\x1b[?2c", "\x1b[?4c", "\x1b[?25h\x1b[?0c"},
    {"Xterm", "xterm", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q"},
};

std::vector<InsertCase> insert_cases() {
  std::vector<InsertCase> cases;
  for (const ShapeCodes& codes : shape_codes) {
    for (Exit exit : {Exit::quit, Exit::break_key, Exit::signal, Exit::hand_over}) {
      cases.push_back({codes, exit});
    }
  }
  return cases;
}

// Waits until the cursor the program last asked for is `shown`: its code at or after
// position `from` of the output, and no `other` code after it. Its position; npos when it
// never is.
std::size_t wait_for_cursor(TmuxSession& tmux, const std::string& shown, const std::string& other,
                            std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + TmuxSession::default_timeout;
  for (;;) {
    const std::string output = tmux.recorded_output();
    const std::size_t at = output.rfind(shown);
    if (at != std::string::npos && at >= from &&
        output.find(other, at + shown.size()) == std::string::npos) {
      return at;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

class InsertMode : public ::testing::TestWithParam<InsertCase> {};

// Ins at the menu's prompt shows the insert cursor, Ins again the overwrite one, and
// however the program leaves, with insert mode on, the terminal's own cursor is back.
TEST_P(InsertMode, ShowsOnTheCursorAndTheTerminalsOwnCursorComesBack) {
  const ShapeCodes& codes = GetParam().codes;
  const Exit exit = GetParam().exit;
  TmuxOptions options;
  options.files["c.exe"] = "#!/bin/sh\n# What the tone generator hands over to.\nexit 0\n";
  TmuxSession tmux(std::string("TERM=") + codes.term + " " + shell_quoted(ZOLT_BINARY), options);
  ASSERT_EQ(chmod((tmux.folder() + "/c.exe").c_str(), 0755), 0);
  ASSERT_TRUE(tmux.wait_for_text("Make selection and press ENTER ? ")) << tmux.text();
  tmux.record_output();
  if (exit == Exit::hand_over) tmux.type("88");
  tmux.press("IC");
  const std::size_t insert = wait_for_cursor(tmux, codes.insert, codes.overwrite, 0);
  ASSERT_NE(insert, std::string::npos) << "no insert cursor";
  tmux.press("IC");
  const std::size_t overwrite = wait_for_cursor(tmux, codes.overwrite, codes.insert, insert);
  ASSERT_NE(overwrite, std::string::npos) << "Ins again shows no overwrite cursor";
  tmux.press("IC");
  ASSERT_NE(wait_for_cursor(tmux, codes.insert, codes.overwrite, overwrite), std::string::npos);
  int status = 0;
  switch (exit) {
    case Exit::quit:
      tmux.type("10");
      tmux.press("Enter");
      break;
    case Exit::break_key:
      tmux.press("C-c");
      ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system")) << tmux.text();
      ASSERT_TRUE(tmux.wait_for_key_read());
      tmux.press("x");
      status = 130;
      break;
    case Exit::signal: {
      const std::optional<pid_t> pid = tmux.program_pid();
      ASSERT_TRUE(pid);
      ASSERT_EQ(kill(*pid, SIGTERM), 0);
      status = 128 + SIGTERM;
      break;
    }
    case Exit::hand_over:
      tmux.press("Enter");
      break;
  }
  EXPECT_EQ(tmux.wait_for_exit(), status) << tmux.text();
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
  // The last word on the cursor is the terminal's own.
  const std::string output = tmux.recorded_output();
  const std::size_t normal = output.rfind(codes.normal);
  ASSERT_NE(normal, std::string::npos);
  EXPECT_GT(normal, output.rfind(codes.insert));
  if (std::string(codes.overwrite) != codes.normal) {
    EXPECT_GT(normal, output.rfind(codes.overwrite));
  }
}

std::string insert_case_name(const ::testing::TestParamInfo<InsertCase>& info) {
  const std::vector<std::string> exits = {"Quit", "BreakKey", "Signal", "HandOver"};
  return std::string(info.param.codes.name) + exits[static_cast<std::size_t>(info.param.exit)];
}

INSTANTIATE_TEST_SUITE_P(Terminal, InsertMode, ::testing::ValuesIn(insert_cases()),
                         insert_case_name);

}  // namespace
}  // namespace zolt
