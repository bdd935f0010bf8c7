#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zolt::testing {
namespace {

int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int start(const std::function<int()>& body, bool drop_root) {
  const pid_t child = fork();
  if (child < 0) return 255;
  if (child == 0) {
    int result = 255;
    try {
      if (drop_root && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
          _exit(254);
        }
      }
      result = body();
    } catch (...) {
      result = 255;
    }
    _exit(result);
  }
  return wait_for(child);
}

}  // namespace

int run_in_child(const std::function<int()>& body) {
  return start(body, false);
}

int run_as_nobody(const std::function<int()>& body) {
  return start(body, true);
}

}  // namespace zolt::testing
