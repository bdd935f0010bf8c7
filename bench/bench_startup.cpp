// Start-up time (process start to the menu's prompt on the terminal) and peak memory of
// the program, against /bin/true started the same way, both on a pseudo-terminal.

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int run_count = 20;
constexpr const char* menu_prompt = "Make selection";

struct Sample {
  double seconds = 0;
  long peak_kib = 0;
};

// Starts `program` on a pseudo-terminal of 80x25, waits for `ready` in its output (or its
// end when `ready` is null), answers "10" and collects it.
Sample run_once(const char* program, const char* ready) {
  winsize size{25, 80, 0, 0};
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  Sample sample;
  bool answered = false;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
    if (!answered && ready && seen.find(ready) != std::string::npos) {
      sample.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      answered = true;
      (void)!write(master, "10\r", 3);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!ready) {
    sample.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  sample.peak_kib = usage.ru_maxrss;
  close(master);
  return sample;
}

void report(const char* name, const char* program, const char* ready) {
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < run_count; ++i) {
    const Sample s = run_once(program, ready);
    times.push_back(s.seconds);
    peak = std::max(peak, s.peak_kib);
  }
  std::sort(times.begin(), times.end());
  std::printf("%-12s start-up median %6.2f ms, worst %6.2f ms, peak memory %6.2f MB\n", name,
              times[times.size() / 2] * 1e3, times.back() * 1e3, peak / 1024.0);
}

}  // namespace

int main() {
  std::printf(
      "start-up: process start to the menu on the terminal (%d runs; goal under 20 ms, "
      "peak memory under 8 MB)\n",
      run_count);
  report("zolt", ZOLT_BINARY, menu_prompt);
  report("/bin/true", "/bin/true", nullptr);
  return 0;
}
