#include "support/pipewire_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zolt::testing {
namespace {

// Each part is ready in tens of milliseconds on an idle machine; one that is not
// ready within this time will not become ready.
constexpr int ready_timeout_ms = 20000;
// pw-record is linked and delivers its first block in well under a second.
constexpr int recording_ready_timeout_ms = 10000;
// The recorder asks for no shorter cycles than a player does: PipeWire runs the whole
// graph at the shortest latency any stream asks for, and 10 ms cycles break up the
// sound of every stream on a loaded machine.
constexpr const char* recorder_latency = "100ms";
// PipeWire's default quantum, in samples of the keeper's 48 kHz file.
constexpr const char* keeper_latency_samples = "1024";
// A killed server's clients notice at once and end by themselves.
constexpr int client_end_timeout_ms = 2000;
// The keeper plays silence from a sparse file: 4e9 bytes of 16-bit mono at 48000 Hz
// last 11.5 hours, longer than any test or benchmark, and take no room on disk.
constexpr std::uint32_t keeper_data_bytes = 4000000000u;

void put_le(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

void write_silent_wav(const std::string& path) {
  {
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    put_le(out, 36 + keeper_data_bytes, 4);
    out << "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, 1, 2);  // mono
    put_le(out, 48000, 4);
    put_le(out, 96000, 4);
    put_le(out, 2, 2);
    put_le(out, 16, 2);
    out << "data";
    put_le(out, keeper_data_bytes, 4);
  }
  std::filesystem::resize_file(path, 44 + std::uintmax_t{keeper_data_bytes});
}

void end_client(pid_t& pid) {
  if (!reap_within(pid, client_end_timeout_ms)) stop_process(pid, SIGTERM);
}

}  // namespace

std::string PipeWireServer::alsa_plugin_folder() {
  if (const char* folder = std::getenv("ZOLT_PIPEWIRE_ALSA_DIR")) return folder;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (program.parent_path() / "pipewire-alsa" / "lib").string();
}

PipeWireServer::PipeWireServer() {
  char pattern[] = "/tmp/zolt-pipewire.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  try {
    write_configuration();
    start_bus();
    start_server();
  } catch (...) {
    stop_server_processes(SIGKILL);
    stop_process(bus_pid_, SIGKILL);
    std::filesystem::remove_all(folder_);
    throw;
  }
}

PipeWireServer::~PipeWireServer() {
  resume();
  stop_recording();
  stop_server_processes(SIGTERM);
  stop_process(bus_pid_, SIGTERM);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void PipeWireServer::write_configuration() const {
  namespace fs = std::filesystem;
  const fs::path config = fs::path(folder_) / "config";
  fs::create_directories(config / "pipewire" / "pipewire.conf.d");
  fs::create_directories(config / "wireplumber" / "main.lua.d");
  fs::create_directories(config / "wireplumber" / "bluetooth.lua.d");
  fs::create_directories(fs::path(folder_) / "state");
  // The sink never suspends, so that a stream's first sound does not wait for it.
  std::ofstream(config / "pipewire" / "pipewire.conf.d" / "50-zolt-test-sink.conf")
      << "context.objects = [\n"
      << "  { factory = adapter\n"
      << "    args = {\n"
      << "      factory.name = support.null-audio-sink\n"
      << "      node.name = \"" << sink_name_ << "\"\n"
      << "      media.class = Audio/Sink\n"
      << "      audio.rate = 48000\n"
      << "      audio.channels = 1\n"
      << "      audio.position = [ MONO ]\n"
      << "      session.suspend-timeout-seconds = 0\n"
      << "      object.linger = true\n"
      << "    }\n"
      << "  }\n"
      << "]\n";
  // The machine's own devices stay with the machine's own sound server.
  std::ofstream(config / "wireplumber" / "main.lua.d" / "60-zolt-test.lua")
      << "alsa_monitor.enabled = false\n"
      << "v4l2_monitor.enabled = false\n"
      << "libcamera_monitor.enabled = false\n";
  std::ofstream(config / "wireplumber" / "bluetooth.lua.d" / "60-zolt-test.lua")
      << "bluez_monitor.enabled = false\n";

  const std::string plugins = alsa_plugin_folder();
  std::string alsa = "pcm_type.pipewire { lib \"" + plugins + "/" + alsa_plugin_file + "\" }\n" +
                     "pcm.!default { type pipewire server \"pipewire-0\" }\n";
  if (fs::exists(plugins + "/libasound_module_ctl_pipewire.so"))
    alsa += "ctl_type.pipewire { lib \"" + plugins + "/libasound_module_ctl_pipewire.so\" }\n" +
            "ctl.!default { type pipewire server \"pipewire-0\" }\n";
  std::ofstream(folder_ + "/asound.conf") << private_alsa_configuration(alsa);
  write_silent_wav(folder_ + "/keeper.wav");
}

Environment PipeWireServer::environment() const {
  return {{"XDG_RUNTIME_DIR", folder_},
          {"PIPEWIRE_RUNTIME_DIR", folder_},
          {"PIPEWIRE_REMOTE", "pipewire-0"},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_ + "/bus"},
          {"ALSA_CONFIG_PATH", folder_ + "/asound.conf"}};
}

