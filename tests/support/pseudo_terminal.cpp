#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zolt::testing {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    if (master_ >= 0) close(master_);
    throw std::runtime_error("no pseudo terminal");
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    close(master_);
    throw std::runtime_error("no pseudo terminal name");
  }
  path_ = name;
  terminal_ = open_terminal(0);
  if (terminal_ < 0) {
    close(master_);
    throw std::runtime_error("cannot open " + path_);
  }
  // The size of the program's screen.
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &size);
  // The master side is read without waiting.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  close(terminal_);
  close(master_);
}

int PseudoTerminal::open_terminal(int extra_flags) const {
  return open(path_.c_str(), O_RDWR | O_NOCTTY | extra_flags);
}

bool PseudoTerminal::type(const std::string& keys) const {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
  // The terminal takes typed bytes in on its own time.
  for (int tries = 0; tries < 500; ++tries) {
    int waiting = 0;
    if (ioctl(terminal_, FIONREAD, &waiting) == 0 && waiting >= static_cast<int>(keys.size())) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

std::string PseudoTerminal::take_output() {
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return output;
    }
  }
}

void fill_output_queue(int fd) {
  // Ever smaller pieces, down to single bytes, until not one more fits; again after a
  // pause, as the terminal moves what it holds on to the other side in its own time.
  const std::string block(4096, 'x');
  for (bool took = true; took;) {
    took = false;
    for (std::size_t piece = block.size(); piece > 0; piece /= 2) {
      while (write(fd, block.data(), piece) > 0) took = true;
    }
    usleep(20000);
  }
}

void PseudoTerminal::fill_output() const {
  const int writer = open_terminal(O_NONBLOCK);
  if (writer < 0) return;
  fill_output_queue(writer);
  close(writer);
}

}  // namespace zolt::testing
