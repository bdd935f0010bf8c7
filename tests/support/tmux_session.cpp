#include "support/tmux_session.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zolt::testing {

namespace {

// How often the screen or a file is looked at while waiting; waits in tests only.
constexpr std::chrono::milliseconds poll_interval{25};
const char* const target = "zolt:0.0";
// How long a key wait is given where the system does not show what a process waits in.
constexpr std::chrono::seconds unknown_call_wait{1};

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::string run_command(const std::string& command_line) {
  FILE* pipe = popen(command_line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command_line);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  pclose(pipe);
  return output;
}

// Columns taken by a UTF-8 text: one per character (the program shows no wide ones).
std::size_t display_width(const std::string& text) {
  std::size_t width = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

template <typename Condition>
bool wait_until(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
}

// Waits until the process's main thread is blocked in the system call `number`.
bool wait_for_call(pid_t pid, long number, std::chrono::milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  if (read_text_file(path).empty()) {
    std::this_thread::sleep_for(unknown_call_wait);
    return true;
  }
  // The file starts with the number of the call the thread is blocked in, or "running".
  return wait_until(timeout, [&] {
    std::istringstream call(read_text_file(path));
    long blocked_in = -1;
    return static_cast<bool>(call >> blocked_in) && blocked_in == number;
  });
}

}  // namespace

std::string shell_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& command, const TmuxOptions& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zolt-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  socket_ = folder_ + "/.tmux-socket";
  const std::string control = folder_ + "/.control";
  std::filesystem::create_directory(control);
  for (const auto& [name, contents] : options.files) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << contents;
  }

  // The program's own shell notes its process id and then becomes the program, so that
  // it runs in the pane's foreground as it would from a shell prompt. The pane's shell
  // keeps its own reports ("Terminated") off the screen; the program gets the terminal
  // back as its standard error.
  std::ofstream(control + "/program.sh")
      << "echo $$ > " << shell_quoted(control + "/pid") << "\nexec env " << command << "\n";
  // The pane's shell records the terminal's modes around the program and its exit
  // status (written last, so that the modes after are there once it is), then stays, so
  // that the program's last screen stays on view; what is typed after the end is echoed
  // by the terminal at the cursor, in the terminal's modes and attributes of then.
  const std::string c = shell_quoted(control);
  std::ofstream(control + "/run.sh")
      << "exec 3>&2 2>/dev/null\n"
      << "cd " << shell_quoted(folder_) << "\nexport LANG=C.UTF-8\nunset LC_ALL\n"
      << "stty -a > " << c << "/before\n"
      << "sh " << c << "/program.sh\n"
      << "echo $? > " << c << "/status.tmp\n"
      << "stty -a > " << c << "/after\n"
      << "mv " << c << "/status.tmp " << c << "/status\n"
      << "exec cat > /dev/null\n";

  // Options set before the window exists, so that the program starts with them.
  tmux({"start-server",
        ";",
        "set",
        "-g",
        "status",
        "off",
        ";",
        "set",
        "-g",
        "default-terminal",
        "tmux-256color",
        ";",
        "set",
        "-g",
        "escape-time",
        "0",
        ";",
        "new-session",
        "-d",
        "-s",
        "zolt",
        "-x",
        std::to_string(options.columns),
        "-y",
        std::to_string(options.rows),
        "sh " + shell_quoted(control + "/run.sh")});
}

TmuxSession::~TmuxSession() {
  run_command("tmux -S " + shell_quoted(socket_) + " kill-server >/dev/null 2>&1");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) {
  std::string line = "LANG=C.UTF-8 tmux -f /dev/null -S " + shell_quoted(socket_);
  for (const std::string& argument : arguments) {
    line += ' ';
    line += argument == ";" ? "\\;" : shell_quoted(argument);
  }
  return run_command(line + " 2>/dev/null");
}

void TmuxSession::type(std::string_view text) {
  tmux({"send-keys", "-t", target, "-l", "--", std::string(text)});
}

void TmuxSession::press(const std::string& key_name) {
  tmux({"send-keys", "-t", target, key_name});
}

