#include "console/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/unfinished_saves.h"

namespace zolt::terminal_restore {

namespace {

// Room for the prepared sequences; a terminfo string of a few dozen bytes each.
constexpr std::size_t reset_bytes = 512;
constexpr std::size_t move_bytes = 48;
constexpr std::size_t move_slots = 64;
// CAN ends any escape sequence the program was in the middle of writing.
constexpr char cancel = '\x18';

// The nap between tries while the terminal takes nothing.
constexpr int retry_ms = 5;

// The signals whose default action ends the program, but for SIGPIPE and SIGXFSZ, and
// the real-time signals SIGRTMIN to SIGRTMAX (numbered at run time).
constexpr std::array<int, 20> ending_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGIO,   SIGPWR,
};

struct Prepared {
  int fd = -1;      // the terminal as the program uses it: modes, flow, queues
  int own_fd = -1;  // the same terminal opened non-blocking, for the restore's bytes
  termios modes{};
  char reset[reset_bytes] = {};
  std::size_t reset_length = 0;
  char moves[move_slots][move_bytes] = {};
  std::size_t move_lengths[move_slots] = {};
  std::size_t move_count = 0;
};

Prepared prepared;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t final_row = 0;

long milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Writes what the terminal takes until `deadline_ms` (monotonic); false when it did not
// take everything. Async-signal-safe.
bool write_until(int fd, const char* bytes, std::size_t length, long deadline_ms) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // EAGAIN: no room, or another thread is inside a write to the terminal; anything else
    // (EIO after a hang-up) will not get better.
    if (written < 0 && errno != EAGAIN) return false;
    if (milliseconds_now() >= deadline_ms) return false;
    poll(nullptr, 0, retry_ms);
  }
  return true;
}

// The restore's bytes: CAN, the move to the final row, the reset sequences.
bool write_restore_bytes(int fd, long deadline_ms) {
  if (!write_until(fd, &cancel, 1, deadline_ms)) return false;
  if (prepared.move_count > 0) {
    const auto row = static_cast<std::size_t>(final_row);
    const std::size_t move = std::min(row, prepared.move_count - 1);
    if (!write_until(fd, prepared.moves[move], prepared.move_lengths[move], deadline_ms)) {
      return false;
    }
    for (std::size_t extra = move; extra < row; ++extra) {
      if (!write_until(fd, "\r\n", 2, deadline_ms)) return false;
    }
  }
  return write_until(fd, prepared.reset, prepared.reset_length, deadline_ms);
}

// A descriptor of the program's own on the terminal `fd`, non-blocking: setting O_NONBLOCK
// on `fd` itself would set it for everything sharing it (standard output is the shell's
// too). The terminal is opened again by name; -1 when that is not the same terminal.
int open_own_descriptor(int fd) {
  struct stat terminal {};
  if (fstat(fd, &terminal) != 0) return -1;
  char proc_path[32];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  char name[256];
  const char* paths[2] = {proc_path, ttyname_r(fd, name, sizeof name) == 0 ? name : nullptr};
  for (const char* path : paths) {
    if (path == nullptr) continue;
    const int own = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) continue;
    struct stat opened {};
    if (fstat(own, &opened) == 0 && S_ISCHR(opened.st_mode) && opened.st_rdev == terminal.st_rdev) {
      return own;
    }
    close(own);
  }
  return -1;
}

void on_signal(int signal_number) {
  // A save cut short leaves the old file as it was and no temporary file beside it.
  discard_unfinished_saves();
  if (armed != 0) {
    // The keys typed for the program are not the shell's commands; and input the terminal
    // has not yet looked at (a full queue holds the rest back) would meet the shell's
    // flow control, where a Ctrl+S among it stops the output for good.
    tcflush(prepared.fd, TCIFLUSH);
  }
  restore_now();
  signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
}

template <typename Each>
void for_each_ending_signal(Each each) {
  for (int s : ending_signals) each(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  // A second signal waits until the first has restored the terminal and ended the program.
  sigemptyset(&action.sa_mask);
  for_each_ending_signal([&action](int s) { sigaddset(&action.sa_mask, s); });
  // A signal ignored from the start (nohup) stays ignored: it ends nothing.
  for_each_ending_signal([&action](int s) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    sigaction(s, &action, nullptr);
  });
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void arm(int fd, const termios& saved_modes) {
  disarm();
  prepared.fd = fd;
  prepared.own_fd = open_own_descriptor(fd);
  prepared.modes = saved_modes;
  prepared.reset_length = 0;
  prepared.move_count = 0;
  final_row = 0;
  armed = 1;
}

void set_sequences(const std::string& reset, const std::vector<std::string>& row_moves) {
  armed = 0;  // the handler must not see the buffers half written
  prepared.reset_length = std::min(reset.size(), reset_bytes);
  std::memcpy(prepared.reset, reset.data(), prepared.reset_length);
  prepared.move_count = 0;
  for (const std::string& move : row_moves) {
    if (prepared.move_count == move_slots || move.size() > move_bytes) break;
    std::memcpy(prepared.moves[prepared.move_count], move.data(), move.size());
    prepared.move_lengths[prepared.move_count] = move.size();
    ++prepared.move_count;
  }
  armed = prepared.fd >= 0 ? 1 : 0;
}

void set_final_row(int row) {
  final_row = row < 0 ? 0 : row;
}

void restore_now() {
  if (armed == 0) return;
  const int saved_errno = errno;
  const long deadline_ms = milliseconds_now() + give_up_after_ms;
  const int fd = prepared.fd;
  // The modes at once: TCSADRAIN would wait for output that a stopped terminal never
  // takes. Output the program wrote before was already converted as it was written.
  tcsetattr(fd, TCSANOW, &prepared.modes);
  // An output stopped by tcflow (TCOOFF) starts again.
  tcflow(fd, TCOON);
  // Without a descriptor of its own the bytes would have to be written blocking: they
  // are left out rather than risk never ending.
  const int own = prepared.own_fd;
  if (own >= 0 && !write_restore_bytes(own, deadline_ms)) {
    // The terminal takes nothing: what is queued for it is dropped, so that the shell's
    // output does not wait behind it, and the restore goes into the room that makes,
    // once, without waiting.
    tcflush(fd, TCOFLUSH);
    write_restore_bytes(own, 0);
  }
  errno = saved_errno;
}

void disarm() {
  armed = 0;
  if (prepared.own_fd >= 0) close(prepared.own_fd);
  prepared.own_fd = -1;
  prepared.fd = -1;
}

}  // namespace zolt::terminal_restore
