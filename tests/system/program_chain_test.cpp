#include "system/program_chain.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/console_forms.h"
#include "support/error_number.h"
#include "support/recording_process.h"
#include "support/temp_folder.h"
#include "system/posix_file_system.h"
#include "system/posix_process_control.h"

namespace zolt {
namespace {

using testing::ProcessEnded;
using testing::ProcessReplaced;

// 28 bytes and more: a whole program header's worth.
const std::string script = "#!/bin/sh\n# the program handed over to\nexit 0\n";

// A program folder, its files and a hand-over into it that changes nothing real: what it
// gives up and does is noted in `calls`.
struct ChainSetup {
  testing::TempFolder folder;
  PosixFileSystem posix;
  TextFiles files{posix, testing::console_forms(), folder.path()};
  std::vector<std::string> calls;
  testing::RecordingProcess process{calls};
  ProgramChain chain{posix,
                     testing::console_forms(),
                     files,
                     process,
                     {"one", "two words"},
                     HandOverSteps{[this] { calls.push_back("close sound"); },
                                   [this] { calls.push_back("restore terminal"); }},
                     folder.path()};

  void put(const std::string& name, const std::string& bytes, mode_t mode = 0755) {
    folder.write(name, bytes);
    EXPECT_EQ(chmod((folder / name).c_str(), mode), 0);
  }

  // "replaced NAME" with the name on disk, "error N", or "ended S".
  std::string outcome(std::string_view name) {
    try {
      chain.chain_to(name);
    } catch (const ProcessReplaced& replaced) {
      return "replaced " + replaced.path.substr(folder.path().size() + 1);
    } catch (const RuntimeError& e) {
      return "error " + std::to_string(e.number());
    } catch (const ProcessEnded& ended) {
      return "ended " + std::to_string(ended.status);
    }
    return "returned";
  }
};

TEST(ProgramChain, FindsAndChecksTheProgramFileBeforeGivingAnythingUp) {
  const struct {
    std::string_view name;
    std::string file;  // on disk, with `bytes`; empty: no file
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"c", "C.EXE", script, "replaced C.EXE"},
      {"c", "c.exe", script, "replaced c.exe"},  // found ignoring case
      {"C", "c.Exe", script, "replaced c.Exe"},
      {"c", "", "", "error 53"},
      {"c", "C", script, "error 53"},  // ".EXE" is added: C alone is not the program
      {"c", "C.EXE", script.substr(0, 27), "error 53"},
      {"c", "C.EXE", script.substr(0, 28), "replaced C.EXE"},
      {"c", "C.EXE", "", "error 53"},
      {"c.com", "C.COM", script, "replaced C.COM"},  // an extension is kept
      {"c.com", "C.EXE", script, "error 53"},
      {"c*", "C.EXE", script, "error 64"},
      {"c?", "C.EXE", script, "error 64"},
      {"COM1:", "C.EXE", script, "error 68"},
      {"D:\\C", "C.EXE", script, "error 53"},  // no drive D:, from its root
      {"D:C", "C.EXE", script, "error 68"},
      {"..\\c", "C.EXE", script, "replaced C.EXE"},  // .. at the root stays there
  };
  for (const auto& c : cases) {
    ChainSetup s;
    if (!c.file.empty()) s.put(c.file, c.bytes);
    EXPECT_EQ(s.outcome(c.name), c.expected) << c.name << " with " << c.file;
    if (c.expected.starts_with("error")) {
      EXPECT_TRUE(s.calls.empty()) << c.name << " with " << c.file;
    }
  }
}

TEST(ProgramChain, AFolderOrAFifoByTheProgramsNameIsNotFound) {
  ChainSetup folder;
  ASSERT_EQ(mkdir((folder.folder / "C.EXE").c_str(), 0755), 0);
  EXPECT_EQ(folder.outcome("c"), "error 53");
  ChainSetup fifo;
  ASSERT_EQ(mkfifo((fifo.folder / "C.EXE").c_str(), 0755), 0);
  EXPECT_EQ(fifo.outcome("c"), "error 53");
  EXPECT_TRUE(folder.calls.empty());
  EXPECT_TRUE(fifo.calls.empty());
}

TEST(ProgramChain, GivesUpSoundFilesSignalsAndTerminalThenPassesItsArgumentsOn) {
  ChainSetup s;
  s.put("C.EXE", script);
  // A set being saved is written out before the other program runs.
  s.files.open_output(1, "SAVED.ZLT");
  s.files.write_record(1, {440.0f, 3.0f});
  try {
    s.chain.chain_to("c");
    FAIL() << "the hand-over returned";
  } catch (const ProcessReplaced& replaced) {
    EXPECT_EQ(replaced.path, s.folder / "C.EXE");
    EXPECT_EQ(replaced.arguments,
              (std::vector<std::string>{s.folder / "C.EXE", "one", "two words"}));
  }
  EXPECT_EQ(s.calls, (std::vector<std::string>{"close sound", "reset signals", "restore terminal",
                                               "replace process"}));
  EXPECT_EQ(s.folder.read("SAVED.ZLT"), "440,3\r\n");
  EXPECT_EQ(testing::error_number_of([&] { s.files.close_file(1); }), 0);
}

TEST(ProgramChain, AFailedExecSaysWhyAndEndsWithStatus255) {
  const struct {
    int errno_value;
    std::string text;
  } cases[] = {
      {ENOEXEC, "\r\nrun-time error R6006\r\n- bad format on exec\r\n"},
      {E2BIG, "\r\nrun-time error R6007\r\n- bad environment on exec\r\n"},
      {ENOMEM, "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n"},
      {EACCES, "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n"},
      {ETXTBSY, "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n"},
  };
  for (const auto& c : cases) {
    ChainSetup s;
    s.put("C.EXE", script);
    s.process.exec_failure = c.errno_value;
    try {
      s.chain.chain_to("c");
      ADD_FAILURE() << "the hand-over returned";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.last_words, c.text) << c.errno_value;
      EXPECT_EQ(ended.status, 255) << c.errno_value;
    }
    EXPECT_EQ(s.calls.back(), "end process");
  }
}

