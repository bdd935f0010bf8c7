#include "console/terminal_restore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "system/unfinished_saves.h"

namespace zolt {
namespace {

using testing::run_in_child;
using testing::TempFolder;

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