// The server and session manager also keep their configuration and state here, away
// from the user's.
Environment PipeWireServer::server_environment() const {
  Environment env = environment();
  env.insert(env.end(), {{"XDG_CONFIG_HOME", folder_ + "/config"},
                         {"XDG_STATE_HOME", folder_ + "/state"},
                         {"HOME", folder_}});
  return env;
}

void PipeWireServer::start_bus() {
  const std::string socket_path = folder_ + "/bus";
  bus_pid_ = spawn(
      {"dbus-daemon", "--session", "--address=unix:path=" + socket_path, "--nofork", "--nopidfile"},
      child_environment({}, {}), folder_ + "/dbus.log");
  if (!poll_until([&] { return accepts_connections(socket_path); }, ready_timeout_ms))
    fail("its D-Bus daemon did not start");
}

void PipeWireServer::start_server() {
  const auto env = child_environment(server_environment(), {"PULSE_SERVER"});
  server_pid_ = spawn({"pipewire"}, env, folder_ + "/pipewire.log");
  if (!poll_until([&] { return accepts_connections(folder_ + "/pipewire-0"); }, ready_timeout_ms))
    fail("pipewire did not start");
  session_manager_pid_ = spawn({"wireplumber"}, env, folder_ + "/wireplumber.log");
  start_keeper();
}

// The keeper plays silence into the sink for as long as the server runs, so that the
// sink runs on its clock whether or not anything else plays. It asks for PipeWire's
// default quantum, so that the graph runs as a desktop's does when a stream plays at the
// default: with pw-cat's own 100 ms it would run at 2048 samples, and every stream that
// asks for less would change it as it starts.
void PipeWireServer::start_keeper() {
  const auto env = child_environment(environment(), {});
  keeper_pid_ = spawn(
      {"pw-cat", "--playback", "--target", sink_name_, "-P", "{ node.name = zolt_test_keeper }",
       "--latency", keeper_latency_samples, folder_ + "/keeper.wav"},
      env, folder_ + "/keeper.log");
  const auto linked = [&] {
    return output_of({"pw-link", "--links"}, env).find("|<- zolt_test_keeper:") !=
           std::string::npos;
  };
  if (!poll_until(linked, ready_timeout_ms)) fail("the keeper stream was not linked to the sink");
}

void PipeWireServer::fail(const std::string& what) {
  throw std::runtime_error("the PipeWire test server did not start: " + what + "\n" +
                           read_text(folder_ + "/dbus.log") + read_text(folder_ + "/pipewire.log") +
                           read_text(folder_ + "/wireplumber.log") +
                           read_text(folder_ + "/keeper.log"));
}

void PipeWireServer::start_recording(const std::string& wav_path) {
  stop_recording();
  const auto env = child_environment(environment(), {});
  std::ofstream(wav_path).close();
  recorder_pid_ = spawn({"pw-record", "--target", sink_name_, "--rate", "48000", "--channels", "1",
                         "--format", "f32", "--latency", recorder_latency, wav_path},
                        env, folder_ + "/pw-record.log");
  if (!wait_for_sound_data(wav_path, recorder_pid_, recording_ready_timeout_ms)) {
    stop_process(recorder_pid_, SIGKILL);
    throw std::runtime_error("pw-record did not start:\n" + read_text(folder_ + "/pw-record.log"));
  }
}

void PipeWireServer::stop_recording() {
  stop_process(recorder_pid_, SIGINT);
}

void PipeWireServer::start_other_client(int latency_ms) {
  stop_process(other_client_pid_, SIGTERM);
  const auto env = child_environment(environment(), {});
  other_client_pid_ = spawn({"pw-cat", "--playback", "--target", sink_name_, "--latency",
                             std::to_string(latency_ms) + "ms", "-P",
                             "{ node.name = zolt_test_other }", folder_ + "/keeper.wav"},
                            env, folder_ + "/other-client.log");
  const auto linked = [&] {
    return output_of({"pw-link", "--links"}, env).find("|<- zolt_test_other:") != std::string::npos;
  };
  if (!poll_until(linked, ready_timeout_ms)) {
    stop_process(other_client_pid_, SIGKILL);
    throw std::runtime_error("the other client was not linked to the sink:\n" +
                             read_text(folder_ + "/other-client.log"));
  }
}

void PipeWireServer::pause() {
  if (server_pid_ > 0 && !paused_) paused_ = kill(server_pid_, SIGSTOP) == 0;
}

void PipeWireServer::resume() {
  if (server_pid_ > 0 && paused_) kill(server_pid_, SIGCONT);
  paused_ = false;
}

void PipeWireServer::kill_server() {
  resume();
  stop_process(server_pid_, SIGKILL);
  // The session manager, the keeper and the recorder lose their connection and end.
  end_client(recorder_pid_);
  end_client(other_client_pid_);
  end_client(keeper_pid_);
  end_client(session_manager_pid_);
}

void PipeWireServer::restart(const std::string& wav_path) {
  if (server_pid_ > 0) kill_server();
  start_server();
  if (!wav_path.empty()) start_recording(wav_path);
}

void PipeWireServer::stop_server_processes(int signal_number) {
  resume();
  stop_process(other_client_pid_, signal_number);
  stop_process(keeper_pid_, signal_number);
  stop_process(session_manager_pid_, signal_number);
  stop_process(server_pid_, signal_number);
}

}  // namespace zolt::testing
