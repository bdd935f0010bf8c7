// The program in a real terminal that misbehaves around it: keys sent as sequences the
// terminal's TERM does not name, the window resized and closed while the program asks and
// while it plays, a long paste at a prompt, signals at any moment from the start, and
// signals while the terminal takes no output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/screen_answer.h"
#include "support/pseudo_terminal.h"
#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::answer;
using testing::shell_quoted;
using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";
const std::string zolt_program = shell_quoted(ZOLT_BINARY);

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// stty -a without the window size, which a resize changes on purpose.
std::string modes_of(const std::string& stty) {
  return stty.substr(std::min(stty.size(), stty.find('\n')));
}

// Whether the process has ended (gone, or a zombie nobody has collected yet).
bool process_ended(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  }
  return true;
}

bool wait_for_end(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (process_ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A run of one 440 cps tone of a second for a minute, on the screen.
void start_run(TmuxSession& tmux) {
  answer(tmux, "Make selection and press ENTER", "1");
  answer(tmux, "Enter frequency #  1  9=Finished?", "440");
  answer(tmux, "Enter duration in seconds?", "1");
  answer(tmux, "Enter frequency #  2  9=Finished?", "9");
  answer(tmux, "How many minutes ?", "1");
  answer(tmux, "What % of each frequency do you want to sweep C/R=0 ?", "");
  ASSERT_TRUE(tmux.wait_for_text("minutes remaining")) << tmux.text();
}

// A continuous sweep from 200 to 2000 cps for a minute, on the screen: it writes to the
// terminal many times a second.
void start_sweep(TmuxSession& tmux) {
  answer(tmux, "Make selection and press ENTER", "2");
  answer(tmux, "Beginning frequency (min=37)?", "200");
  answer(tmux, "Ending frequency (max = 32767)?", "2000");
  answer(tmux, "Step size in cycles ENTER=continuous sweep ?", "");
  answer(tmux, "How many minutes ?", "1");
  ASSERT_TRUE(tmux.wait_for_text("minutes remaining")) << tmux.text();
}

// Whether a file of an unfinished save is in `folder`.
bool holds_unfinished_save(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".zolt-save-", 0) == 0) return true;
  }
  return false;
}

class UnderTerm : public ::testing::TestWithParam<const char*> {};

TEST_P(UnderTerm, KeypadEnterEndsAnAnswer) {
  TmuxSession tmux(std::string("TERM=") + GetParam() + " " + zolt_program);
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  tmux.press(std::vector<std::string>{"KP1", "KP0"});
  ASSERT_TRUE(tmux.wait_for_text(std::string(menu_prompt) + "10")) << tmux.text();
  tmux.press("KPEnter");
  EXPECT_EQ(tmux.wait_for_exit(), 0) << "10 quits";
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

TEST_P(UnderTerm, WordMovesTypeNothing) {
  TmuxSession tmux(std::string("TERM=") + GetParam() + " " + zolt_program);
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  tmux.type("abc def");
  tmux.press("C-Left");
  tmux.type("Z");
  tmux.press(std::vector<std::string>{"C-Right", "S-F1", "C-Up"});
  tmux.type("!");
  ASSERT_TRUE(tmux.wait_for_text("!")) << tmux.text();
  EXPECT_EQ(trimmed(tmux.row(21)), std::string(menu_prompt) + "abc Zef!");
  tmux.press("C-c");
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
  ASSERT_TRUE(tmux.wait_for_key_read());
  tmux.press("x");
  EXPECT_EQ(tmux.wait_for_exit(), 130);
}

INSTANTIATE_TEST_SUITE_P(Terminal, UnderTerm,
                         ::testing::Values("tmux-256color", "screen", "vt100", "linux",
                                           "xterm-256color"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

TEST(TerminalFaults, ResizedWhileAskingKeepsTheAnswer) {
  TmuxSession tmux(zolt_program);
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  tmux.type("1");
  ASSERT_TRUE(tmux.wait_for_text(std::string(menu_prompt) + "1"));
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.wait_for_text("this one has 60 columns and 20 rows.")) << tmux.text();
  // Broken between words.
  EXPECT_EQ(trimmed(tmux.row(1)), "zolt needs a terminal of at least 80 columns and 25 rows;");
  EXPECT_EQ(trimmed(tmux.row(2)), "this one has 60 columns and 20 rows.");
  tmux.type("0");
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.wait_for_text(std::string(menu_prompt) + "10")) << tmux.text();
  EXPECT_EQ(trimmed(tmux.row(8)), "1 = Enter frequencies manually");
  tmux.press("Enter");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

TEST(TerminalFaults, ResizedWhilePlayingGoesOnAndShowsTheRunAgain) {
  TmuxSession tmux(zolt_program);
  start_run(tmux);
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for_text("70 columns and 20 rows.")) << tmux.text();
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.wait_for_text("minutes remaining")) << tmux.text();
  tmux.resize(100, 40);
  ASSERT_TRUE(tmux.wait_for_text("minutes remaining")) << tmux.text();
  tmux.type("/");  // the run stops and the menu comes back
  answer(tmux, "Make selection and press ENTER", "10");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(modes_of(tmux.stty_after()), modes_of(tmux.stty_before()));
}

