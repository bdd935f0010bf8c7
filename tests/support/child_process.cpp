/*
 * Forks, runs the body in the child and turns the wait status into one number. The plain calls
 * block until the child ends, while the timed one polls and kills. A failed fork or wait also
 * gives 255.
 */
#include "support/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zolt::testing {
namespace {

int status_of(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  return status_of(status);
}

// The child's id; in the child, runs `body` and ends.
pid_t fork_body(const std::function<int()>& body, bool drop_root) {
  const pid_t child = fork();
  if (child == 0) {
    int result = 255;
    try {
      if (drop_root && geteuid() == 0) {
        // Groups go first and the user last: once the user id is no longer root, the process may
        // not change its groups. Exit status 254 marks a failed drop.
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
          _exit(254);
        }
      }
      result = body();
    } catch (...) {
      result = 255;
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(result);
  }
  return child;
}

int start(const std::function<int()>& body, bool drop_root) {
  const pid_t child = fork_body(body, drop_root);
  return child < 0 ? 255 : wait_for(child);
}

}  // namespace

int run_in_child(const std::function<int()>& body) {
  return start(body, false);
}

std::optional<int> run_in_child_for(const std::function<int()>& body,
                                    std::chrono::milliseconds timeout) {
  const pid_t child = fork_body(body, false);
  if (child < 0) return 255;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // Returns 0 while the child runs. Polling before the deadline check gives even a zero timeout
    // one look.
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status_of(status);
    if (ended < 0 && errno != EINTR) return 255;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  // Reaps the killed child, so no zombie stays behind.
  wait_for(child);
  return std::nullopt;
}

int run_as_nobody(const std::function<int()>& body) {
  return start(body, true);
}

}  // namespace zolt::testing
