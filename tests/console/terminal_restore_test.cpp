#include "console/terminal_restore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_folder.h"
#include "system/unfinished_saves.h"

namespace zolt {
namespace {

using testing::PseudoTerminal;
using testing::run_in_child;
using testing::run_in_child_for;
using testing::TempFolder;

// Generous: giving the terminal back waits at most terminal_restore::give_up_after_ms.
constexpr std::chrono::seconds ends_within{10};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// The program's hold on a terminal: raw modes, the restore armed with the modes from
// before and with bytes of its own.
void take_terminal(int fd, const termios& before) {
  terminal_restore::arm(fd, before);
  terminal_restore::set_sequences("<reset>", {"<row 0>", "<row 1>"});
  terminal_restore::set_final_row(1);
  termios raw = before;
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
}

struct StoppedTerminalCase {
  const char* name;
  bool nobody_reads;  // the queue is full; otherwise the output is stopped by tcflow
  int signal_number;
};

void PrintTo(const StoppedTerminalCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppedTerminal : public ::testing::TestWithParam<StoppedTerminalCase> {};

// A signal while the terminal takes no output ends the program all the same, with the
// unfinished save removed, the modes back and, once the terminal reads again, the
// restore's bytes after what was queued before (on a pseudo terminal, the part that
// had already reached the other side and that no flush drops).
TEST_P(StoppedTerminal, SignalStillEndsTheProgramAndRestoresTheTerminal) {
  const StoppedTerminalCase& c = GetParam();
  PseudoTerminal pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.terminal(), &before), 0);
  TempFolder folder;
  const std::string unfinished = folder / ".zolt-save-1-0";
  folder.write(".zolt-save-1-0", "half a set");
  const std::optional<int> status = run_in_child_for(
      [&] {
        terminal_restore::install_signal_handlers();
        take_terminal(pty.terminal(), before);
        remember_unfinished_save(unfinished);
        if (c.nobody_reads) {
          pty.fill_output();
        } else {
          tcflow(pty.terminal(), TCOOFF);
        }
        raise(c.signal_number);
        return 0;
      },
      ends_within);
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_EQ(*status, 128 + c.signal_number);
  EXPECT_FALSE(folder.exists(".zolt-save-1-0"));
  termios after{};
  ASSERT_EQ(tcgetattr(pty.terminal(), &after), 0);
  EXPECT_TRUE(same_modes(after, before));
  // Once, whole, after anything of the queue that was not dropped.
  const std::string output = pty.take_output();
  const std::string restore = "\x18<row 1><reset>";
  EXPECT_EQ(output.find('\x18'), output.size() - restore.size());
  EXPECT_TRUE(output.ends_with(restore)) << output.substr(output.find_first_not_of('x'));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalRestore, StoppedTerminal,
    ::testing::Values(StoppedTerminalCase{"TermWhileStopped", false, SIGTERM},
                      StoppedTerminalCase{"HangUpWhileStopped", false, SIGHUP},
                      StoppedTerminalCase{"InterruptWhileStopped", false, SIGINT},
                      StoppedTerminalCase{"TermWhileNobodyReads", true, SIGTERM},
                      StoppedTerminalCase{"HangUpWhileNobodyReads", true, SIGHUP},
                      StoppedTerminalCase{"InterruptWhileNobodyReads", true, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys the program had not read yet are not left for the shell: a Ctrl+S among them
// would stop the output once flow control is back.
TEST(TerminalRestore, SignalDropsTheKeysNotYetRead) {
  PseudoTerminal pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.terminal(), &before), 0);
  const std::optional<int> status = run_in_child_for(
      [&] {
        terminal_restore::install_signal_handlers();
        take_terminal(pty.terminal(), before);
        if (!pty.type("10\r\x13")) return 1;
        raise(SIGTERM);
        return 0;
      },
      ends_within);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 128 + SIGTERM);
  int waiting = -1;
  ASSERT_EQ(ioctl(pty.terminal(), FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
}

// Each signal that ends the program, sent while a save is unfinished: the save's temporary
// file is removed and the signal still ends the process (terminal or none).
TEST(TerminalRestore, EndingSignalsRemoveUnfinishedSavesAndStillEndTheProgram) {
  const std::vector<int> signals = {SIGTERM, SIGHUP,   SIGINT,  SIGQUIT,   SIGABRT, SIGALRM,
                                    SIGUSR1, SIGUSR2,  SIGXCPU, SIGVTALRM, SIGPROF, SIGSEGV,
                                    SIGBUS,  SIGFPE,   SIGILL,  SIGTRAP,   SIGSYS,  SIGPWR,
                                    SIGIO,   SIGRTMIN, SIGRTMAX};
  for (int signal_number : signals) {
    TempFolder folder;
    const std::string unfinished = folder / "SET.ZLT.tmp";
    folder.write("SET.ZLT.tmp", "half a set");
    const int status = run_in_child([&] {
      const rlimit no_core{0, 0};  // the signals that dump core leave none behind
      setrlimit(RLIMIT_CORE, &no_core);
      terminal_restore::install_signal_handlers();
      remember_unfinished_save(unfinished);
      raise(signal_number);
      return 0;  // the signal did not end the process
    });
    EXPECT_EQ(status, 128 + signal_number) << strsignal(signal_number);
    EXPECT_FALSE(folder.exists("SET.ZLT.tmp")) << strsignal(signal_number);
  }
}

// A write to a pipe nobody reads, or past the file size limit, fails with its error.
TEST(TerminalRestore, BrokenPipeAndFileSizeLimitStayIgnored) {
  const int status = run_in_child([] {
    terminal_restore::install_signal_handlers();
    int ends[2];
    if (pipe(ends) != 0) return 1;
    close(ends[0]);
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) return 2;
    struct sigaction current {};
    sigaction(SIGXFSZ, nullptr, &current);
    return current.sa_handler == SIG_IGN ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zolt
