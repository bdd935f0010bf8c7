#pragma once
// End-to-end tests in a real terminal: a program run in a private tmux server (its own
// socket, no configuration file), in an 80 by 25 window without a status line, with
// TERM=tmux-256color and LANG=C.UTF-8. The test types keys into it and reads the screen
// back as tmux shows it.
//
//   TmuxSession tmux(ZOLT_BINARY);
//   ASSERT_TRUE(tmux.wait_for_text("Your choice"));
//   tmux.type("1");
//   tmux.press("Enter");
//   EXPECT_EQ(tmux.row(3), "...");
//   EXPECT_EQ(tmux.wait_for_exit(), 0);

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolt::testing {

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  // Files put into the program's current folder before it starts: name, contents.
  std::map<std::string, std::string> files;
};

class TmuxSession {
 public:
  static constexpr std::chrono::seconds default_timeout{15};

  // Starts `command` in a window of options.columns by options.rows. The command is one
  // program with its arguments, optionally preceded by NAME=value settings and followed
  // by redirections ("TERM=xterm prog < input"); sh runs it in a fresh temporary folder
  // that is also its current folder.
  explicit TmuxSession(const std::string& command, const TmuxOptions& options = {});
  // Kills the tmux server this session started (and so the program, if still running)
  // and removes the temporary folder.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The program's current folder, for files a test puts there or reads back.
  const std::string& folder() const { return folder_; }

  // Types `text` literally, byte for byte (UTF-8 text arrives as typed UTF-8).
  void type(std::string_view text);
  // Presses keys by tmux's names: "Enter", "Escape", "BSpace", "C-Left", "F5", "S-F3",
  // "M-a", "BTab", "Home", "DC", "PPage"...; one send-keys per name.
  void press(const std::string& key_name);
  void press(const std::vector<std::string>& key_names);

  // The screen as text rows (UTF-8), each exactly as wide as the window (trailing
  // blanks kept); row 1 is the top.
  std::vector<std::string> rows();
  std::string row(int number) { return rows().at(static_cast<std::size_t>(number - 1)); }
  // The whole screen, rows joined by line feeds.
  std::string text();
  // The screen with its attributes as SGR escape sequences (capture-pane -p -e).
  std::string text_with_attributes();
  // The cursor's position, 1-based: {row, column}.
  std::pair<int, int> cursor();
  // True while the pane shows the terminal's alternate screen.
  bool alternate_screen_on();

  // Waits until `text` shows somewhere on the screen; false after `timeout`.
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = default_timeout);
  // Waits until `text` no longer shows.
  bool wait_for_text_gone(std::string_view text,
                          std::chrono::milliseconds timeout = default_timeout);

  // The program's process id, once it has started; nullopt after `timeout`.
  std::optional<pid_t> program_pid(std::chrono::milliseconds timeout = default_timeout);
  // Waits until the program's main thread is blocked reading its input, as it is while
  // it waits for a key; false after `timeout`. Where the system does not show a
  // process's system call (/proc/PID/syscall), it waits for one second instead.
  bool wait_for_key_read(std::chrono::milliseconds timeout = default_timeout);
  // Waits until the program's main thread is blocked writing to its output, as it is once
  // the terminal takes no more; false after `timeout`. Where the system does not show a
  // process's system call, it waits for one second instead.
  bool wait_for_output_blocked(std::chrono::milliseconds timeout = default_timeout);
  // Waits for the program to end and gives its exit status (128 + the signal's number
  // when a signal ended it); nullopt after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = default_timeout);
  bool has_exited();

  // `stty -a` of the pane's terminal, read by the pane's shell just before the program
  // started and just after it ended (after: only once wait_for_exit has returned).
  std::string stty_before();
  std::string stty_after();

  // The pane's terminal (the program's), as a path: the terminal's side of tmux's pseudo
  // terminal.
  std::string pane_terminal();
  // The tmux server's process id: it reads what the program writes.
  pid_t server_pid();

  // From now on, every byte the program writes to its terminal is kept, as it comes.
  void record_output();
  // The bytes kept since record_output().
  std::string recorded_output();

  // Resizes the window (the program gets SIGWINCH).
  void resize(int columns, int rows);

  // Runs tmux with `arguments` against this session's server; its standard output.
  std::string tmux(const std::vector<std::string>& arguments);

 private:
  std::string folder_;
  std::string socket_;
};

// `text` quoted for sh.
std::string shell_quoted(std::string_view text);

}  // namespace zolt::testing
