// The real terminal: the screen probe (tests/e2e/probe) run under tmux, drawn through the
// program's terminal session and text screen, and read back with capture-pane.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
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
// The middle of the message, without the program's name before it or the current size after it, so
// it fits whatever the window's size. At 51 characters it stays on one row of the 70-column window
// used below.
const std::string too_small = "needs a terminal of at least 80 columns and 25 rows";

// Captured rows come back filled with spaces to the window's width, so expected text is filled
// too: "BYE" gets 77 spaces. The min keeps the unsigned subtraction from wrapping when the text is
// longer than the width. Lengths are in bytes, so this suits ASCII text only.
std::string padded(const std::string& text, std::size_t width = 80) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

// stty -a without the window size, which a resize changes on purpose.
std::string modes_of(const std::string& stty) {
  std::istringstream lines(stty);
  std::string first;
  // The window size shares its line with the speed and line discipline, so those drop out of the
  // comparison as well.
  std::getline(lines, first);
  std::ostringstream rest;
  rest << lines.rdbuf();
  return rest.str();
}

TEST(Terminal, ShowsGlyphsAndColoursAtTheTopLeft) {
  // The window is larger than the 80 by 25 screen, so the checks can see that the cells outside it
  // stay blank.
  TmuxSession tmux(probe_program, {.columns = 100, .rows = 30, .files = {}});
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  const std::vector<std::string> rows = tmux.rows();
  EXPECT_EQ(rows[0], padded("PROBE READY", 100));
  // Only the start of the row is compared, because the glyphs take several bytes each and byte
  // offsets do not match columns.
  EXPECT_EQ(rows[1].rfind("☺♥⌂╔═╗░ßé√°½ ", 0), 0u) << rows[1];
  EXPECT_EQ(rows[24].substr(0, 6), "ROW 25");
  EXPECT_EQ(rows[25], std::string(100, ' ')) << "nothing below the 25 rows";
  EXPECT_EQ(rows[0].substr(80), std::string(20, ' ')) << "nothing right of the 80 columns";

  std::istringstream attributes(tmux.text_with_attributes());
  std::string row1;
  std::string row2;
  std::string row3;
  std::getline(attributes, row1);
  std::getline(attributes, row2);
  // CGA and the terminal number their colours differently: blue is CGA 1 but terminal 4, red CGA 4
  // but terminal 1. So B, the second letter, is expected with 34 and E, the fifth, with 31. From I
  // (CGA 8) on, the bright codes 90 to 97 apply.
  std::getline(attributes, row3);
  // Yellow (CGA 14) on blue (CGA 1) is the terminal's bright yellow on blue.
  EXPECT_EQ(row1.rfind("\x1b[93m\x1b[44mPROBE READY", 0), 0u) << row1;
  // The CGA palette in order, each letter in its terminal colour, then blinking bright
  // white on red.
  EXPECT_NE(row3.find("A\x1b[34mB\x1b[32mC\x1b[36mD\x1b[31mE\x1b[35mF\x1b[33mG"
                      "\x1b[37mH\x1b[90mI\x1b[94mJ\x1b[92mK\x1b[96mL\x1b[91mM\x1b[95mN"
                      "\x1b[93mO\x1b[97mP"),
            std::string::npos)
      << row3;
  EXPECT_NE(row3.find("\x1b[5m\x1b[41mBLINK"), std::string::npos) << row3;
  EXPECT_FALSE(tmux.alternate_screen_on());
}

struct KeyCase {
  std::string tmux_key;  // a tmux key name, or literal text after "text:"
  // The text the probe prints after "KEY n: ". "ext" is followed by the PC's extended key code and
  // "char" by a code page 437 character, so é is 130; € has no place in that page.
  std::string decoded;
};

