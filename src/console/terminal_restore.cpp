#include "console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "system/unfinished_saves.h"
#include "system/write_all.h"

namespace zolt::terminal_restore {

namespace {

// Room for the prepared sequences; a terminfo string of a few dozen bytes each.
constexpr std::size_t reset_bytes = 512;
constexpr std::size_t move_bytes = 48;
constexpr std::size_t move_slots = 64;
// CAN ends any escape sequence the program was in the middle of writing.
constexpr char cancel = '\x18';

// The signals whose default action ends the program, but for SIGPIPE and SIGXFSZ, and
// the real-time signals SIGRTMIN to SIGRTMAX (numbered at run time).
constexpr std::array<int, 20> ending_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGIO,   SIGPWR,
};

struct Prepared {
  int fd = -1;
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

void on_signal(int signal_number) {
  // A save cut short leaves the old file as it was and no temporary file beside it.
  discard_unfinished_saves();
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
  armed = 0;
  prepared.fd = fd;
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
  const int fd = prepared.fd;
  write_all(fd, &cancel, 1);
  if (prepared.move_count > 0) {
    const auto row = static_cast<std::size_t>(final_row);
    const std::size_t move = std::min(row, prepared.move_count - 1);
    write_all(fd, prepared.moves[move], prepared.move_lengths[move]);
    for (std::size_t extra = move; extra < row; ++extra) write_all(fd, "\r\n", 2);
  }
  write_all(fd, prepared.reset, prepared.reset_length);
  tcsetattr(fd, TCSADRAIN, &prepared.modes);
}

void disarm() {
  armed = 0;
  prepared.fd = -1;
}

}  // namespace zolt::terminal_restore
