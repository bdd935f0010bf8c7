// A 60-second list run of the program in a real terminal with the real sound path (a
// private PulseAudio null sink): the CPU time the process takes over the run, against
// the goal of under 1 % of one core, and how far the run's length is from its minute.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/pulse_server.h"
#include "support/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double requested_seconds = 60.0;
constexpr double cpu_goal_percent = 1.0;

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

// Exact CPU seconds of each thread of `pid` (the scheduler's own count of the time on a
// processor, where the stat file's figures are sampled at the clock tick), by the
// thread's name and id.
std::map<std::string, double> thread_cpu_seconds(pid_t pid) {
  std::map<std::string, double> result;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream schedstat(task.path() / "schedstat");
    unsigned long long on_cpu_ns = 0;
    schedstat >> on_cpu_ns;
    result[name + " (" + task.path().filename().string() + ")"] =
        static_cast<double>(on_cpu_ns) / 1e9;
  }
  return result;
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
  const auto threads_start = thread_cpu_seconds(*pid);
  if (!tmux.wait_for_text("Finished with this run.", std::chrono::seconds(90))) return 1;
  const double run_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpu_seconds(*pid) - cpu_start;
  const auto threads_end = thread_cpu_seconds(*pid);
  tmux.type("x");
  answer(tmux, "Make selection and press ENTER", "10");
  tmux.wait_for_exit();

  std::map<std::string, double> used;
  double exact_cpu = 0;
  for (const auto& [thread, seconds] : threads_end) {
    const auto start_entry = threads_start.find(thread);
    used[thread] = seconds - (start_entry == threads_start.end() ? 0 : start_entry->second);
    exact_cpu += used[thread];
  }
  const double percent = 100.0 * exact_cpu / run_seconds;
  std::printf("list run of 1 minute, 440 Hz for 1 s per pass, real sound path\n");
  std::printf("  cpu time     %.3f s over %.2f s = %.2f %% of one core (goal: under %.0f %%) %s\n",
              exact_cpu, run_seconds, percent, cpu_goal_percent,
              percent < cpu_goal_percent ? "met" : "NOT MET");
  for (const auto& [thread, seconds] : used)
    std::printf("                 %-24s %.3f s\n", thread.c_str(), seconds);
  std::printf("               (%.2f s counted at the clock tick, the whole process)\n", cpu);
  std::printf(
      "  run length   %.3f s for %.0f s requested: %+.3f s (a run may overrun by up "
      "to one pass, here 1.12 s; the screen is read every 25 ms)\n",
      run_seconds, requested_seconds, run_seconds - requested_seconds);
  return 0;
}