TEST(ProgramChain, NoFileHandleLeftIsTooManyFiles) {
  ChainSetup s;
  s.put("C.EXE", script);
  const int result = testing::run_in_child([&] {
    // Once with handles to spare, so that a sanitizer's checks of these calls are done
    // while it can still open what it needs.
    s.process.exec_failure = ENOEXEC;
    if (s.outcome("c") != "ended 255" || s.outcome("c*") != "error 64") return 1;
    s.calls.clear();
    const rlimit limit{32, 32};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 254;
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    const std::string outcome = s.outcome("c");
    return outcome == "error 67" && s.calls.empty() ? 67 : 2;
  });
  EXPECT_EQ(result, 67);
}

// Root may read and execute what others may not: the checks run as an unprivileged user
// who owns the folder.
TEST(ProgramChain, AFileTheUserMayNotReadOrExecuteIsAnAccessError) {
  const struct {
    mode_t mode;
    int expected;
  } cases[] = {
      {0644, 75},  // no execute permission
      {0711, 75},  // executable but not readable: the header cannot be checked
      {0755, 0},
  };
  for (const auto& c : cases) {
    ChainSetup s;
    s.put("C.EXE", script, c.mode);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(s.folder.path().c_str(), testing::nobody, testing::nobody), 0);
    }
    const int result = testing::run_as_nobody([&] {
      const std::string outcome = s.outcome("c");
      if (outcome == "replaced C.EXE") return 0;
      if (!s.calls.empty()) return 1;  // something was given up before the error
      return outcome == "error 75" ? 75 : 2;
    });
    EXPECT_EQ(result, c.expected) << std::oct << c.mode;
  }
}

// A signal set as /proc/PID/status shows it on the line starting with `field`.
std::uint64_t signal_set(const std::string& status, const std::string& field) {
  const std::size_t at = status.find(field);
  if (at == std::string::npos) return ~std::uint64_t{0};
  return std::stoull(status.substr(at + field.size()), nullptr, 16);
}

std::uint64_t signal_bit(int number) {
  return std::uint64_t{1} << (number - 1);
}

// The real process calls, in a child that the program file replaces: it gets the
// arguments, the environment, and every signal at its default and unblocked.
TEST(ProgramChain, TheChildBecomesTheProgramWithItsArgumentsEnvironmentAndFreshSignals) {
  ChainSetup s;
  s.put("C.EXE",
        "#!/bin/sh\n"
        "printf '%s|' \"$0\" \"$@\" \"$ZOLT_TEST_MARKER\" > args.txt\n"
        "grep -E '^Sig(Blk|Ign)' /proc/self/status > signals.txt\n"
        "exit 7\n");
  const int status = testing::run_in_child([&] {
    if (chdir(s.folder.path().c_str()) != 0) return 1;
    setenv("ZOLT_TEST_MARKER", "kept", 1);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    PosixProcessControl process;
    ProgramChain chain(s.posix, testing::console_forms(), s.files, process, {"one", "two words"},
                       HandOverSteps{[] {}, [] {}});
    chain.chain_to("c");
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(s.folder.read("args.txt"), "./C.EXE|one|two words|kept|");
  // The signals the program changes; the few the C library keeps for itself are left as
  // they were inherited.
  const std::string signals = s.folder.read("signals.txt");
  const std::uint64_t blocked = signal_set(signals, "SigBlk:");
  const std::uint64_t ignored = signal_set(signals, "SigIgn:");
  for (int number : {SIGUSR1, SIGPIPE, SIGXFSZ, SIGINT, SIGTERM}) {
    EXPECT_EQ(blocked & signal_bit(number), 0u) << number << "\n" << signals;
    EXPECT_EQ(ignored & signal_bit(number), 0u) << number << "\n" << signals;
  }
}

TEST(ProgramChain, AFileOfNoKnownFormatEndsTheChildWithTheBadFormatMessage) {
  ChainSetup s;
  s.put("C.EXE", "this is no program, only text of 28 bytes and more\n");
  const int status = testing::run_in_child([&] {
    if (chdir(s.folder.path().c_str()) != 0) return 1;
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) return 1;
    PosixProcessControl process;
    ProgramChain chain(s.posix, testing::console_forms(), s.files, process, {},
                       HandOverSteps{[] {}, [] {}});
    chain.chain_to("c");
  });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(s.folder.read("out.txt"), "\r\nrun-time error R6006\r\n- bad format on exec\r\n");
}

}  // namespace
}  // namespace zolt
