#include "system/posix_process_control.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/write_all.h"

namespace zolt {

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
  execv(path.c_str(), argv.data());
  return errno;
}

void PosixProcessControl::end_process(std::string_view last_words, int status) {
  write_all(STDOUT_FILENO, last_words);
  _exit(status);
}

}  // namespace zolt
