#include "support/pulse_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zolt::testing {
namespace {

// A server that is not ready within this time will not become ready: it starts in
// tens of milliseconds on an idle machine.
constexpr int server_ready_timeout_ms = 20000;
// parecord connects and delivers its first block in well under a second.
constexpr int recording_ready_timeout_ms = 10000;
// A killed server's clients notice at once; parecord then ends by itself.
constexpr int recorder_end_timeout_ms = 2000;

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

}  // namespace

PulseServer::PulseServer() {
  char pattern[] = "/tmp/zolt-pulse.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;

  const std::string socket_path = folder_ + "/pulse/native";
  std::ofstream(folder_ + "/asound.conf") << private_alsa_configuration(
      "pcm.!default { type pulse server \"unix:" + socket_path + "\" }\n" +
      "ctl.!default { type pulse server \"unix:" + socket_path + "\" }\n");
  try {
    start_server();
  } catch (...) {
    std::filesystem::remove_all(folder_);
    throw;
  }
}

void PulseServer::start_server() {
  const std::string notify_path = folder_ + "/notify";
  unlink(notify_path.c_str());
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
       "--load=module-null-sink sink_name=" + sink_name_ +
           " rate=48000 channels=1 format=float32le norewinds=1",
       "--load=module-native-protocol-unix auth-anonymous=1"},
      env, folder_ + "/pulseaudio.log");
  const bool ready = wait_for_ready(notify_fd, server_ready_timeout_ms);
  close(notify_fd);
  if (!ready) {
    const std::string log = read_text(folder_ + "/pulseaudio.log");
    stop_process(server_pid_, SIGKILL);
    throw std::runtime_error("the PulseAudio test server did not start:\n" + log);
  }
}

PulseServer::~PulseServer() {
  resume();
  stop_recording();
  stop_process(other_client_pid_, SIGTERM);
  stop_process(server_pid_, SIGTERM);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

Environment PulseServer::environment() const {
  return {{"XDG_RUNTIME_DIR", folder_},
          {"PULSE_SERVER", "unix:" + folder_ + "/pulse/native"},
          {"ALSA_CONFIG_PATH", folder_ + "/asound.conf"}};
}

void PulseServer::start_recording(const std::string& wav_path) {
  stop_recording();
  const auto env = child_environment(environment(), {});
  std::ofstream(wav_path).close();
  recorder_pid_ = spawn(
      {"/usr/bin/parecord", "--device=" + sink_name_ + ".monitor", "--rate=48000", "--channels=1",
       "--format=float32le", "--file-format=wav", "--latency-msec=10", wav_path},
      env, folder_ + "/parecord.log");
  if (!wait_for_sound_data(wav_path, recorder_pid_, recording_ready_timeout_ms)) {
    stop_process(recorder_pid_, SIGKILL);
    throw std::runtime_error("parecord did not start:\n" + read_text(folder_ + "/parecord.log"));
  }
}

void PulseServer::stop_recording() {
  stop_process(recorder_pid_, SIGINT);
}

void PulseServer::start_other_client(int latency_ms) {
  stop_process(other_client_pid_, SIGTERM);
  const auto env = child_environment(environment(), {});
  const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  other_client_pid_ =
      spawn({"/usr/bin/pacat", "--playback", "--device=" + sink_name_, "--raw", "--format=s16le",
             "--rate=48000", "--channels=1", "--client-name=zolt_test_other",
             "--latency-msec=" + std::to_string(latency_ms)},
            env, folder_ + "/other-client.log", zeros);
  close(zeros);
  // Its stream is in the sink and the sink runs.
  const auto playing = [&] {
    return output_of({"pactl", "list", "short", "sink-inputs"}, env).find("protocol-native") !=
               std::string::npos &&
           output_of({"pactl", "list", "short", "sinks"}, env).find("RUNNING") != std::string::npos;
  };
  if (!poll_until(playing, server_ready_timeout_ms)) {
    stop_process(other_client_pid_, SIGKILL);
    throw std::runtime_error("the other client did not start playing:\n" +
                             read_text(folder_ + "/other-client.log"));
  }
}

void PulseServer::pause() {
  if (server_pid_ > 0 && !paused_) paused_ = kill(server_pid_, SIGSTOP) == 0;
}

void PulseServer::resume() {
  if (server_pid_ > 0 && paused_) kill(server_pid_, SIGCONT);
  paused_ = false;
}

void PulseServer::kill_server() {
  resume();
  stop_process(server_pid_, SIGKILL);
  if (!reap_within(other_client_pid_, recorder_end_timeout_ms))
    stop_process(other_client_pid_, SIGTERM);
  // parecord loses its connection and ends, writing its file's header.
  if (!reap_within(recorder_pid_, recorder_end_timeout_ms)) stop_process(recorder_pid_, SIGINT);
}

void PulseServer::restart(const std::string& wav_path) {
  if (server_pid_ > 0) kill_server();
  start_server();
  if (!wav_path.empty()) start_recording(wav_path);
}

}  // namespace zolt::testing