TEST(Terminal, TerminalKeysArriveAsPcKeys) {
  const std::vector<KeyCase> cases = {
      {"Up", "ext 72"},
      {"Down", "ext 80"},
      {"Left", "ext 75"},
      {"Right", "ext 77"},
      {"Home", "ext 71"},
      {"End", "ext 79"},
      {"PPage", "ext 73"},
      {"NPage", "ext 81"},
      {"IC", "ext 82"},
      {"DC", "ext 83"},
      {"F1", "ext 59"},
      {"F5", "ext 63"},
      {"F10", "ext 68"},
      {"F11", "ext 133"},
      {"F12", "ext 134"},
      {"S-F3", "ext 86"},
      {"S-F12", "ext 136"},
      {"C-F1", "ext 94"},
      {"C-F11", "ext 137"},
      {"M-F2", "ext 105"},
      {"M-F12", "ext 140"},
      {"C-Left", "ext 115"},
      {"C-Right", "ext 116"},
      {"C-Up", "ext 141"},
      {"C-Down", "ext 145"},
      {"C-Home", "ext 119"},
      {"C-End", "ext 117"},
      {"C-PPage", "ext 132"},
      {"C-NPage", "ext 118"},
      {"M-a", "ext 30"},
      {"M-z", "ext 44"},
      {"M-1", "ext 120"},
      {"M-0", "ext 129"},
      {"BTab", "ext 15"},
      {"Escape", "char 27"},
      {"Enter", "char 13"},
      {"Tab", "char 9"},
      {"BSpace", "char 8"},
      {"C-h", "char 8"},
      {"C-c", "char 3"},
      {"C-z", "char 26"},
      {"C-s", "char 19"},
      {"C-q", "char 17"},
      {"C-\\", "char 28"},
      {"C-]", "char 29"},
      {"C-j", "char 10"},
      {"text:/", "char 47"},
      {"text:é", "char 130"},
      {"text:╔", "char 201"},
      {"text:ß", "char 225"},
      {"text:€", "unmappable"},
      // The numeric keypad types its digits and signs, as the PC's does, and its Enter is
      // Enter.
      {"KPEnter", "char 13"},
      {"KP/", "char 47"},
      {"KP*", "char 42"},
      {"KP-", "char 45"},
      {"KP+", "char 43"},
      {"KP7", "char 55"},
      {"KP5", "char 53"},
      {"KP0", "char 48"},
      {"KP.", "char 46"},
  };
  TmuxSession tmux(probe_program);
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  // The probe numbers the keys it reads, so this must go up by one for every case sent. A key
  // decoded as two would shift all later numbers.
  int count = 0;
  for (const KeyCase& c : cases) {
    if (c.tmux_key.rfind("text:", 0) == 0) {
      tmux.type(c.tmux_key.substr(5));
    } else {
      tmux.press(c.tmux_key);
    }
    ++count;
    // The trailing space ends the number, so "char 4" could not pass for "char 47".
    const std::string expected = "KEY " + std::to_string(count) + ": " + c.decoded + " ";
    // Waits for the key's number alone: a key decoded wrongly then fails at once with both values
    // shown, without using up the timeout.
    if (!tmux.wait_for_text("KEY " + std::to_string(count) + ":")) {
      ADD_FAILURE() << c.tmux_key << ": no key read";
      // With one key lost, the numbers of all later cases would be off, so the rest is not tried.
      break;
    }
    EXPECT_NE(tmux.text().find(expected), std::string::npos)
        << c.tmux_key << " should be " << c.decoded << "\n"
        << tmux.text();
  }
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// The program's cursor stands at row 5, column 1 while the probe waits for keys.
struct EndingCase {
  const char* name;
  int signal_number;  // 0: ends by itself after "q"
  int exit_status;
  // The row where the shell goes on. A signal leaves the cursor on row 5, so the shell continues
  // on 6; after "q" the key's line and BYE take rows 5 and 6, which makes it 7.
  int cursor_row_after;
};

// Named by its case in test listings, not by its bytes.
void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class Ending : public ::testing::TestWithParam<EndingCase> {};

// Runs once for each ending below: the same state of screen, cursor and modes is expected whether
// the probe quits or a signal ends it.
TEST_P(Ending, LeavesTheLastScreenAndTheTerminalAsItWas) {
  const EndingCase& c = GetParam();
  TmuxSession tmux(probe_program);
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  const std::string before = tmux.stty_before();
  if (c.signal_number == 0) {
    tmux.type("q");
  } else {
    const std::optional<pid_t> pid = tmux.program_pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, c.signal_number), 0);
  }
  // The shell reports a death by signal as 128 plus its number, so SIGTERM (15) gives 143. A
  // handler that restored the terminal and then exited with 0 would fail here.
  EXPECT_EQ(tmux.wait_for_exit(), c.exit_status);
  EXPECT_EQ(tmux.stty_after(), before) << "before:\n" << before;
  EXPECT_FALSE(tmux.alternate_screen_on());
  EXPECT_EQ(tmux.tmux({"display-message", "-p", "#{cursor_flag}"}), "1\n") << "cursor shown";
  EXPECT_EQ(tmux.row(1), padded("PROBE READY"));
  EXPECT_EQ(tmux.row(25).substr(0, 6), "ROW 25");
  // The shell's echo of what is typed now lands at column 1 below the program's cursor
  // row, in the terminal's own colours.
  const std::pair<int, int> cursor = tmux.cursor();
  // The cursor was read before this typing, which moves it along the row.
  tmux.type("AFTER");
  ASSERT_TRUE(tmux.wait_for_text("AFTER"));
  EXPECT_EQ(cursor.second, 1);
  EXPECT_EQ(tmux.row(c.cursor_row_after).substr(0, 5), "AFTER");
  // 39 and 49 select the default foreground and background, so the probe's own colours must not
  // carry over into the shell's text.
  EXPECT_NE(tmux.text_with_attributes().find("\x1b[39m\x1b[49mAFTER"), std::string::npos)
      << tmux.text_with_attributes();
}

