/*
 * Builds environments for child processes, starts them with fork and exec, and waits for them to
 * end. The strings from child_environment go to spawn, which leaves the child running, or to
 * output_of, which collects its output and reaps it before returning. A caller keeps the id from
 * spawn and hands it to reap_within or stop_process; both set it to -1 once the child is reaped,
 * so a repeated call does nothing. Timed waits go through poll_until.
 */
#include "support/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zolt::testing {
namespace {

constexpr int poll_step_ms = 5;

void sleep_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// The result borrows the strings' own buffers, so `texts` must outlive it unchanged. exec finds
// the end of the list by the closing null.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

}  // namespace

std::vector<std::string> child_environment(const Environment& overrides,
                                           const std::vector<std::string>& removed) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool keep = true;
    // An inherited entry is dropped when its whole name matches, so an override replaces it
    // instead of standing beside it. A name in both lists ends up set, because overrides are
    // appended last.
    for (const auto& [key, value] : overrides) keep = keep && key != name;
    for (const auto& key : removed) keep = keep && key != name;
    if (keep) result.push_back(text);
  }
  for (const auto& [key, value] : overrides) result.push_back(key + "=" + value);
  return result;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log_path, int input_fd) {
  // Built before the fork: allocating in the child could hang on a heap lock that another thread
  // held when the process was copied.
  auto args = pointers(argv);
  auto vars = pointers(env);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the test process has threads.
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int input = input_fd >= 0 ? input_fd : open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    if (input >= 0) dup2(input, STDIN_FILENO);
    // An ignored signal stays ignored across exec, so a SIGPIPE setting inherited from the parent
    // is undone here.
    signal(SIGPIPE, SIG_DFL);
    execve(args[0], args.data(), vars.data());
    // Reached only if execve could not run args[0] as a path; this call searches PATH for a name
    // without a slash.
    execvpe(args[0], args.data(), vars.data());
    // _exit leaves out the exit handlers and stdio buffers copied from the parent, which exit
    // would run and flush a second time.
    _exit(127);
  }
  return pid;
}

std::string output_of(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out[2];
  // Both ends close at exec, while the copy dup2 puts on standard output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  auto args = pointers(argv);
  auto vars = pointers(env);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDERR_FILENO);
    dup2(null_fd, STDIN_FILENO);
    execvpe(args[0], args.data(), vars.data());
    _exit(127);
  }
  // While the parent held this write end, read would never report the end of the output.
  close(out[1]);
  std::string text;
  char buffer[4096];
  // Reading comes before waitpid, since a child that fills the pipe blocks until somebody empties
  // it.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

bool reap_within(pid_t& pid, int timeout_ms) {
  if (pid <= 0) return true;
  const bool ended = poll_until(
      [pid] {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the child runs, and the id once it has ended and
        // been reaped.
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      timeout_ms);
  if (ended) pid = -1;
  return ended;
}

void stop_process(pid_t& pid, int signal_number, int grace_ms) {
  if (pid <= 0) return;
  kill(pid, signal_number);
  if (reap_within(pid, grace_ms)) return;
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait needs no time limit; it is repeated only when a signal
  // interrupts it.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

bool accepts_connections(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return accepted;
}

bool poll_until(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Asked before the deadline is looked at, so even a timeout of 0 gives `done` one try.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sleep_ms(poll_step_ms);
  }
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace zolt::testing
