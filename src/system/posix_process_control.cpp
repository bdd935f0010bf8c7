#include "system/posix_process_control.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "system/write_all.h"

namespace zolt {
namespace {

// Every descriptor beyond the standard three closes with the exec: the sound device's
// (its sound server's socket and the like, opened by libraries that do not mark them),
// and any other the program did not open for the next one.
void close_on_exec_beyond_standard() {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= STDERR_FILENO || fd == own) continue;
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  closedir(folder);
}

}  // namespace

int PosixProcessControl::may_execute(const std::string& path) {
  return access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

void PosixProcessControl::reset_signals() {
  struct sigaction fresh {};
  fresh.sa_handler = SIG_DFL;
  sigemptyset(&fresh.sa_mask);
  // SIGKILL and SIGSTOP refuse, as do the numbers the C library keeps for its threads;
  // none of them can have been changed.
  for (int s = 1; s < NSIG; ++s) sigaction(s, &fresh, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int PosixProcessControl::replace_process(const std::string& path,
                                         const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  close_on_exec_beyond_standard();
  execv(path.c_str(), argv.data());
  return errno;
}

void PosixProcessControl::end_process(std::string_view last_words, int status) {
  write_all(STDOUT_FILENO, last_words);
  _exit(status);
}

}  // namespace zolt
