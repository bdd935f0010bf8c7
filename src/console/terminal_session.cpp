#include "console/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/curses_terminal.h"
#include "console/terminal_restore.h"
#include "console/terminal_type.h"
#include "keys/byte_key_source.h"
#include "system/write_all.h"

namespace zolt {

namespace {

// The glyphs of code page 437 are shown as Unicode, so the terminal is spoken to in
// UTF-8 even when the environment names no locale; only the character type is set,
// so number texts keep their "." whatever the user's locale.
void use_utf8_characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The terminal the screen is shown on: standard output when it is one, else the
// controlling terminal; -1 when there is none.
int open_terminal(bool stdout_is_tty, bool& opened) {
  opened = false;
  if (stdout_is_tty) return STDOUT_FILENO;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) opened = true;
  return fd;
}

// Raw mode without ncurses, for a terminal that it cannot work.
void make_raw(int fd, const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSADRAIN, &raw);
}

class Session : public TerminalSession {
 public:
  Session() {
    terminal_restore::install_signal_handlers();
    stdin_console_ = isatty(STDIN_FILENO) == 1;
    stdout_console_ = isatty(STDOUT_FILENO) == 1;
    const TerminalType type = choose_terminal_type(std::getenv("TERM"));
    if (stdout_console_ && !type.name.empty() && !type.places_cursor) {
      throw TerminalUnusable("zolt: this terminal (TERM=" + type.name +
                             ") cannot place the cursor, which zolt needs to show its screen.");
    }
    notice_ = type.notice;
    use_utf8_characters();
    terminal_fd_ = open_terminal(stdout_console_, opened_terminal_);
    termios saved{};
    if (terminal_fd_ >= 0 && tcgetattr(terminal_fd_, &saved) == 0) {
      terminal_restore::arm(terminal_fd_, saved);
      curses_ = CursesTerminal::start(terminal_fd_, stdin_console_ ? STDIN_FILENO : terminal_fd_,
                                      type.name);
      if (!curses_) make_raw(terminal_fd_, saved);
    } else {
      release_terminal();
    }
    if (!(stdin_console_ && curses_)) {
      bytes_ = std::make_unique<ByteKeySource>(STDIN_FILENO, stdin_console_);
    }
  }

  ~Session() override { close(); }

  ScreenView* view() override { return closed_ ? nullptr : curses_.get(); }
  KeySource& keys() override {
    if (bytes_) return *bytes_;
    return *curses_;
  }
  bool stdin_is_console() const override { return stdin_console_; }
  bool stdout_is_console() const override { return stdout_console_; }

  void ring_bell() override { write_all(STDOUT_FILENO, "\a"); }
  void write_stdout(std::string_view text) override { write_all(STDOUT_FILENO, text); }

  void close() override {
    if (closed_) return;
    closed_ = true;
    // ncurses leaves the cursor on the terminal's last row; the restore moves it to
    // the row below the program's cursor and puts the saved modes back.
    if (curses_) curses_->stop();
    terminal_restore::restore_now();
    terminal_restore::disarm();
    release_terminal();
  }

  std::string closing_notice() const override { return curses_ ? notice_ : ""; }

 private:
  void release_terminal() {
    if (opened_terminal_) ::close(terminal_fd_);
    opened_terminal_ = false;
    terminal_fd_ = -1;
  }

  bool stdin_console_ = false;
  bool stdout_console_ = false;
  int terminal_fd_ = -1;
  bool opened_terminal_ = false;
  bool closed_ = false;
  std::string notice_;
  std::unique_ptr<CursesTerminal> curses_;
  std::unique_ptr<ByteKeySource> bytes_;
};

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open() {
  return std::make_unique<Session>();
}

}  // namespace zolt