// SIGABRT and SIGSEGV are sent from outside like the others, without a real fault in the probe.
// SIGRTMIN is a function call in glibc, so its number is known only at run time.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Ending,
    ::testing::Values(EndingCase{"Normal", 0, 0, 7}, EndingCase{"Term", SIGTERM, 128 + SIGTERM, 6},
                      EndingCase{"Hangup", SIGHUP, 128 + SIGHUP, 6},
                      EndingCase{"Interrupt", SIGINT, 128 + SIGINT, 6},
                      EndingCase{"Quit", SIGQUIT, 128 + SIGQUIT, 6},
                      EndingCase{"Abort", SIGABRT, 128 + SIGABRT, 6},
                      EndingCase{"Alarm", SIGALRM, 128 + SIGALRM, 6},
                      EndingCase{"User1", SIGUSR1, 128 + SIGUSR1, 6},
                      EndingCase{"User2", SIGUSR2, 128 + SIGUSR2, 6},
                      EndingCase{"CpuLimit", SIGXCPU, 128 + SIGXCPU, 6},
                      EndingCase{"VirtualAlarm", SIGVTALRM, 128 + SIGVTALRM, 6},
                      EndingCase{"Profiling", SIGPROF, 128 + SIGPROF, 6},
                      EndingCase{"Segfault", SIGSEGV, 128 + SIGSEGV, 6},
                      EndingCase{"Power", SIGPWR, 128 + SIGPWR, 6},
                      EndingCase{"RealTime", SIGRTMIN, 128 + SIGRTMIN, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// With eight colours, a bright one is its dark counterpart plus bold: CGA 14 becomes 6, terminal
// colour 33, with bold before it.
TEST(Terminal, EightColourTerminalShowsBrightColoursAsBold) {
  TmuxSession tmux("TERM=xterm " + probe_program);
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  const std::string attributes = tmux.text_with_attributes();
  // Yellow is bold brown; dark grey (CGA 8) is bold black.
  EXPECT_EQ(attributes.rfind("\x1b[1m\x1b[33m\x1b[44mPROBE READY", 0), 0u) << attributes;
  EXPECT_NE(attributes.find("\x1b[1m\x1b[30mI\x1b[34mJ"), std::string::npos) << attributes;
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(Terminal, InsertAndOverwriteShowDifferentCursorShapes) {
  // script records what the program writes to the terminal.
  TmuxSession tmux("script -q -c " + shell_quoted(probe_program) + " typescript");
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  tmux.press("IC");  // the probe switches to the insert shape
  ASSERT_TRUE(tmux.wait_for_text("KEY 1: ext 82"));
  tmux.type("q");
  // The recording is read only after script has ended, when it is complete.
  ASSERT_EQ(tmux.wait_for_exit(), 0);
  std::ifstream in(tmux.folder() + "/typescript", std::ios::binary);
  std::ostringstream typescript;
  typescript << in.rdbuf();
  // str() returns a temporary, whose life this reference extends to the end of the test.
  const std::string& bytes = typescript.str();
  // The sequences choose a cursor shape: 3 is the underline shown at first, 1 the block after
  // Insert, 2 the steady block at the end.
  const std::size_t underline = bytes.find("\x1b[3 q");
  const std::size_t block = bytes.find("\x1b[1 q");
  // Searched from the end, so that an earlier occurrence of the same sequence cannot stand in for
  // the final one.
  const std::size_t reset = bytes.rfind("\x1b[2 q");
  ASSERT_NE(underline, std::string::npos);
  ASSERT_NE(block, std::string::npos);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_LT(underline, block);
  EXPECT_LT(block, reset) << "the terminal's own shape comes back at the end";
}

TEST(Terminal, TooSmallTerminalSaysSoUntilItIsLargeEnough) {
  TmuxSession tmux(probe_program, {.columns = 70, .rows = 20, .files = {}});
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  EXPECT_EQ(tmux.text().find("PROBE READY"), std::string::npos);
  // The program goes on underneath: keys are read and land on the cell model.
  tmux.type("a");
  tmux.resize(80, 25);
  // The key was typed while only the notice showed, yet its line appears once there is room, so
  // nothing read in the meantime is lost.
  ASSERT_TRUE(tmux.wait_for_text("KEY 1: char 97"));
  EXPECT_EQ(tmux.row(1), padded("PROBE READY"));
  EXPECT_EQ(tmux.row(25).substr(0, 6), "ROW 25");
  EXPECT_EQ(tmux.text().find(too_small), std::string::npos);

  // One column short is enough to bring the notice back, even with all 25 rows there.
  tmux.resize(79, 25);
  ASSERT_TRUE(tmux.wait_for_text(too_small));
  tmux.resize(100, 30);
  ASSERT_TRUE(tmux.wait_for_text("PROBE READY"));
  EXPECT_EQ(tmux.row(1), padded("PROBE READY", 100));
  // The earlier key line survives the second notice, so the screen is drawn again from what the
  // program holds.
  EXPECT_EQ(tmux.row(5).substr(0, 14), "KEY 1: char 97");
  tmux.type("b");
  EXPECT_TRUE(tmux.wait_for_text("KEY 2: char 98"));
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  // The window went from 70 by 20 to 100 by 30, so the full settings would differ in size alone.
  EXPECT_EQ(modes_of(tmux.stty_after()), modes_of(tmux.stty_before()));
}

TEST(Terminal, RedirectedInputGivesBytesAndTheScreenStillShows) {
  // The input file holds x and the three bytes that a terminal sends for the Up key. From a file
  // they must arrive as 27, 91 and 65, not joined into "ext 72".
  TmuxSession tmux(probe_program + " < input",
                   {.columns = 80, .rows = 25, .files = {{"input", "x\x1b[A"}}});
  ASSERT_TRUE(tmux.wait_for_text("END OF INPUT"));
  const std::string text = tmux.text();
  EXPECT_NE(text.find("VIEW yes"), std::string::npos);
  for (const char* key :
       {"KEY 1: char 120", "KEY 2: char 27", "KEY 3: char 91", "KEY 4: char 65"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
  }
  // No "q" is sent: the end of the input ends the probe, with status 0.
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

TEST(Terminal, LongPasteAndControlCharactersDoNotUpsetTheScreen) {
  TmuxSession tmux(probe_program);
  ASSERT_TRUE(tmux.wait_for_text("VIEW yes"));
  // 9990 letters and 10 control characters make 10000 keys, so the last one, \x1d, is number 10000
  // with code 29. The escape and the \x7f after it have to count as two keys for this to come out.
  const std::string paste = std::string(9990, 'x') + "\x01\x07\x0c\x1b\x7f\t\r\x0b\x1c\x1d";
  tmux.type(paste);
  // Each key prints a line of its own, hence the wait of two minutes instead of the default.
  ASSERT_TRUE(tmux.wait_for_text("KEY 10000: char 29", std::chrono::seconds(120)));
  tmux.type("q");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  // The window scrolled every line up in order; row 25 stayed.
  EXPECT_EQ(tmux.row(21), padded("KEY 9999: char 28"));
  EXPECT_EQ(tmux.row(22), padded("KEY 10000: char 29"));
  // The closing "q" is read as a key too, number 10001 with code 113.
  EXPECT_EQ(tmux.row(23), padded("KEY 10001: char 113"));
  EXPECT_EQ(tmux.row(24), padded("BYE"));
  EXPECT_EQ(tmux.row(25), padded("ROW 25"));
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

TEST(Terminal, WithoutAnyTerminalTheProgramRunsHeadless) {
  const std::string folder = ::testing::TempDir();
  const std::string input = folder + "/headless-input";
  const std::string output = folder + "/headless-output";
  // The unnamed stream closes at the end of this statement, so the input is complete on disk
  // before the command reads it.
  std::ofstream(input) << "ab";
  // setsid puts the program in a new session without a controlling terminal, and all three
  // standard streams go to files, so it has no terminal to find.
  const std::string command = "setsid " + shell_quoted(probe_program) + " < " +
                              shell_quoted(input) + " > " + shell_quoted(output) + " 2>&1";
  // Status 0 shows that running without a screen is a normal run, ended by the end of the input.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(output);
  std::ostringstream text;
  text << in.rdbuf();
  for (const char* line : {"VIEW no", "KEY 1: char 97", "KEY 2: char 98", "END OF INPUT"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
  }
}

}  // namespace
}  // namespace zolt
