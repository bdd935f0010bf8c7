// A 60-second list run of the program in a real terminal with the real sound path (a
// private PulseAudio null sink): the CPU time the process takes over the run, against
// the goal of under 1 % of one core, and how far the run's length is from its minute.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pulse_server.h"
#include "support/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRequestedSeconds = 60.0;
constexpr double kCpuGoalPercent = 1.0;

// User and system CPU seconds from a /proc stat file (of a process: all its threads).
double cpu_seconds_of(const std::string& stat_path) {
  std::ifstream stat(stat_path);
  std::string line;
  std::getline(stat, line);
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpu_seconds(pid_t pid) {
  return cpu_seconds_of("/proc/" + std::to_string(pid) + "/stat");
}

// The program's own thread (whose id is the process id) apart from the others.
double main_thread_cpu_seconds(pid_t pid) {
  return cpu_seconds_of("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

bool answer(zolt::testing::TmuxSession& tmux, const std::string& question,
            const std::string& text) {
  if (!tmux.wait_for_text(question)) {
    std::fprintf(stderr, "no \"%s\" on the screen:\n%s\n", question.c_str(), tmux.text().c_str());
    return false;
  }
  if (!text.empty()) tmux.type(text);
  tmux.press("Enter");
  return true;
}

}  // namespace

int main() {
  zolt::testing::PulseServer server;
  zolt::testing::TmuxSession tmux(server.shell_assignments() + " " +
                                  zolt::testing::shell_quoted(ZOLT_BINARY));
  const auto pid = tmux.program_pid();
  if (!pid) return 1;
  if (!answer(tmux, "Make selection and press ENTER", "1") ||
      !answer(tmux, "Enter frequency #  1  9=Finished?", "440") ||
      !answer(tmux, "Enter duration in seconds?", "1") ||
      !answer(tmux, "Enter frequency #  2  9=Finished?", "9") ||
      !answer(tmux, "How many minutes ?", "1")) {
    return 1;
  }
  if (!tmux.wait_for_text("What % of each frequency")) return 1;
  tmux.press("Enter");
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds(*pid);
  const double main_cpu_start = main_thread_cpu_seconds(*pid);
  if (!tmux.wait_for_text("Finished with this run.", std::chrono::seconds(90))) return 1;
  const double run_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpu_seconds(*pid) - cpu_start;
  const double main_cpu = main_thread_cpu_seconds(*pid) - main_cpu_start;
  tmux.type("x");
  answer(tmux, "Make selection and press ENTER", "10");
  tmux.wait_for_exit();

  const double percent = 100.0 * cpu / run_seconds;
  std::printf("list run of 1 minute, 440 Hz for 1 s per pass, real sound path\n");
  std::printf("  cpu time     %.3f s over %.2f s = %.2f %% of one core (goal: under %.0f %%) %s\n",
              cpu, run_seconds, percent, kCpuGoalPercent,
              percent < kCpuGoalPercent ? "met" : "NOT MET");
  std::printf(
      "               of which %.3f s in the program's thread, %.3f s in the others (sound)\n",
      main_cpu, cpu - main_cpu);
  std::printf(
      "  run length   %.3f s for %.0f s requested: %+.3f s (a run may overrun by up "
      "to one pass, here 1.12 s; the screen is read every 25 ms)\n",
      run_seconds, kRequestedSeconds, run_seconds - kRequestedSeconds);
  return 0;
}