void TmuxSession::press(const std::vector<std::string>& key_names) {
  for (const std::string& name : key_names) press(name);
}

std::vector<std::string> TmuxSession::rows() {
  // The width first: a row that changes size between the two reads is caught by the
  // next read of a waiting test.
  std::size_t width = 0;
  std::istringstream(tmux({"display-message", "-p", "-t", target, "#{pane_width}"})) >> width;
  std::istringstream captured(tmux({"capture-pane", "-p", "-N", "-t", target}));
  std::vector<std::string> result;
  for (std::string line; std::getline(captured, line);) {
    // tmux leaves out the blanks of cells never written; the row gets them back.
    const std::size_t shown = display_width(line);
    if (shown < width) line.append(width - shown, ' ');
    result.push_back(line);
  }
  return result;
}

std::string TmuxSession::text() {
  std::string joined;
  for (const std::string& line : rows()) joined += line + "\n";
  return joined;
}

std::string TmuxSession::text_with_attributes() {
  return tmux({"capture-pane", "-p", "-e", "-N", "-t", target});
}

std::pair<int, int> TmuxSession::cursor() {
  std::istringstream position(
      tmux({"display-message", "-p", "-t", target, "#{cursor_y} #{cursor_x}"}));
  int row = -1;
  int column = -1;
  position >> row >> column;
  return {row + 1, column + 1};
}

bool TmuxSession::alternate_screen_on() {
  return tmux({"display-message", "-p", "-t", target, "#{alternate_on}"}).rfind("1", 0) == 0;
}

bool TmuxSession::wait_for_text(std::string_view wanted, std::chrono::milliseconds timeout) {
  return wait_until(timeout, [&] { return text().find(wanted) != std::string::npos; });
}

bool TmuxSession::wait_for_text_gone(std::string_view unwanted, std::chrono::milliseconds timeout) {
  return wait_until(timeout, [&] { return text().find(unwanted) == std::string::npos; });
}

std::optional<pid_t> TmuxSession::program_pid(std::chrono::milliseconds timeout) {
  const std::string path = folder_ + "/.control/pid";
  std::optional<pid_t> pid;
  wait_until(timeout, [&] {
    const std::string text = read_text_file(path);
    if (text.empty() || text.back() != '\n') return false;
    pid = static_cast<pid_t>(std::stol(text));
    return true;
  });
  return pid;
}

bool TmuxSession::wait_for_key_read(std::chrono::milliseconds timeout) {
  const std::optional<pid_t> pid = program_pid(timeout);
  return pid && wait_for_call(*pid, SYS_read, timeout);
}

bool TmuxSession::wait_for_output_blocked(std::chrono::milliseconds timeout) {
  const std::optional<pid_t> pid = program_pid(timeout);
  return pid && wait_for_call(*pid, SYS_write, timeout);
}

bool TmuxSession::has_exited() {
  return std::filesystem::exists(folder_ + "/.control/status");
}

std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
  if (!wait_until(timeout, [&] { return has_exited(); })) return std::nullopt;
  return std::stoi(read_text_file(folder_ + "/.control/status"));
}

std::string TmuxSession::stty_before() {
  const std::string path = folder_ + "/.control/before";
  wait_until(default_timeout,
             [&] { return program_pid(std::chrono::milliseconds(0)).has_value(); });
  return read_text_file(path);
}

std::string TmuxSession::stty_after() {
  return read_text_file(folder_ + "/.control/after");
}

std::string TmuxSession::pane_terminal() {
  std::string path = tmux({"display-message", "-p", "-t", target, "#{pane_tty}"});
  if (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

pid_t TmuxSession::server_pid() {
  pid_t pid = -1;
  std::istringstream(tmux({"display-message", "-p", "#{pid}"})) >> pid;
  return pid;
}

void TmuxSession::record_output() {
  tmux({"pipe-pane", "-O", "-t", target, "cat >> " + shell_quoted(folder_ + "/.control/output")});
}

std::string TmuxSession::recorded_output() {
  return read_text_file(folder_ + "/.control/output");
}

void TmuxSession::resize(int columns, int rows) {
  tmux(
      {"resize-window", "-t", "zolt:0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace zolt::testing
