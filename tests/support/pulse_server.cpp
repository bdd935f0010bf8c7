#include "support/pulse_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zolt::testing {
namespace {

// A server that is not ready within this time will not become ready: it starts in
// tens of milliseconds on an idle machine.
constexpr int server_ready_timeout_ms = 20000;
// parecord connects and delivers its first block in well under a second.
constexpr int recording_ready_timeout_ms = 10000;
// A WAV header with the extensible format chunk is 80 bytes at most; anything beyond it
// is sound data, so the stream is running.
constexpr off_t wav_header_bytes = 80;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The current environment with `overrides` set and `removed` taken out.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides,
    const std::vector<std::string>& removed) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool keep = true;
    for (const auto& [key, value] : overrides) keep = keep && key != name;
    for (const auto& key : removed) keep = keep && key != name;
    if (keep) result.push_back(text);
  }
  for (const auto& [key, value] : overrides) result.push_back(key + "=" + value);
  return result;
}

// Starts `argv` with `env`, its standard output and error into `log_path`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log_path) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null_in = open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    if (null_in >= 0) dup2(null_in, STDIN_FILENO);
    execve(args[0], args.data(), vars.data());
    execvpe(args[0], args.data(), vars.data());
    _exit(127);
  }
  return pid;
}

void stop_process(pid_t& pid, int signal_number) {
  if (pid <= 0) return;
  kill(pid, signal_number);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

// Blocks until the datagram socket receives "READY=1" (the server's readiness
// notification) or the timeout passes.
bool wait_for_ready(int socket_fd, int timeout_ms) {
  pollfd fd{socket_fd, POLLIN, 0};
  while (poll(&fd, 1, timeout_ms) > 0) {
    char message[512] = {};
    const ssize_t length = recv(socket_fd, message, sizeof message - 1, 0);
    if (length > 0 && std::strstr(message, "READY=1") != nullptr) return true;
  }
  return false;
}

off_t file_size(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

}  // namespace

PulseServer::PulseServer() {
  char pattern[] = "/tmp/zolt-pulse.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;

  const std::string socket_path = folder_ + "/pulse/native";
  std::ofstream(folder_ + "/asound.conf")
      << "</usr/share/alsa/alsa.conf>\n"
      << "pcm.!default { type pulse server \"unix:" << socket_path << "\" }\n"
      << "ctl.!default { type pulse server \"unix:" << socket_path << "\" }\n";

  const std::string notify_path = folder_ + "/notify";
  const int notify_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, notify_path.c_str(), sizeof address.sun_path - 1);
  bind(notify_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);

  // The server runs as the calling user (root here too, hence --system=false), keeps
  // its cookie and state in the folder, and is told where to report readiness.
  const auto env = child_environment(
      {{"XDG_RUNTIME_DIR", folder_}, {"HOME", folder_}, {"NOTIFY_SOCKET", notify_path}},
      {"DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"});
  server_pid_ = spawn(
      {"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--system=false", "--use-pid-file=false",
       "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
       "--load=module-null-sink sink_name=" + sink_name_ + " rate=48000 channels=1 norewinds=1",
       "--load=module-native-protocol-unix auth-anonymous=1"},
      env, folder_ + "/pulseaudio.log");
  const bool ready = wait_for_ready(notify_fd, server_ready_timeout_ms);
  close(notify_fd);
  if (!ready) {
    const std::string log = read_text(folder_ + "/pulseaudio.log");
    stop_process(server_pid_, SIGKILL);
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("the PulseAudio test server did not start:\n" + log);
  }
}

PulseServer::~PulseServer() {
  stop_recording();
  stop_process(server_pid_, SIGTERM);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::string>> PulseServer::environment() const {
  return {{"XDG_RUNTIME_DIR", folder_},
          {"PULSE_SERVER", "unix:" + folder_ + "/pulse/native"},
          {"ALSA_CONFIG_PATH", folder_ + "/asound.conf"}};
}

std::string PulseServer::shell_assignments() const {
  std::string text;
  for (const auto& [name, value] : environment()) {
    if (!text.empty()) text += ' ';
    text += name + "='" + value + "'";
  }
  return text;
}

void PulseServer::apply_environment() const {
  for (const auto& [name, value] : environment()) setenv(name.c_str(), value.c_str(), 1);
}

void PulseServer::start_recording(const std::string& wav_path) {
  stop_recording();
  std::vector<std::pair<std::string, std::string>> overrides = environment();
  const auto env = child_environment(overrides, {});
  const int watch_fd = inotify_init1(IN_CLOEXEC);
  std::ofstream(wav_path).close();
  inotify_add_watch(watch_fd, wav_path.c_str(), IN_MODIFY);
  recorder_pid_ = spawn(
      {"/usr/bin/parecord", "--device=" + sink_name_ + ".monitor", "--rate=48000", "--channels=1",
       "--format=float32le", "--file-format=wav", "--latency-msec=10", wav_path},
      env, folder_ + "/parecord.log");
  pollfd fd{watch_fd, POLLIN, 0};
  bool running = false;
  while (!running && poll(&fd, 1, recording_ready_timeout_ms) > 0) {
    char events[4096];
    if (read(watch_fd, events, sizeof events) <= 0) break;
    running = file_size(wav_path) > wav_header_bytes;
  }
  close(watch_fd);
  if (!running) {
    stop_process(recorder_pid_, SIGKILL);
    throw std::runtime_error("parecord did not start:\n" + read_text(folder_ + "/parecord.log"));
  }
}

void PulseServer::stop_recording() {
  stop_process(recorder_pid_, SIGINT);
}

}  // namespace zolt::testing