struct CloseCase {
  const char* name;
  bool during_run;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedTerminal : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosedTerminal, EndsTheProgramAndLeavesNoFiles) {
  const std::string temporary = ::testing::TempDir() + "/zolt-closed-" + GetParam().name;
  std::filesystem::remove_all(temporary);
  std::filesystem::create_directory(temporary);
  TmuxSession tmux("TMPDIR=" + shell_quoted(temporary) + " " + zolt_program);
  if (GetParam().during_run) {
    start_run(tmux);
  } else {
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
    tmux.type("12");
  }
  const std::optional<pid_t> pid = tmux.program_pid();
  ASSERT_TRUE(pid);
  // The window closes: the terminal hangs up on the program.
  tmux.tmux({"kill-server"});
  EXPECT_TRUE(wait_for_end(*pid));
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  std::filesystem::remove_all(temporary);
}

INSTANTIATE_TEST_SUITE_P(TerminalFaults, ClosedTerminal,
                         ::testing::Values(CloseCase{"WhileAsking", false},
                                           CloseCase{"WhilePlaying", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalFaults, LongPasteAtAPromptKeepsTheFirst255Characters) {
  TmuxSession tmux(zolt_program);
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  // In pieces, as a terminal passes a paste on (tmux takes no longer a command).
  for (int piece = 0; piece < 40; ++piece) tmux.type(std::string(1000, 'x'));
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Redo from start", std::chrono::seconds(120))) << tmux.text();
  // The prompt's row holds 47 of the characters; the other 208 fill two rows and 48
  // columns of a third.
  const std::vector<std::string> rows = tmux.rows();
  std::size_t prompt_row = 0;
  while (prompt_row < rows.size() && rows[prompt_row].rfind(menu_prompt, 0) != 0) ++prompt_row;
  ASSERT_LT(prompt_row + 5, rows.size()) << tmux.text();
  EXPECT_EQ(rows[prompt_row], std::string(menu_prompt) + std::string(47, 'x'));
  EXPECT_EQ(rows[prompt_row + 1], std::string(80, 'x'));
  EXPECT_EQ(rows[prompt_row + 2], std::string(80, 'x'));
  EXPECT_EQ(trimmed(rows[prompt_row + 3]), std::string(48, 'x'));
  EXPECT_EQ(trimmed(rows[prompt_row + 5]), "Redo from start");
  answer(tmux, "Make selection", "10");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

// A signal at a random moment from the very start, a few tens of times: the terminal's
// modes come back, the normal screen and numeric keypad stay, nothing is left in the
// temporary folder, and the signal ends the program.
TEST(TerminalFaults, SignalsAtAnyMomentFromTheStartRestoreTheTerminal) {
  const std::vector<int> signals = {SIGTERM, SIGQUIT, SIGHUP, SIGINT, SIGUSR1, SIGALRM};
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 60000);
  const std::string temporary = ::testing::TempDir() + "/zolt-signalled";
  std::filesystem::remove_all(temporary);
  std::filesystem::create_directory(temporary);
  constexpr int runs = 30;
  for (int run = 0; run < runs; ++run) {
    const int signal_number = signals[static_cast<std::size_t>(run) % signals.size()];
    const int delay = delay_us(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", signal " +
                 std::to_string(signal_number) + " after " + std::to_string(delay) + " us");
    TmuxSession tmux("TMPDIR=" + shell_quoted(temporary) + " " + zolt_program);
    const std::optional<pid_t> pid = tmux.program_pid();
    ASSERT_TRUE(pid);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ASSERT_EQ(kill(*pid, signal_number), 0);
    EXPECT_EQ(tmux.wait_for_exit(), 128 + signal_number);
    EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
    EXPECT_FALSE(tmux.alternate_screen_on());
    EXPECT_EQ(tmux.tmux({"display-message", "-p", "#{keypad_flag}"}), "0\n");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
  }
  std::filesystem::remove_all(temporary);
}

struct StoppedCase {
  const char* name;
  int signal_number;
  bool nobody_reads;  // tmux stops reading and the queue is filled; else tcflow stops it
};

void PrintTo(const StoppedCase& c, std::ostream* os) {
  *os << c.name;
}

// The tmux server, stopped so that nobody reads the program's terminal, goes on again
// however the test ends (a stopped server would hold up the session's end).
class StoppedServer {
 public:
  explicit StoppedServer(pid_t pid) : pid_(pid) { stopped_ = kill(pid_, SIGSTOP) == 0; }
  ~StoppedServer() { resume(); }
  StoppedServer(const StoppedServer&) = delete;
  StoppedServer& operator=(const StoppedServer&) = delete;
  bool stopped() const { return stopped_; }
  void resume() {
    if (stopped_) kill(pid_, SIGCONT);
    stopped_ = false;
  }

 private:
  pid_t pid_;
  bool stopped_ = false;
};

class StoppedTerminal : public ::testing::TestWithParam<StoppedCase> {};

// A sweep writing to a terminal that takes no more output, the program blocked in that
// write: a signal ends it all the same, before the terminal takes anything again, with no
// unfinished save left and the terminal's modes back for the shell.
TEST_P(StoppedTerminal, SignalEndsASweepWithoutWaitingForTheTerminal) {
  const StoppedCase& c = GetParam();
  const std::string temporary = ::testing::TempDir() + "/zolt-stopped-" + c.name;
  std::filesystem::remove_all(temporary);
  std::filesystem::create_directory(temporary);
  TmuxSession tmux("TMPDIR=" + shell_quoted(temporary) + " " + zolt_program);
  start_sweep(tmux);
  const std::optional<pid_t> pid = tmux.program_pid();
  ASSERT_TRUE(pid);
  const int terminal = open(tmux.pane_terminal().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(terminal, 0) << tmux.pane_terminal();
  std::optional<StoppedServer> server;
  if (c.nobody_reads) {
    server.emplace(tmux.server_pid());
    ASSERT_TRUE(server->stopped());
    testing::fill_output_queue(terminal);
  } else {
    ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
  }
  EXPECT_TRUE(tmux.wait_for_output_blocked());
  ASSERT_EQ(kill(*pid, c.signal_number), 0);
  // Generous: giving the terminal back gives up after 200 ms.
  EXPECT_TRUE(wait_for_end(*pid)) << "the program waited for the terminal";
  // The terminal reads again.
  if (server) {
    server->resume();
  } else {
    tcflow(terminal, TCOON);
  }
  close(terminal);
  EXPECT_EQ(tmux.wait_for_exit(), 128 + c.signal_number);
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
  EXPECT_EQ(tmux.tmux({"display-message", "-p", "#{keypad_flag}"}), "0\n");
  EXPECT_FALSE(holds_unfinished_save(tmux.folder()));
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  std::filesystem::remove_all(temporary);
}

INSTANTIATE_TEST_SUITE_P(TerminalFaults, StoppedTerminal,
                         ::testing::Values(StoppedCase{"TermWhileStopped", SIGTERM, false},
                                           StoppedCase{"HangUpWhileStopped", SIGHUP, false},
                                           StoppedCase{"InterruptWhileStopped", SIGINT, false},
                                           StoppedCase{"TermWhileNobodyReads", SIGTERM, true},
                                           StoppedCase{"HangUpWhileNobodyReads", SIGHUP, true},
                                           StoppedCase{"InterruptWhileNobodyReads", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalFaults, SignalIgnoredFromTheStartStaysIgnored) {
  // As nohup starts a program: hangups ignored.
  TmuxSession tmux("sh -c " + shell_quoted("trap '' HUP; exec " + zolt_program));
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt));
  const std::optional<pid_t> pid = tmux.program_pid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGHUP), 0);
  tmux.type("10");
  tmux.press("Enter");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
}

}  // namespace
}  // namespace zolt
